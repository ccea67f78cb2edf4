// Tool tips: the initial delay, hiding on a click or when the pointer leaves, the wrap width.
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "platform/kernel/clock.h"

namespace tool_tip_test {

using namespace dialog_test;

using test_support::SampleDialogState;

namespace {
// Opens the sample dialog with one tip on its OK button. The tests send mouse messages to the
// button and move a manual clock, so no real time has to pass for a delay to run out.
class ToolTips : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    dialog = OpenSample(state);
    ShowWindow(dialog, SW_SHOW);
    button = GetDlgItem(dialog, IDOK);
    // The button is passed as the parent, which for a popup makes it the owner. Destroying the
    // dialog destroys the button and with it the tip, so the tests need not destroy the tip
    // themselves.
    tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_BALLOON | TTS_NOPREFIX | TTS_ALWAYSTIP,
                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, button, nullptr, nullptr, nullptr);
    ASSERT_NE(tip, nullptr);
    // TTF_IDISHWND says that the tool's id is a window handle, here the button's. TTF_SUBCLASS
    // makes the tip watch that window's messages by itself, so the tests never have to relay mouse
    // events to it.
    TOOLINFOW tool{sizeof(TOOLINFOW), TTF_SUBCLASS | TTF_IDISHWND, button, reinterpret_cast<UINT_PTR>(button), {},
                   nullptr, const_cast<LPWSTR>(u"Takes the choices."), 0, nullptr};
    ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)));
    // The delay of 80 ms is in the low word. The waits in the tests are chosen around it: 30 ms is
    // too short, 150 ms is enough.
    SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(80, 0));
  }
  // Time passes on the test's own clock, a millisecond at a time, with the queue drained after each.
  void Pump(int milliseconds) {
    // Single steps let a timer be handled at the millisecond it falls due, and let a timer started
    // by that handler count from there. One large jump would blur the order.
    for (int i = 0; i < milliseconds; ++i) {
      clock.AdvanceMilliseconds(1);
      Drain();
    }
  }
  // Coordinates are relative to the button's client area, so negative ones lie outside it.
  void MoveOver(int x, int y) { SendMessageW(button, WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }

  platform::test::ManualClock clock;  // made before the fixture's windows and timers
  SampleDialogState state;
  HWND dialog = nullptr, button = nullptr, tip = nullptr;
};
}  // namespace

TEST_F(ToolTips, ShowAfterTheInitialDelayAndHideOnAClick) {
  MoveOver(3, 3);
  Pump(30);
  EXPECT_EQ(platform::test::ShownToolTipText(), u"");
  // Brings the total to 150 ms since the pointer arrived, past the 80 ms delay.
  Pump(120);
  EXPECT_EQ(platform::test::ShownToolTipText(), u"Takes the choices.");
  EXPECT_EQ(platform::test::ShownToolTip(), tip);
  EXPECT_TRUE(IsWindowVisible(tip));
  SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
  EXPECT_EQ(platform::test::ShownToolTipText(), u"");
  // Until the pointer leaves, it does not come back.
  MoveOver(4, 4);
  // Well over the initial delay again, so the empty text means that the click still holds the tip
  // back and not that the wait was too short.
  Pump(150);
  EXPECT_EQ(platform::test::ShownToolTipText(), u"");
  SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
}

TEST_F(ToolTips, HideWhenThePointerLeavesTheTool) {
  MoveOver(3, 3);
  Pump(150);
  ASSERT_EQ(platform::test::ShownToolTipText(), u"Takes the choices.");
  MoveOver(-5, -5);
  // No time is pumped in between: the tip has to be gone by the time the move has been handled.
  EXPECT_EQ(platform::test::ShownToolTipText(), u"");
}

TEST_F(ToolTips, GoWithTheirOwnerAndStopWatchingIt) {
  MoveOver(3, 3);
  // The delay is still running when the windows go. The wait below takes the clock past the moment
  // the tip was due, when a leftover timer would act on destroyed windows.
  DestroyWindow(dialog);
  EXPECT_FALSE(IsWindow(tip)) << "owned by the button";
  Pump(150);
  EXPECT_EQ(platform::test::ShownToolTip(), nullptr);
}

TEST_F(ToolTips, KeepTheirSettings) {
  // Answers the previous width, and -1 means that none had been set.
  EXPECT_EQ(SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 1280), -1);
  EXPECT_EQ(SendMessageW(tip, TTM_GETMAXTIPWIDTH, 0, 0), 1280);
  // 32767 is the largest delay that fits the signed 16-bit low word, so it must come back
  // unchanged.
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(32767, 0));
  EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 32767);
  EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
}

}  // namespace tool_tip_test
