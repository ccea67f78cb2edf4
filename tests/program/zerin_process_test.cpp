// The game program as a player starts it: it runs until it is closed, and Ctrl-C or SIGTERM
// closes it cleanly. Headless, and on a display with the dialogs taking their defaults.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/kernel/registry.h"
#include "support/child_process.h"
#include "support/temp_home.h"
#include "tlib/sys/registry_settings.h"

namespace {
namespace fs = std::filesystem;
using test_support::ChildProcess;

class ZerinProcess : public testing::Test {
 protected:
  void SetUp() override {
    // The program asks nothing about the network and checks for no updates.
    const std::int32_t no = 0;
    ASSERT_TRUE(RegWriteValue(u"main", u"ConnectNetwork", REG_DWORD, &no, sizeof no));
    ASSERT_TRUE(RegWriteValue(u"main", u"AutoUpdate", REG_DWORD, &no, sizeof no));
  }

  std::vector<std::string> Environment() const {
    const std::string root = home_.path().string();
    return {"HOME=" + root, "XDG_CONFIG_HOME=" + home_.config().string(),
            "XDG_DOCUMENTS_DIR=" + home_.documents().string(), "SDL_AUDIODRIVER=dummy",
            test_support::InheritedVariable("PATH"), test_support::InheritedVariable("DISPLAY"),
            test_support::InheritedVariable("XAUTHORITY"), test_support::InheritedVariable("ZERIN_DIALOG_DEFAULTS"),
            // A sanitizer build's program reports by the run's own rules.
            test_support::InheritedVariable("ASAN_OPTIONS"), test_support::InheritedVariable("UBSAN_OPTIONS"),
            test_support::InheritedVariable("LSAN_OPTIONS")};
  }

  // The log's text (UTF-16 with its byte-order mark), ASCII characters only.
  std::string Log() const {
    for (const auto& entry : fs::recursive_directory_iterator(home_.path(), fs::directory_options::skip_permission_denied))
      if (entry.path().filename() == "zerin_1.log") {
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        const std::string raw = bytes.str();
        std::string text;
        for (std::size_t i = 2; i + 1 < raw.size(); i += 2)
          if (raw[i + 1] == 0) text.push_back(raw[i]);
        return text;
      }
    return {};
  }

  // Waits until the log holds the text (the start script's first frame: the loop runs).
  bool WaitForLog(const std::string& text, double seconds) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (Log().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  void RemoveLog() const {
    for (const auto& entry : fs::recursive_directory_iterator(home_.path(), fs::directory_options::skip_permission_denied))
      if (entry.path().filename() == "zerin_1.log") {
        fs::remove(entry.path());
        return;
      }
  }

  static std::int32_t SafetyQuit() {
    std::int32_t value = -1;
    RegReadValue(u"main", u"SafetyQuit", value);
    return value;
  }

  test_support::TempHome home_;
};

constexpr const char* kRunning = "start: first frame";

TEST_F(ZerinProcess, RunsUntilTerminatedAndExitsCleanly) {
  ChildProcess zerin(ZERIN_PROGRAM, Environment());
  ASSERT_TRUE(zerin.started());
  ASSERT_TRUE(WaitForLog(kRunning, 60)) << Log();
  zerin.Terminate();
  EXPECT_EQ(zerin.Wait(30), 0);
  EXPECT_EQ(SafetyQuit(), 0);
  const std::string log = Log();
  const std::size_t header = log.find("Product:"), sound = log.find("[DirectSound]"),
                    device = log.find("[Direct3D]"), input = log.find("[Input]");
  EXPECT_LT(header, sound);
  EXPECT_LT(sound, device);
  EXPECT_LT(device, input);
  EXPECT_NE(input, std::string::npos);
}

TEST_F(ZerinProcess, AfterAKilledRunTheEmergencyDialogLetsTheGameStart) {
  {
    ChildProcess crashed(ZERIN_PROGRAM, Environment());
    ASSERT_TRUE(WaitForLog(kRunning, 60)) << Log();
    crashed.Kill();
    EXPECT_EQ(crashed.Wait(30), 128 + 9);
  }
  EXPECT_EQ(SafetyQuit(), 1);
  RemoveLog();
  ChildProcess zerin(ZERIN_PROGRAM, Environment());
  ASSERT_TRUE(WaitForLog(kRunning, 60)) << Log();
  zerin.Terminate();
  EXPECT_EQ(zerin.Wait(30), 0);
  EXPECT_EQ(SafetyQuit(), 0);
}

TEST_F(ZerinProcess, ASecondInstanceEndsAfterTheLauncherWithoutAWindow) {
  ChildProcess first(ZERIN_PROGRAM, Environment());
  ASSERT_TRUE(WaitForLog(kRunning, 60)) << Log();
  ChildProcess second(ZERIN_PROGRAM, Environment());
  EXPECT_EQ(second.Wait(60), 0);
  first.Terminate();
  EXPECT_EQ(first.Wait(30), 0);
}

// A "_global" script that makes the globals strict and lacks "initialized": the start-up
// reports the failed look-up as a script error and the game runs on.
TEST_F(ZerinProcess, AStrictGlobalScriptWithoutInitializedStartsAndLogsTheError) {
  const fs::path built = fs::path(ZERIN_PROGRAM).parent_path();
  const fs::path folder = home_.path() / "strict_install";
  fs::create_directories(folder / "script");
  fs::copy_file(ZERIN_PROGRAM, folder / "zerin");
  for (const char* entry : {"lang_en-US.bin", "bmp", "data"}) fs::create_symlink(built / entry, folder / entry);
  fs::copy_file(built / "script" / "start.scb", folder / "script" / "start.scb");
  std::ofstream(folder / "script" / "_global.scb")
      << "function reload() end\nfunction init() end\nfunction SpiritInit() return 1 end\n"
         "setmetatable(_G, {__index = function(_, name) error('undefined global ' .. tostring(name), 2) end})\n";
  ChildProcess zerin((folder / "zerin").string(), Environment());
  ASSERT_TRUE(zerin.started());
  ASSERT_TRUE(WaitForLog(kRunning, 60)) << Log();
  zerin.Terminate();
  EXPECT_EQ(zerin.Wait(30), 0);
  EXPECT_EQ(SafetyQuit(), 0);
  EXPECT_NE(Log().find("undefined global initialized"), std::string::npos) << Log();
}

}  // namespace
