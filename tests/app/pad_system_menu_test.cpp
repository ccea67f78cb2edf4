// The pad's system-menu button opens the system menu on its press, once.
#include "app/pad_system_menu.h"

#include <gtest/gtest.h>

#include "device/d3d/shell_globals.h"
#include "device/input/input_state.h"
#include "platform/input/game_pads.h"
#include "platform/windows/windows.h"
#include "support/test_window.h"

namespace {

// Presses buttons on a simulated pad, polls, and counts the system-menu commands that reach the
// main window's queue. SetUp clears windows, queue and pads left from before, makes the window
// known as the main window, and connects a pad before selecting it as the device. TakeMenuCommands
// removes what it counts, so each count covers only the polls since the last one.
class PadSystemMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::test::DestroyAllWindows();
    platform::test::ResetThreadQueue();
    platform::test::ResetPads();
    window_ = test_support::CreateShownTestWindow(u"PadMenuTest", 320, 200);
    tovrane::ShellGlobals().MainWindow = window_;
    ASSERT_EQ(tovrane::DIApplication::Initialize(), S_OK);
    slot_ = platform::test::ConnectPad();
    ASSERT_EQ(tovrane::DIApplication::Instance()->SetPadDevice(nullptr, 0), S_OK);
  }
  void TearDown() override {
    tovrane::DIApplication::Release();
    tovrane::ShellGlobals().MainWindow = nullptr;
    platform::test::ResetPads();
    platform::test::DestroyAllWindows();
    platform::test::ResetThreadQueue();
  }
  // The system-menu commands waiting in the queue, taken out.
  int TakeMenuCommands() {
    int count = 0;
    MSG msg;
    // The filter removes only WM_COMMAND messages and leaves others queued. Commands with another
    // identifier are taken out too, but not counted.
    while (PeekMessageW(&msg, window_, WM_COMMAND, WM_COMMAND, PM_REMOVE))
      count += msg.wParam == tovrane::CommandOpenSystemMenu ? 1 : 0;
    return count;
  }
  HWND window_ = nullptr;
  int slot_ = -1;
};

TEST_F(PadSystemMenu, PressingButtonNinePostsTheCommandOnce) {
  tovrane::PollPadSystemMenu();
  EXPECT_EQ(TakeMenuCommands(), 0);
  platform::test::SetPadButton(slot_, PadButton::RightStick, true);  // pad button 9
  tovrane::PollPadSystemMenu();
  EXPECT_EQ(TakeMenuCommands(), 1);
  // The button is still down, so there is no new press: a command follows the change from up to
  // down, not the held state.
  tovrane::PollPadSystemMenu();  // still held
  EXPECT_EQ(TakeMenuCommands(), 0);
  platform::test::SetPadButton(slot_, PadButton::RightStick, false);
  // This poll is what notices the release. Without it the button would look held from one poll to
  // the next, and the second press would post nothing.
  tovrane::PollPadSystemMenu();
  platform::test::SetPadButton(slot_, PadButton::RightStick, true);
  tovrane::PollPadSystemMenu();
  EXPECT_EQ(TakeMenuCommands(), 1);
}

TEST_F(PadSystemMenu, OtherButtonsOpenNothing) {
  // A press of a different button shows that the command depends on which button goes down, not on
  // pad activity in general.
  platform::test::SetPadButton(slot_, PadButton::Start, true);
  tovrane::PollPadSystemMenu();
  EXPECT_EQ(TakeMenuCommands(), 0);
}

}  // namespace
