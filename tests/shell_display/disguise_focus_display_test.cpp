// The window disguises on a real screen in exclusive full screen: when another X client takes the
// keyboard, the black screen goes down to a minimised window, and the notification-area disguise
// keeps its window hidden (it asked SW_HIDE already while it was being made).
#include <X11/Xlib.h>
// Xlib's macros that meet the layer's names.
#undef None
#undef Bool
#undef Status

#include "app/settings/settings_values.h"
#include "frontend/disguise/disguise.h"
#include "frontend/disguise/disguise_hide.h"
#include "platform/windows/notify_icon.h"
#include "platform/windows/x11_input.h"
#include "shell/resources/main_menu.h"
#include "shell/window_proc/window_environment.h"
#include "shell_display/main_window_screen.h"

namespace disguise_focus_display_test {

using namespace tovrane::frontend;

namespace {

class DisguiseFocus : public shell_display::MainWindowOnScreen {
 protected:
  void SetUp() override {
    MainWindowOnScreen::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    x = XOpenDisplay(nullptr);
    if (!x) GTEST_SKIP() << "no X connection";
    tovrane::shell::GetWindowEnvironment() = tovrane::shell::DefaultWindowEnvironment();
    tovrane::shell::ToggleScreenMode();
    ASSERT_FALSE(Presentation().Windowed);
    ASSERT_TRUE(display_test::PumpUntil([this] { return platform::test::WindowIsExclusiveFullscreen(window_); }));
    tovrane::shell::RunFrame(false);
    // Another client's window, to give the keyboard to.
    other = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 100, 100, 0, 0, 0);
    XMapWindow(x, other);
    XSync(x, False);
  }
  void TearDown() override {
    take_active_disguise().reset();
    platform::test::FakeNotificationArea(false);
    if (x) {
      if (other) XDestroyWindow(x, other);
      XCloseDisplay(x);
    }
    MainWindowOnScreen::TearDown();
  }
  // The other client takes the keyboard (once its window is viewable).
  void FocusElsewhere() {
    ASSERT_TRUE(display_test::PumpUntil([this] {
      XWindowAttributes attributes{};
      XGetWindowAttributes(x, other, &attributes);
      return attributes.map_state == IsViewable;
    }));
    XSetInputFocus(x, other, RevertToParent, CurrentTime);
    XSync(x, False);
  }
  void PressF1() { SendMessageW(window_, WM_COMMAND, tovrane::shell::kCmdDisguise, 0); }
  // The game has the keyboard and is the active window.
  void FocusTheGame() {
    XSetInputFocus(x, platform::test::XWindowOf(window_), RevertToParent, CurrentTime);
    XSync(x, False);
    ASSERT_TRUE(display_test::PumpUntil([this] { return GetActiveWindow() == window_; }));
  }

  Display* x = nullptr;
  ::Window other = 0;
};

TEST_F(DisguiseFocus, TheBlackScreenIsMinimisedWhenTheFocusGoes) {
  tovrane::Settings().FullScreenDisguiseType = kDisguiseBlack;
  FocusTheGame();
  PressF1();
  ASSERT_NE(active_disguise(), nullptr);
  FocusElsewhere();
  EXPECT_TRUE(display_test::PumpUntil([this] { return IsIconic(window_) != FALSE; })) << "not minimised";
  EXPECT_NE(active_disguise(), nullptr);
}

TEST_F(DisguiseFocus, TheHiddenWindowStaysHiddenFromItsMaking) {
  platform::test::FakeNotificationArea(true);
  tovrane::Settings().FullScreenDisguiseType = kDisguiseHide;
  FocusTheGame();
  PressF1();  // hiding the window takes the focus while the disguise is made
  ASSERT_NE(dynamic_cast<TDISGUISE_HIDE*>(active_disguise()), nullptr);
  EXPECT_TRUE(display_test::PumpUntil([this] { return !platform::test::XWindowViewable(window_); }));
  FocusElsewhere();
  display_test::Drain();
  EXPECT_FALSE(IsIconic(window_)) << "a minimise would show it in the taskbar";
  EXPECT_FALSE(IsWindowVisible(window_));
  EXPECT_FALSE(platform::test::XWindowViewable(window_));
  // Begun in full screen, the icon's click restores without asking: the game is back in full screen.
  ASSERT_TRUE(platform::test::ClickNotificationIcon(WM_LBUTTONUP));
  EXPECT_EQ(active_disguise(), nullptr);
  EXPECT_TRUE(display_test::PumpUntilShown(window_));
  EXPECT_TRUE(display_test::PumpUntil([this] { return platform::test::WindowIsExclusiveFullscreen(window_); }));
}

}  // namespace

}  // namespace disguise_focus_display_test
