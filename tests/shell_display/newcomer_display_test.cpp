// The shipped game as a newcomer plays it, on a real screen under a virtual X server: the whole
// program in this process from its own start (the title), driven by the test player with real
// X input (XTEST) for the pointer and the keys. A game saved on the answer page of the choice
// loads from the title's Continue and from the story's system menu to the same page with its
// name band and answer; backing out of the title's menus leaves the title answering; the wheel
// opens the backlog; a mouse alone works the load menu's tabs and columns; QLOAD lights up after
// a quick save; and the window's eight buttons show their names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// Xlib's macros that meet the layer's names.
#undef None
#undef Bool
#undef Status

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/cursor_glide.h"
#include "app/process/process.h"
#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "device/d3d/shell_globals.h"
#include "device/input/input_state.h"
#include "frontend/menus/message_box.h"
#include "frontend/menus/save_load_menu.h"
#include "frontend/menus/save_load_menus.h"
#include "frontend/menus/system_menu.h"
#include "frontend/menus/toplevel_menu.h"
#include "frontend/title/title_items.h"
#include "frontend/title/title_process.h"
#include "platform/kernel/debug_output.h"
#include "platform/files/files.h"
#include "platform/kernel/strings.h"
#include "platform/windows/window.h"
#include "platform/windows/windows.h"
#include "platform/windows/x11_input.h"
#include "script/message/backlog.h"
#include "script/message/window_buttons.h"
#include "script/save/slot_files.h"
#include "script/state/scene_state.h"
#include "shell/story_player.h"
#include "support/golden_picture.h"
#include "support/temp_home.h"

namespace {

using story_test::After;
using story_test::PageShown;
using story_test::PlayStep;
using story_test::ShownFrame;
using tovrane::frontend::toplevel_menu_stack;

// Centres of the title's buttons.
constexpr POINT kNewGame{256, 288}, kContinue{256, 360}, kQuit{256, 576};
// A point of the screen over nothing that answers the pointer.
constexpr POINT kAside{640, 300};
constexpr int kMenuButton = 3, kAutoButton = 1, kQuickSaveButton = 5, kQuickLoadButton = 7;

template <class Menu>
Menu* Front() {
  const auto& stack = toplevel_menu_stack();
  return stack.empty() ? nullptr : dynamic_cast<Menu*>(stack.front().get());
}
bool NoMenu() { return !tovrane::frontend::toplevel_menu_open(); }

POINT CentreOf(const menu2::rect_f& r) {
  return POINT{static_cast<LONG>((r.left + r.right) / 2), static_cast<LONG>((r.top + r.bottom) / 2)};
}
POINT CentreOfRect(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The centre of a cell of the slot menu's shown page.
POINT SlotCell(tovrane::frontend::save_load_menu_t& menu, const int column, const int row) {
  return CentreOf(menu.page_menus[static_cast<std::size_t>(menu.current_page)]->GetCellRect({column, row}));
}

// The centre of the item of a column whose number is `number`.
POINT ColumnItem(menu2::CMenu2& column, const int number) {
  for (int row = 0; row < column.GetRowCount(); ++row) {
    const menu2::CMenu2Item* item = column.GetItem({0, row});
    if (item && item->data.is_integer() && item->data.integer() == number) return CentreOf(column.GetCellRect({0, row}));
  }
  ADD_FAILURE() << "no item " << number;
  return POINT{-1, -1};
}

POINT WindowButton(const int index) {
  RECT r{};
  EXPECT_TRUE(tovrane::script::button_rect(index, false, &r));
  return CentreOfRect(r);
}

std::size_t ProcessesNamed(const char* name) {
  const auto& stack = tovrane::ProcessStack();
  return static_cast<std::size_t>(
      std::count_if(stack.begin(), stack.end(), [name](const tovrane::CProcess* p) { return p && p->name == name; }));
}

test_support::Picture Cut(const test_support::Picture& whole, const RECT& part) {
  test_support::Picture cut{part.right - part.left, part.bottom - part.top, {}};
  for (int y = part.top; y < part.bottom; ++y)
    for (int x = part.left; x < part.right; ++x)
      cut.pixels.push_back(whole.pixels[static_cast<std::size_t>(y) * whole.width + x]);
  return cut;
}

class NewcomerOnScreen : public testing::Test {
 protected:
  void SetUp() override {
    if (!platform::DisplayAvailable()) GTEST_SKIP() << "no display";
    x_ = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!x_ || !XTestQueryExtension(x_, &event, &error, &major, &minor)) GTEST_SKIP() << "no XTEST";
    tovrane::ShellState() = tovrane::ShellStateRecord{};
    tovrane::Settings() = tovrane::SettingsRecord{};
  }
  void TearDown() override {
    platform::test::DestroyAllWindows();
    tovrane::ShellState() = tovrane::ShellStateRecord{};
    tovrane::Settings() = tovrane::SettingsRecord{};
    if (x_) XCloseDisplay(x_);
  }

  static HWND Main() { return tovrane::ShellGlobals().MainWindow; }
  std::string Log() const { return platform::Utf16ToUtf8(log_.Text()); }
  bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }
  std::size_t CountLogged(const std::string& text) const {
    const std::string log = Log();
    std::size_t count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
  }

  // The main window takes the X keyboard, then the key goes down and up.
  void Key(const KeySym key) const {
    XSetInputFocus(x_, platform::test::XWindowOf(Main()), RevertToParent, CurrentTime);
    const KeyCode code = XKeysymToKeycode(x_, key);
    XTestFakeKeyEvent(x_, code, True, CurrentTime);
    XTestFakeKeyEvent(x_, code, False, CurrentTime);
    XFlush(x_);
  }
  // The pointer to a client point of the main window.
  void MoveTo(POINT at) const {
    ClientToScreen(Main(), &at);
    XTestFakeMotionEvent(x_, -1, at.x, at.y, CurrentTime);
    XFlush(x_);
  }
  void Button(const unsigned button, const bool down) const {
    XTestFakeButtonEvent(x_, button, down ? True : False, CurrentTime);
    XFlush(x_);
  }
  // A click as three steps (the pointer there, the press, the release), the first when ready;
  // `where` is asked when the pointer moves.
  void Click(std::vector<PlayStep>& steps, std::function<bool()> ready, std::function<POINT()> where,
             const unsigned button = 1) const {
    // A menu that opens glides the pointer onto its cursor in its second frame: the click waits
    // until that is over.
    steps.push_back({std::move(ready), [] {}});
    const auto settled = [after = After(6)] { return after() && tovrane::CursorGlide().target_x < 0; };
    steps.push_back({settled, [this, where] { MoveTo(where()); }});
    steps.push_back({After(3), [this, button] { Button(button, true); }});
    // Let go once the game has seen the button down (X input arrives in its own time).
    const int seen = button == 1 ? 0 : 1;
    steps.push_back({[seen] { return (tovrane::DIApplication::Instance()->mouse_state.buttons[seen] & 0x80) != 0; },
                     [this, button] { Button(button, false); }});
  }

  // The program from its own start, the title, through the steps; the frames are counted.
  story_test::PlayResult Play(std::vector<PlayStep> steps, const int frame_limit = 20000) {
    story_test::PlayOptions options;
    options.enter.clear();
    options.frame_limit = frame_limit;
    const std::size_t count = steps.size();
    story_test::PlayResult result = story_test::PlayStory(std::move(steps), options);
    EXPECT_EQ(result.steps_taken, count) << "stopped after " << result.frames << " frames\n" << Log();
    return result;
  }

  // New game, the first two pages read, the second answer chosen: the answer page shows.
  void ReadToTheSecondAnswer(std::vector<PlayStep>& steps) {
    Click(steps, [this] { return Logged("title: shown"); }, [] { return kNewGame; });
    steps.push_back({[] { return PageShown(1); }, [this] { Key(XK_Return); }});
    steps.push_back({[] { return PageShown(2); }, [this] { Key(XK_Return); }});
    steps.push_back({story_test::ChoiceOpen, [] {}});
    steps.push_back({After(10), [this] { Key(XK_Down); }});
    steps.push_back({After(5), [this] { Key(XK_Return); }});
    steps.push_back({[this] { return PageShown(3) && Logged("start: chose 1"); }, [this] { MoveTo(kAside); }});
  }

  // The load menu open: slot 002 clicked and the question answered Yes; the answer page shows.
  void LoadSlotTwo(std::vector<PlayStep>& steps) {
    steps.push_back({[] { return Front<tovrane::frontend::load_menu_t>() != nullptr; }, [] {}});
    Click(steps, After(20), [] { return SlotCell(*Front<tovrane::frontend::load_menu_t>(), 0, 1); });
    steps.push_back({[] { return tovrane::frontend::message_box_open(); }, [] {}});
    steps.push_back({After(10), [this] { Key(XK_y); }});
    steps.push_back({[] { return NoMenu() && PageShown(3); }, [this] { MoveTo(kAside); }});
  }

  // The loaded answer page: the second answer with its name band, nothing of the old state.
  void LookAtTheLoadedPage(std::vector<PlayStep>& steps, const char* how) {
    steps.push_back({After(30), [this, how] {
                       EXPECT_TRUE(test_support::MatchesGolden(ShownFrame(), "newcomer_loaded_answer.png", 8, 0.002))
                           << how;
                       EXPECT_EQ(tovrane::TopProcessName(), "Script") << how;
                       EXPECT_EQ(ProcessesNamed("Script"), 1u) << how;
                       EXPECT_EQ(tovrane::FindProcess("Title"), nullptr) << how;
                       EXPECT_EQ(tovrane::FindProcess("SystemMenu"), nullptr) << how;
                       EXPECT_EQ(tovrane::script::scene_state().page_count, 3) << how;
                     }});
  }

  Display* x_ = nullptr;
  test_support::TempHome home_;
  platform::test::DebugOutputCapture log_;
};

TEST_F(NewcomerOnScreen, AGameSavedOnTheAnswerPageLoadsFromTheTitleAndFromTheStory) {
  // First run: to the second answer, MENU, Save into slot 002, quit with Yes.
  std::vector<PlayStep> first;
  ReadToTheSecondAnswer(first);
  Click(first, After(10), [] { return WindowButton(kMenuButton); });
  first.push_back({[] { return Front<tovrane::frontend::system_menu_t>() != nullptr; }, [] {}});
  first.push_back({After(10), [this] { Key(XK_Return); }});  // its first item: Save
  Click(first, [] { return Front<tovrane::frontend::save_menu_t>() != nullptr; },
        [] { return SlotCell(*Front<tovrane::frontend::save_menu_t>(), 0, 1); });
  first.push_back({[] { return tovrane::frontend::message_box_open(); }, [] {
                     EXPECT_NE(GetFileAttributesW(tovrane::script::slot_save_path(1).c_str()), INVALID_FILE_ATTRIBUTES)
                         << "slot 002 written";
                   }});  // the notice
  first.push_back({After(10), [this] { Key(XK_Return); }});
  first.push_back({NoMenu, [] { PostMessageW(Main(), WM_CLOSE, 0, 0); }});
  first.push_back({[] { return tovrane::frontend::quit_box_open(); }, [] {}});
  first.push_back({After(10), [this] { Key(XK_y); }});
  first.push_back({[] { return false; }, [] {}});  // the program ends by the answer
  const std::size_t ending = first.size() - 1;
  const story_test::PlayResult ended = story_test::PlayStory(std::move(first), {true, 20000, ""});
  EXPECT_EQ(ended.steps_taken, ending) << Log();
  EXPECT_EQ(ended.exit_code, 0);
  log_.Clear();

  // Second run: Continue on the title, slot 002, Yes.
  std::vector<PlayStep> second;
  Click(second, [this] { return Logged("title: shown"); }, [] { return kContinue; });
  LoadSlotTwo(second);
  LookAtTheLoadedPage(second, "from the title");
  Play(std::move(second));
  EXPECT_TRUE(Logged("start: chose 1")) << Log();
  EXPECT_FALSE(Logged("start: chose 0"));
  EXPECT_FALSE(Logged("stays on the stack")) << Log();
  log_.Clear();

  // Third run: New game, then the load from the story's system menu.
  std::vector<PlayStep> third;
  Click(third, [this] { return Logged("title: shown"); }, [] { return kNewGame; });
  third.push_back({[] { return PageShown(1); }, [this] { Key(XK_F6); }});
  third.push_back({[] { return Front<tovrane::frontend::system_menu_t>() != nullptr; }, [] {}});
  third.push_back({After(10), [this] { Key(XK_Down); }});
  third.push_back({After(5), [this] { Key(XK_Return); }});  // Load
  LoadSlotTwo(third);
  LookAtTheLoadedPage(third, "from the system menu");
  Play(std::move(third));
  EXPECT_TRUE(Logged("start: chose 1")) << Log();
  EXPECT_FALSE(Logged("stays on the stack")) << Log();
}

TEST_F(NewcomerOnScreen, BackingOutOfTheTitlesMenusLeavesTheTitleAnswering) {
  const auto title_answers = [] {
    const tovrane::frontend::CTitleData* const data = tovrane::frontend::title_data();
    return tovrane::IsTopProcess("Title") && data && data->selected == -1 && data->press == -1;
  };
  std::vector<PlayStep> steps;
  Click(steps, [this] { return Logged("title: shown"); }, [] { return kContinue; });
  // The load menu backed out of with the right button (over its slots).
  Click(steps, [] { return Front<tovrane::frontend::load_menu_t>() != nullptr; },
        [] { return SlotCell(*Front<tovrane::frontend::load_menu_t>(), 0, 0); }, 3);
  Click(steps, [&] { return NoMenu() && title_answers(); }, [] { return kQuit; });
  steps.push_back({[] { return tovrane::frontend::quit_box_open(); }, [] {}});
  steps.push_back({After(10), [this] { Key(XK_Return); }});  // the question starts on No
  Click(steps, [&] { return NoMenu() && title_answers(); }, [] { return kNewGame; });
  steps.push_back({[] { return PageShown(1); }, [this] {
                     EXPECT_TRUE(Logged("start: new game"));
                     EXPECT_EQ(tovrane::frontend::title_data(), nullptr) << "the title ended";
                   }});
  const story_test::PlayResult result = Play(std::move(steps));
  EXPECT_EQ(result.exit_code, 0) << "the quit question's No kept the game";
}

TEST_F(NewcomerOnScreen, TheWheelOpensTheBacklogOnAPage) {
  std::vector<PlayStep> steps;
  Click(steps, [this] { return Logged("title: shown"); }, [] { return kNewGame; });
  steps.push_back({[] { return PageShown(1); }, [this] { Key(XK_Return); }});
  steps.push_back({[] { return PageShown(2); }, [this] { MoveTo(kAside); }});
  steps.push_back({After(5), [this] {
                     EXPECT_FALSE(tovrane::script::backlog_window_exists());
                     Button(4, true);  // the wheel turned up one notch
                     Button(4, false);
                   }});
  steps.push_back({[] { return tovrane::script::backlog_is_open(); }, [] {}});
  Play(std::move(steps));
}

TEST_F(NewcomerOnScreen, AMouseAloneWorksTheTitlesLoadMenu) {
  const auto menu = [] { return Front<tovrane::frontend::load_menu_t>(); };
  std::vector<PlayStep> steps;
  Click(steps, [this] { return Logged("title: shown"); }, [] { return kContinue; });
  steps.push_back({[&] { return menu() != nullptr; }, [] {}});
  Click(steps, After(20), [&] { return CentreOf(menu()->menu->GetCellRect({1, 0})); });  // the tab "2"
  Click(steps, [&] { return menu()->current_page == 1; },
        [&] { return ColumnItem(*menu()->edit_menu, tovrane::frontend::kOperationDelete); });
  // Back leaves the operation first, then the menu.
  Click(steps, [&] { return menu()->operation == tovrane::frontend::kOperationDelete; },
        [&] { return ColumnItem(*menu()->command_menu, tovrane::frontend::kCommandBack); });
  Click(steps, [&] { return menu()->operation == tovrane::frontend::kOperationNone; },
        [&] { return ColumnItem(*menu()->command_menu, tovrane::frontend::kCommandBack); });
  steps.push_back({[] { return NoMenu() && tovrane::IsTopProcess("Title"); }, [] {}});
  Play(std::move(steps));
}

TEST_F(NewcomerOnScreen, QloadLightsUpAfterAQuickSaveAndTheButtonsShowTheirNames) {
  const RECT bar{640, 672, 1240, 720};
  const auto quick_load_enabled = [] { return tovrane::script::button_bar().buttons[kQuickLoadButton].enabled != 0; };
  std::vector<PlayStep> steps;
  Click(steps, [this] { return Logged("title: shown"); }, [] { return kNewGame; });
  steps.push_back({[] { return PageShown(1); }, [this] { MoveTo(kAside); }});
  steps.push_back({After(10), [&] {
                     EXPECT_FALSE(quick_load_enabled()) << "no quick save yet";
                     EXPECT_TRUE(test_support::MatchesGolden(Cut(ShownFrame(), bar), "window_buttons.png", 8, 0.002));
                     MoveTo(WindowButton(kMenuButton));
                   }});
  steps.push_back({After(10), [&] {
                     EXPECT_TRUE(
                         test_support::MatchesGolden(Cut(ShownFrame(), bar), "window_buttons_hover.png", 8, 0.002));
                   }});
  Click(steps, After(1), [] { return WindowButton(kQuickSaveButton); });
  steps.push_back({quick_load_enabled, [this] { MoveTo(kAside); }});
  Click(steps, After(5), [] { return WindowButton(kAutoButton); });
  steps.push_back({[] { return tovrane::script::scene_state().flags.MsgAutoMode == 1; }, [this] { MoveTo(kAside); }});
  steps.push_back({After(3), [&] {
                     EXPECT_TRUE(
                         test_support::MatchesGolden(Cut(ShownFrame(), bar), "window_buttons_pressed.png", 8, 0.002))
                         << "AUTO on, QLOAD lit";
                   }});
  Play(std::move(steps));
}

}  // namespace
