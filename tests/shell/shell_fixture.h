// The shell on the software device in a private home: a headless 1920 x 1080 screen, the
// Direct3D object, fresh shell state and settings, the shell's calls installed, and (when a
// test asks) the main window and the device made from the display settings. Everything is put
// back at the end.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/d3d/shell_globals.h"
#include "platform/kernel/debug_output.h"
#include "platform/kernel/types.h"
#include "support/temp_home.h"

namespace shell_test {

// The whole program in this process: no network question ("ConnectNetwork" stored as 0), the
// dialogs answer themselves, and the first frame asks the main window to close (after calling
// `at_first_frame`, when given). WinMain's result.
int RunWinMainUntilFirstFrame(void (*at_first_frame)() = nullptr);

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The main window in the mode of the display settings, and the device.
  void StartWindowAndDevice();
  static void StoreDword(const WCHAR* name, std::int32_t value);
  bool Logged(const std::u16string& text) const { return log_.Text().find(text) != std::u16string::npos; }
  int CountLogged(const std::u16string& text) const;
  // The log's lines that tell of a shipped file missing or unreadable (a table, a picture, the
  // texts, the configuration) or of a load's replay that found no page.
  std::vector<std::string> ShippedFileFaults() const;

  HWND window_ = nullptr;
  test_support::TempHome home_;
  platform::test::DebugOutputCapture log_;
  tovrane::DeviceShellGlobals saved_globals_;
};

}  // namespace shell_test
