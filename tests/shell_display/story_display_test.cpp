// The whole program on a real screen under a virtual X server, its keys pressed with real X input
// (the XTEST extension): on the story's first page F5 opens the backlog, the Story menu (opened
// with a click on the bar) shows Auto mode checked while auto mode runs, and the system menu (F6)
// lies wholly on the screen.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// Xlib's macros that meet the layer's names.
#undef None
#undef Bool
#undef Status

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "device/d3d/shell_globals.h"
#include "frontend/menus/toplevel_menu.h"
#include "gui/menu2/menu/menu2.h"
#include "platform/windows/menus.h"
#include "platform/windows/window.h"
#include "platform/windows/window_present.h"
#include "platform/windows/windows.h"
#include "platform/windows/x11_input.h"
#include "script/message/backlog.h"
#include "script/message/message_doubles.h"
#include "script/state/scene_state.h"
#include "shell/resources/main_menu.h"
#include "shell/story_player.h"
#include "support/golden_picture.h"
#include "support/menu_screen.h"
#include "support/temp_home.h"

namespace {

using story_test::After;
using story_test::PageShown;
using story_test::PlayStep;

// Plays the story as a list of steps, each a condition to wait for and an action to take once it
// holds. Keys leave through a separate X connection and come back to the program as ordinary
// input, so each condition watches the script's or the menus' state for the effect of the action
// before it. The popup menu has a second script of its own, which runs while that menu is open.
// The flags and the picture gathered on the way are judged after PlayStory returns.
constexpr int kStoryPosition = 2;  // the Story menu on the bar

class StoryOnScreen : public testing::Test {
 protected:
  void SetUp() override {
    // A skip here leaves the test body out, but TearDown still runs, which is why it checks x_
    // before closing it.
    if (!platform::DisplayAvailable()) GTEST_SKIP() << "no display";
    x_ = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!x_ || !XTestQueryExtension(x_, &event, &error, &major, &minor)) GTEST_SKIP() << "no XTEST";
    // These records are global to the program, so they are reset on both sides of the test.
    tovrane::ShellState() = tovrane::ShellStateRecord{};
    tovrane::Settings() = tovrane::SettingsRecord{};
  }
  void TearDown() override {
    // The menu script's lambdas refer to locals of the test body, which are gone by now. The last
    // step clears the script, but a play that stops early does not get that far.
    platform::test::ClearPopupMenuScript();
    platform::test::DestroyAllWindows();
    tovrane::ShellState() = tovrane::ShellStateRecord{};
    tovrane::Settings() = tovrane::SettingsRecord{};
    if (x_) XCloseDisplay(x_);
  }

  // Looked up at each call, because SetUp creates no window.
  static HWND Main() { return tovrane::ShellGlobals().MainWindow; }
  // The main window takes the X keyboard, then the key goes down and up.
  void Key(const KeySym key) const {
    // XTEST keys name no target window: the server sends them to whichever window holds the focus.
    XSetInputFocus(x_, platform::test::XWindowOf(Main()), RevertToParent, CurrentTime);
    // XTEST takes key codes, and the server's keyboard mapping decides which code stands for a key
    // symbol.
    const KeyCode code = XKeysymToKeycode(x_, key);
    XTestFakeKeyEvent(x_, code, True, CurrentTime);
    XTestFakeKeyEvent(x_, code, False, CurrentTime);
    // Xlib buffers requests, and nothing after the fake keys waits for a reply, so without the
    // flush they could stay unsent.
    XFlush(x_);
  }
  Display* x_ = nullptr;
  test_support::TempHome home_;
};

TEST_F(StoryOnScreen, TheBacklogTheSystemMenuAndAutoModesCheckWhereAPlayerSeesThem) {
  bool auto_checked = false, story_menu_opened = false;
  test_support::Picture story_menu;
  std::vector<PlayStep> steps;
  steps.push_back({[] { return PageShown(1); }, [this] { Key(XK_F5); }});
  steps.push_back({[] { return tovrane::script::backlog_is_open(); }, [this] { Key(XK_Escape); }});
  // Waits for the backlog's window to be gone, not just for the Escape to be sent, so F6 is not
  // pressed while it still exists.
  steps.push_back({[] { return !tovrane::script::backlog_window_exists(); }, [this] { Key(XK_F6); }});
  // Only waits: the next step's After(10) then comes after the menu is on the stack.
  steps.push_back({[] { return !tovrane::frontend::toplevel_menu_stack().empty(); }, [] {}});
  steps.push_back({After(10), [this] {
                     menu2::CMenu2& menu = *tovrane::frontend::toplevel_menu_stack().back()->menu;
                     // The frame lies outside position and size, so the insets widen the box on
                     // each side. With position 100, size 200 and insets of 8, the menu spans 92
                     // to 308, and that whole span must fit the client area.
                     const menu2::frame_insets_t in = menu.FrameInsets();
                     RECT client{};
                     GetClientRect(Main(), &client);
                     EXPECT_GE(menu.position[0] - in.left, 0.0f);
                     EXPECT_GE(menu.position[1] - in.top, 0.0f);
                     EXPECT_LE(menu.position[0] + menu.size[0] + in.right, static_cast<float>(client.right));
                     EXPECT_LE(menu.position[1] + menu.size[1] + in.bottom, static_cast<float>(client.bottom));
                     test_support::Picture screen;
                     // ASSERT_TRUE leaves only this lambda when it fails; the Escape below is then
                     // not sent.
                     ASSERT_TRUE(platform::test::ReadWindowScreen(Main(), screen.pixels, screen.width, screen.height));
                     EXPECT_TRUE(test_support::SavePicturePng(
                         (test_support::TestOutputDir() / "story_system_menu_screen.png").string(), screen));
                     Key(XK_Escape);
                   }});
  steps.push_back({[] { return tovrane::frontend::toplevel_menu_stack().empty(); }, [this] { Key(XK_F4); }});
  steps.push_back({[] { return tovrane::script::scene_state().flags.MsgAutoMode == 1; }, [&] {
                     // The Story menu opened with the mouse; inside its loop: the check and a picture.
                     platform::test::ScriptMenuActions(
                         {[&] {
                            // No menu is open yet, so this action reports that it is not done.
                            if (platform::test::OpenMenuWindows().empty()) return false;
                            story_menu_opened = true;
                            const HMENU bar = GetMenu(Main());
                            // MF_BYCOMMAND searches the submenus too, so the bar's handle is
                            // enough to find the command.
                            auto_checked =
                                (GetMenuState(bar, tovrane::shell::kCmdAutoMode, MF_BYCOMMAND) & MF_CHECKED) != 0;
                            // Taken while the menu is open; the file is written after the play.
                            test_support::PictureOfMenus(Main(), story_menu);
                            return true;
                          },
                          [this] {
                            // Closes the menu, which the last step waits for.
                            Key(XK_Escape);
                            return true;
                          }});
                     RECT item{};
                     // The position counts from zero, so 2 is the third entry on the bar.
                     GetMenuItemRect(Main(), GetMenu(Main()), kStoryPosition, &item);
                     test_support::PushClickAt(Main(), test_support::CentreOf(item));
                   }});
  // An empty menu list alone would also hold before the click has opened anything, hence the flag.
  steps.push_back({[&] { return story_menu_opened && platform::test::OpenMenuWindows().empty(); },
                   [] { platform::test::ClearPopupMenuScript(); }});
  // Taken before the move below hands the steps over.
  const std::size_t count = steps.size();
  const story_test::PlayResult result = story_test::PlayStory(std::move(steps), {false, 100000});
  EXPECT_EQ(result.steps_taken, count) << "stopped after " << result.frames << " frames";
  EXPECT_TRUE(auto_checked) << "Story > Auto mode shows no check while auto mode runs";
  EXPECT_TRUE(test_support::SavePicturePng((test_support::TestOutputDir() / "story_menu_auto.png").string(),
                                           story_menu));
}

}  // namespace
