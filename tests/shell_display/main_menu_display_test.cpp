// The main window's menu bar (menu 151) on a real screen: drawn above the game's frame, opened
// and chosen from with the mouse; run under a virtual X server by the test command.
#include "platform/input/keyboard.h"
#include "platform/windows/menus.h"
#include "shell/cursor/fps_overlay.h"
#include "shell/resources/main_menu.h"
#include "shell_display/main_window_screen.h"
#include "support/golden_picture.h"
#include "support/menu_screen.h"

namespace {

using test_support::CentreOf;

// Menu positions count from 0, so 3 is the fourth item of the bar; separators count as positions
// too.
constexpr int kSettingsPosition = 3;
constexpr int kShowFpsPosition = 8;  // in the settings submenu

// Works the bar by posted clicks while scripted actions run inside the menu's own loop, because a
// test can't continue its own code until that loop ends.
class MainMenuBar : public shell_display::MainWindowOnScreen {
 protected:
  void TearDown() override {
    // The scripted actions hold references to a test's locals, so none may stay behind for a later
    // menu. The overlay flag is global and outlives the window; left on, it would fail the next
    // test that expects it off.
    platform::test::ClearPopupMenuScript();
    tovrane::shell::FpsOverlayEnabled() = false;
    MainWindowOnScreen::TearDown();
  }
  // The rectangle is in screen coordinates. A failed lookup is recorded as a test failure and
  // gives an empty rectangle, and the test runs on.
  RECT ItemRect(HMENU menu, UINT position) const {
    RECT rect{};
    EXPECT_TRUE(GetMenuItemRect(window_, menu, position, &rect));
    return rect;
  }
  // Opens a bar item with a click and lets the menu loop run the actions.
  void ClickBarItem(UINT position, std::vector<std::function<bool()>> actions) {
    // The script has to be set before the click: the menu opens and runs its loop while Drain
    // dispatches the click.
    platform::test::ScriptMenuActions(std::move(actions));
    test_support::PushClickAt(window_, CentreOf(ItemRect(GetMenu(window_), position)));
    Drain();
  }
};

TEST_F(MainMenuBar, TheClientAreaExcludesTheBarAndTheFrameSitsBelowItPixelExact) {
  tovrane::shell::RunFrame(false);
  ASSERT_TRUE(display_test::PumpUntil([this] { return platform::test::PresentedFrameCount(window_) > 0; }));
  RECT client{};
  GetClientRect(window_, &client);
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 360);
  const RECT first = ItemRect(GetMenu(window_), 0);
  // The bar's height is measured, not assumed. The picture read below holds bar and client area
  // together, so with a strip of 20 it would be 380 rows high and the frame's row 0 would be row
  // 20.
  const int strip = first.bottom - first.top;
  ASSERT_GT(strip, 0);
  test_support::Picture screen;
  ASSERT_TRUE(platform::test::ReadWindowScreen(window_, screen.pixels, screen.width, screen.height));
  ASSERT_EQ(screen.width, 640);
  ASSERT_EQ(screen.height, 360 + strip);
  const auto at = [&](int x, int y) { return screen.pixels[static_cast<std::size_t>(y) * screen.width + x]; };
  // The green 64 x 64 corner of the frame starts right under the strip, unscaled.
  EXPECT_EQ(at(0, strip), 0xff00ff00u);
  // 63 is the last green column and row, 64 the first black one, so scaling or a shift by one
  // pixel fails here.
  EXPECT_EQ(at(63, strip + 63), 0xff00ff00u);
  EXPECT_EQ(at(64, strip), 0xff000000u);
  EXPECT_EQ(at(0, strip + 64), 0xff000000u);
  EXPECT_NE(at(0, strip - 1), 0xff00ff00u);
}

TEST_F(MainMenuBar, TheBarAndTheOpenGameMenuAreDrawn) {
  tovrane::shell::RunFrame(false);
  test_support::Picture drawn;
  bool read = false;
  // The picture must be taken while the menu is open. The second action reports true only once no
  // menu window is left.
  ClickBarItem(0, {[&] {
                     read = test_support::PictureOfMenus(window_, drawn);
                     return true;
                   },
                   [this] {
                     platform::test::PushKeyEvent(window_, 41 /* Escape */, true);
                     platform::test::PushKeyEvent(window_, 41, false);
                     return platform::test::OpenMenuWindows().empty();
                   }});
  ASSERT_TRUE(read);
  EXPECT_TRUE(test_support::MatchesGolden(drawn, "main_menu_game.png", 24, 0.01));
}

TEST_F(MainMenuBar, AClickOnShowFpsReachesTheWindowProcedureAsItsCommand) {
  ASSERT_FALSE(tovrane::shell::FpsOverlayEnabled());
  ClickBarItem(kSettingsPosition, {[this] {
    const HMENU settings = GetSubMenu(GetMenu(window_), kSettingsPosition);
    // Ties the position to its command, so that a reordered menu fails here and not just through a
    // click on some other item.
    EXPECT_EQ(GetMenuItemID(settings, kShowFpsPosition), tovrane::shell::kCmdFpsOverlay);
    const POINT at = CentreOf(ItemRect(settings, kShowFpsPosition));
    // An open submenu is a window of its own, so the click goes to the menu window under the
    // point, not to the main window.
    test_support::PushClickAt(test_support::MenuWindowAt(at), at);
    return true;
  }});
  EXPECT_TRUE(display_test::PumpUntil([] { return tovrane::shell::FpsOverlayEnabled(); }));
  EXPECT_TRUE(platform::test::OpenMenuWindows().empty());
}

TEST_F(MainMenuBar, InExclusiveFullScreenTheBarIsHiddenAndTheTopEdgePopupStillShows) {
  // SetUp leaves the window in windowed mode, so one toggle enters full screen.
  tovrane::shell::ToggleScreenMode();
  ASSERT_FALSE(Presentation().Windowed);
  ASSERT_TRUE(display_test::PumpUntil([this] { return platform::test::WindowIsExclusiveFullscreen(window_); }));
  tovrane::shell::RunFrame(false);
  std::size_t open = 0;
  bool popup_has_screen = false;
  test_support::Picture screen;
  platform::test::ScriptMenuActions({[&] {
                                       const auto windows = platform::test::OpenMenuWindows();
                                       open = windows.size();
                                       // Testing `open` first keeps front() from being called on
                                       // an empty list.
                                       popup_has_screen = open && platform::WindowHasScreen(windows.front());
                                       platform::test::ReadWindowScreen(window_, screen.pixels, screen.width,
                                                                        screen.height);
                                       return true;
                                     },
                                     [this] {
                                       platform::test::PushKeyEvent(window_, 41 /* Escape */, true);
                                       platform::test::PushKeyEvent(window_, 41, false);
                                       return true;
                                     }});
  // The script is already in place here, as the popup's loop runs within the Drain that follows.
  platform::test::PushMouseMotion(window_, 100, 0, 0, -4);  // the mouse touches the top edge
  Drain();
  EXPECT_EQ(open, 1u);
  EXPECT_TRUE(popup_has_screen);
  EXPECT_EQ(screen.height, 360);  // no strip above the frame
  EXPECT_TRUE(platform::test::OpenMenuWindows().empty());
}

}  // namespace
