// The disguises' test environment: a shown game window titled "Game" with the program's class
// icon, whose procedure does what the main window does for a disguise (every message first to
// the disguise's filter, command 41027 to the toggle) and records what it is sent; the sound
// device with the music window; fresh settings and shell state. Each test's disguise, icons and
// scripts are gone before the next.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frontend/disguise/disguise.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/windows.h"
#include "support/sound_device.h"

namespace disguise_test {

// What the game window was told.
struct GameWindowLog {
  int shown = 0;            // WM_SHOWWINDOW with TRUE
  int quit_requests = 0;    // 0x40A
  int close_requests = 0;   // WM_CLOSE
  std::vector<int> show_commands_on_leaving;  // the disguise's answer each time the program lost the focus
};
GameWindowLog& Game();

class DisguiseTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The toggle, with the question (if one is asked) answered by pressing `button` (6 or 7).
  static bool ToggleAnswering(int button);
  static std::u16string Title();
  static HICON ClassIcon(HWND window);
  static HICON Icon(int resource);
  // Whether a dialog window is still there.
  static bool DialogLeft();
  // The dialogs shown since the last check, with their results.
  static std::vector<platform::test::DialogCall> TakeDialogs();
  // The caption and text of the question box open now (for a dialog script's step).
  static std::u16string Caption(HWND dialog);
  static std::u16string Question(HWND dialog);

  HWND window_ = nullptr;
  HWND music_ = nullptr;
  std::unique_ptr<test_support::SoundDevice> sound_;
};

}  // namespace disguise_test
