// Balloon tool tips on dialog controls: the delay, the switch, one text per control.
#include "app/dialogs/dialog_tool_tip.h"

#include <gtest/gtest.h>

#include "app/settings/settings_values.h"
#include "platform/dialogs/controls.h"
#include "platform/kernel/clock.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"

namespace {
// Drives balloon tips on a button with mouse messages sent straight to it and a clock that moves
// only when Pump advances it. SetUp switches balloons on with a delay of 120 ms in the shared
// settings, and TearDown resets that whole record. A test attaches a text, hovers, pumps to either
// side of the delay and reads the tip shown. Mouse capture tells whether the button is tracking a
// hover.
const DialogItemTemplate kTipItems[] = {
    {WC_BUTTON, IDOK, u"OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 5, 5, 40, 14},
};
const DialogTemplate kTipDialog{952, u"Tips", u"DejaVu Sans", 9, WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 60, 30, kTipItems};

class DialogToolTips : public testing::Test {
 protected:
  void SetUp() override {
    dialog = CreateDialogIndirectParamW(nullptr, &kTipDialog, nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ShowWindow(dialog, SW_SHOW);
    button = GetDlgItem(dialog, IDOK);
    tovrane::Settings().BalloonEnable = 1;
    tovrane::Settings().BalloonTime = 120;
  }
  void TearDown() override {
    platform::test::DestroyAllWindows();
    tovrane::Settings() = {};
  }
  // Two moves: the first makes the tip, the second reaches it.
  void Hover() {
    SendMessageW(button, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    SendMessageW(button, WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
  }
  // Time passes on the test's own clock, a millisecond at a time, with the queue drained after each.
  void Pump(int milliseconds) {
    MSG msg;
    for (int i = 0; i < milliseconds; ++i) {
      // Single steps let a timer set during dispatch count from its proper moment. After one jump
      // of 150 ms it would start from the end of the jump.
      clock.AdvanceMilliseconds(1);
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
  }
  platform::test::ManualClock clock;  // made before the dialog and its timers
  HWND dialog = nullptr, button = nullptr;
};
}  // namespace

TEST_F(DialogToolTips, ATipAppearsOnlyAfterTheBalloonTime) {
  tovrane::shell::AttachToolTip(button, u"Starts the game.");
  Hover();
  // 60 ms is short of the 120 ms delay; the next pump brings the total to 210 ms, past it.
  Pump(60);
  EXPECT_EQ(platform::test::ShownToolTipText(), u"");
  Pump(150);
  EXPECT_EQ(platform::test::ShownToolTipText(), u"Starts the game.");
  // The point lies outside the button, as moves do that arrive through mouse capture. It must both
  // hide the tip and give up the capture. The coordinates are packed into 16-bit words and have to
  // be read back as signed.
  SendMessageW(button, WM_MOUSEMOVE, 0, MAKELPARAM(-20, -20));
  EXPECT_EQ(platform::test::ShownToolTipText(), u"");
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(DialogToolTips, NoTipEverWhileBalloonsAreOff) {
  tovrane::Settings().BalloonEnable = 0;
  tovrane::shell::AttachToolTip(button, u"Starts the game.");
  Hover();
  Pump(300);
  // A null window is stricter than empty text: no tip is on show at all. The hover must not take
  // the capture either.
  EXPECT_EQ(platform::test::ShownToolTip(), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(DialogToolTips, AttachingTwiceKeepsTheFirstText) {
  tovrane::shell::AttachToolTip(button, u"First.");
  // The second attach has to be ignored as a whole: the window procedure stays the one read here,
  // and the text stays the first.
  const auto procedure = GetWindowLongPtrW(button, GWLP_WNDPROC);
  tovrane::shell::AttachToolTip(button, u"Second.");
  EXPECT_EQ(GetWindowLongPtrW(button, GWLP_WNDPROC), procedure);
  Hover();
  Pump(250);
  EXPECT_EQ(platform::test::ShownToolTipText(), u"First.");
}

TEST_F(DialogToolTips, TheTipGoesWithItsControl) {
  tovrane::shell::AttachToolTip(button, u"First.");
  Hover();
  ASSERT_EQ(GetCapture(), button);
  ASSERT_NE(FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr), nullptr);
  // Destroying the dialog destroys the button with it. The tip is a top-level window, as the
  // search with a null parent shows, so it does not go as a child of the dialog.
  DestroyWindow(dialog);
  EXPECT_EQ(FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
}
