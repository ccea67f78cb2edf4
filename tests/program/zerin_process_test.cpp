// The game program as a player starts it: it runs until it is closed, and Ctrl-C or SIGTERM
// closes it cleanly. Headless, and on a display with the dialogs taking their defaults.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/kernel/registry.h"
#include "support/child_process.h"
#include "support/folder_watch.h"
#include "support/program_log.h"
#include "support/temp_home.h"
#include "tlib/sys/registry_settings.h"

namespace {
namespace fs = std::filesystem;
using test_support::ChildProcess;

class ZerinProcess : public testing::Test {
 protected:
  void SetUp() override { WriteNoNetworkQuestions(); }

  // The program asks nothing about the network and checks for no updates (in the settings of
  // the home the environment names now).
  static void WriteNoNetworkQuestions() {
    const std::int32_t no = 0;
    ASSERT_TRUE(RegWriteValue(u"main", u"ConnectNetwork", REG_DWORD, &no, sizeof no));
    ASSERT_TRUE(RegWriteValue(u"main", u"AutoUpdate", REG_DWORD, &no, sizeof no));
  }

  std::vector<std::string> Environment() const { return EnvironmentOf(home_); }
  static std::vector<std::string> EnvironmentOf(const test_support::TempHome& home) {
    const std::string root = home.path().string();
    return {"HOME=" + root, "XDG_CONFIG_HOME=" + home.config().string(),
            "XDG_DOCUMENTS_DIR=" + home.documents().string(), "SDL_AUDIODRIVER=dummy",
            test_support::InheritedVariable("PATH"), test_support::InheritedVariable("DISPLAY"),
            test_support::InheritedVariable("XAUTHORITY"), test_support::InheritedVariable("ZERIN_DIALOG_DEFAULTS"),
            // A sanitizer build's program reports by the run's own rules.
            test_support::InheritedVariable("ASAN_OPTIONS"), test_support::InheritedVariable("UBSAN_OPTIONS"),
            test_support::InheritedVariable("LSAN_OPTIONS")};
  }

  // The log's text (UTF-16 with its byte-order mark), ASCII characters only.
  std::string Log() const { return LogOf(home_.path()); }
  static std::string LogOf(const fs::path& home) { return test_support::ProgramLogText(home); }

  // Waits until the log holds the text (the start script's first frame: the loop runs); false
  // at once when the program ends first (Ended says how).
  bool WaitForLog(const ChildProcess& zerin, const std::string& text, double seconds) const {
    const auto logged = [&] { return Log().find(text) != std::string::npos; };
    return test_support::WaitForChangeUntil(
               home_.path(), seconds, [&] { return logged() || zerin.Ended(); }, zerin.end_descriptor()) &&
           logged();
  }

  // How the program stands, for a failed wait's message.
  static std::string Ended(ChildProcess& zerin) {
    return zerin.Ended() ? "the program ended with " + std::to_string(zerin.Wait(0)) + "\n" : "the program runs\n";
  }

  void RemoveLog() const {
    for (const auto& entry : fs::recursive_directory_iterator(home_.path(), fs::directory_options::skip_permission_denied))
      if (entry.path().filename() == "zerin_1.log") {
        fs::remove(entry.path());
        return;
      }
  }

  // A program folder of its own in the private home: the program and its shipped files, so that
  // a test can change them.
  std::string CopyProgram() const {
    const fs::path from = fs::path(ZERIN_PROGRAM).parent_path(), to = home_.path() / "program";
    fs::create_directories(to / "data");
    fs::copy_file(ZERIN_PROGRAM, to / "zerin");
    fs::copy_file(from / "lang_en-US.bin", to / "lang_en-US.bin");
    for (const auto& entry : fs::directory_iterator(from / "data"))
      if (entry.path().extension() == ".dat") fs::copy_file(entry.path(), to / "data" / entry.path().filename());
    for (const char* folder : {"script", "bmp", "doc", "sprite", "sound", "voice"})
      if (fs::exists(from / folder)) fs::copy(from / folder, to / folder, fs::copy_options::recursive);
    return (to / "zerin").string();
  }
  fs::path ProgramFolder() const { return home_.path() / "program"; }

  nlohmann::json ReadDocument(const std::string& name) const {
    std::ifstream file(ProgramFolder() / name, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return nlohmann::json::from_cbor(bytes);
  }
  void WriteDocument(const std::string& name, const nlohmann::json& document) const {
    const std::vector<std::uint8_t> bytes = nlohmann::json::to_cbor(document);
    std::ofstream(ProgramFolder() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // Starts the program, waits for its first frame and closes it: its exit code (-100 less the
  // code when it ended before its first frame, -2 when it never got there).
  int RunUntilFirstFrame(const std::string& program) const {
    ChildProcess zerin(program, Environment());
    if (!zerin.started() || !WaitForLog(zerin, kRunning, 60)) return zerin.Ended() ? -100 - zerin.Wait(0) : -2;
    zerin.Terminate();
    return zerin.Wait(30);
  }

  static std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }

  static constexpr const char* kRunning = "start: first frame";

  static std::int32_t SafetyQuit() {
    std::int32_t value = -1;
    RegReadValue(u"main", u"SafetyQuit", value);
    return value;
  }

  test_support::TempHome home_;
};


TEST_F(ZerinProcess, RunsUntilTerminatedAndExitsCleanly) {
  ChildProcess zerin(ZERIN_PROGRAM, Environment());
  ASSERT_TRUE(zerin.started());
  ASSERT_TRUE(WaitForLog(zerin, kRunning, 60)) << Ended(zerin) << Log();
  // The program starts on the title, which waits for the player.
  EXPECT_TRUE(WaitForLog(zerin, "title: shown", 60)) << Ended(zerin) << Log();
  zerin.Terminate();
  EXPECT_EQ(zerin.Wait(30), 0);
  EXPECT_EQ(SafetyQuit(), 0);
  const std::string log = Log();
  EXPECT_EQ(log.find("start: page 1"), std::string::npos);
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
    ASSERT_TRUE(WaitForLog(crashed, kRunning, 60)) << Ended(crashed) << Log();
    crashed.Kill();
    EXPECT_EQ(crashed.Wait(30), 128 + 9);
  }
  EXPECT_EQ(SafetyQuit(), 1);
  RemoveLog();
  ChildProcess zerin(ZERIN_PROGRAM, Environment());
  ASSERT_TRUE(WaitForLog(zerin, kRunning, 60)) << Ended(zerin) << Log();
  zerin.Terminate();
  EXPECT_EQ(zerin.Wait(30), 0);
  EXPECT_EQ(SafetyQuit(), 0);
}

TEST_F(ZerinProcess, EveryStartWhileTheGameRunsEndsAtOnceAndLeavesTheRunningGameAlone) {
  ChildProcess first(ZERIN_PROGRAM, Environment());
  ASSERT_TRUE(WaitForLog(first, kRunning, 60)) << Ended(first) << Log();
  const std::string before = Log();
  for (int start = 2; start <= 6; ++start) {
    ChildProcess again(ZERIN_PROGRAM, Environment());
    EXPECT_EQ(again.Wait(30), 0) << "start " << start;
  }
  const std::string after = Log();
  EXPECT_EQ(after.substr(0, before.size()), before) << "the first game's log stays as it was";
  EXPECT_EQ(Count(after, "Product:"), 1u);
  EXPECT_EQ(SafetyQuit(), 1) << "no emergency dialog answered for a game that still runs";
  EXPECT_FALSE(first.Ended());
  first.Terminate();
  EXPECT_EQ(first.Wait(30), 0);
  EXPECT_EQ(SafetyQuit(), 0);
}

// The game of another home (as a test gives its program) runs beside this one: names of windows
// belong to the user's runtime folder, which the programs here do not share.
TEST_F(ZerinProcess, AGameOfAnotherHomeRunsBesideThisOne) {
  ChildProcess first(ZERIN_PROGRAM, Environment());
  ASSERT_TRUE(WaitForLog(first, kRunning, 60)) << Ended(first) << Log();
  test_support::TempHome other;  // the registry calls below write into its settings
  WriteNoNetworkQuestions();
  ChildProcess second(ZERIN_PROGRAM, EnvironmentOf(other));
  const auto logged = [&] { return LogOf(other.path()).find(kRunning) != std::string::npos; };
  EXPECT_TRUE(test_support::WaitForChangeUntil(
                  other.path(), 60, [&] { return logged() || second.Ended(); }, second.end_descriptor()) &&
              logged())
      << Ended(second) << LogOf(other.path());
  second.Terminate();
  EXPECT_EQ(second.Wait(30), 0);
  first.Terminate();
  EXPECT_EQ(first.Wait(30), 0);
}

// A player's second start shares the first one's runtime folder, whatever else differs.
TEST_F(ZerinProcess, AStartWithTheSameRuntimeFolderFindsTheGameOfAnotherHome) {
  const test_support::TempDir runtime;
  std::vector<std::string> environment = Environment();
  environment.push_back("XDG_RUNTIME_DIR=" + runtime.path().string());
  ChildProcess first(ZERIN_PROGRAM, environment);
  ASSERT_TRUE(WaitForLog(first, kRunning, 60)) << Ended(first) << Log();
  test_support::TempHome other;
  WriteNoNetworkQuestions();
  std::vector<std::string> other_environment = EnvironmentOf(other);
  other_environment.push_back("XDG_RUNTIME_DIR=" + runtime.path().string());
  ChildProcess second(ZERIN_PROGRAM, other_environment);
  EXPECT_EQ(second.Wait(30), 0);
  EXPECT_EQ(LogOf(other.path()), "") << "the second start ends before its log";
  first.Terminate();
  EXPECT_EQ(first.Wait(30), 0);
}

TEST_F(ZerinProcess, DocumentPatternsWithOtherArgumentsGiveWayToTheBuiltInTexts) {
  const std::string program = CopyProgram();
  nlohmann::json document = ReadDocument("lang_en-US.bin");
  std::string twelve;
  for (int i = 0; i < 12; ++i) twelve += "%s";
  document["system"][230] = twelve + " home page";
  document["system"][231] = "%d%s%s page";
  document["system"][157] = "%s %s %s";
  WriteDocument("lang_en-US.bin", document);
  EXPECT_EQ(RunUntilFirstFrame(program), 0) << Log();
  EXPECT_EQ(SafetyQuit(), 0);
  const std::string log = Log();
  EXPECT_EQ(Count(log, "Text 230 of \"system\" does not fit its arguments"), 1u) << log;
  EXPECT_EQ(Count(log, "Text 231 of \"system\" does not fit its arguments"), 1u) << log;
}

TEST_F(ZerinProcess, TheHeaderListsTheLanguageWarnings) {
  const std::string program = CopyProgram();
  fs::copy_file(ProgramFolder() / "lang_en-US.bin", ProgramFolder() / "lang_en-GB.bin");
  EXPECT_EQ(RunUntilFirstFrame(program), 0) << Log();
  const std::string log = Log();
  const std::size_t block = log.find("\nWarning: Localize information load warning.\r\n       ");
  ASSERT_NE(block, std::string::npos) << log;
  EXPECT_LT(log.find("Locale "), block);
  EXPECT_NE(log.find("\r\n       lang_en-US.bin:Language IDs must be unique.\r\n", block), std::string::npos) << log;
  EXPECT_LT(block, log.find("[DirectSound]"));
  EXPECT_EQ(log.find("Error: Localize information load error."), std::string::npos);
}

TEST_F(ZerinProcess, TheHeaderListsTheLanguageErrors) {
  const std::string program = CopyProgram();
  // The only document cannot be read: the game goes on with its built-in language.
  std::ofstream(ProgramFolder() / "lang_en-US.bin", std::ios::binary | std::ios::trunc) << "not a document";
  EXPECT_EQ(RunUntilFirstFrame(program), 0) << Log();
  const std::string log = Log();
  const std::size_t block = log.find("\nError: Localize information load error.\r\n       ");
  ASSERT_NE(block, std::string::npos) << log;
  EXPECT_NE(log.find("\r\n       lang_en-US.bin:", block), std::string::npos) << log;
  // The document's own line too, though it was read before the log started, and once.
  EXPECT_EQ(Count(log, "Error: lang_en-US.bin: "), 1u) << log;
  // The block ends with an empty line.
  EXPECT_NE(log.find("\r\n\r\n", block), std::string::npos);
}

TEST_F(ZerinProcess, TheInputSectionReportsMouseAndKeyboardBeforeThePad) {
  EXPECT_EQ(RunUntilFirstFrame(ZERIN_PROGRAM), 0) << Log();
  const std::string log = Log();
  const std::size_t input = log.find("[Input]\r\n");
  ASSERT_NE(input, std::string::npos) << log;
  const std::size_t mouse = log.find("\r\nMouse: ", input), keyboard = log.find("\r\nKeyboard: ", input),
                    pad = log.find("\r\nGame Controller: ", input);
  EXPECT_EQ(mouse, input + 7) << "the mouse comes first";
  EXPECT_LT(mouse, keyboard);
  EXPECT_LT(keyboard, pad);
  const std::string mouse_way = log.substr(mouse + 9, log.find("\r\n", mouse + 2) - mouse - 9);
  EXPECT_TRUE(mouse_way == "RawInput" || mouse_way == "WindowsMessage") << mouse_way;
  ASSERT_NE(pad, std::string::npos);
  // The pad report's last line, then an empty line before the start script writes.
  const std::size_t empty_line = log.find("\r\n\r\n", pad), script = log.find("start: entered", pad);
  ASSERT_NE(script, std::string::npos);
  EXPECT_LT(empty_line, script);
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
  ASSERT_TRUE(WaitForLog(zerin, kRunning, 60)) << Ended(zerin) << Log();
  zerin.Terminate();
  EXPECT_EQ(zerin.Wait(30), 0);
  EXPECT_EQ(SafetyQuit(), 0);
  EXPECT_NE(Log().find("undefined global initialized"), std::string::npos) << Log();
}

}  // namespace
