// A window's menu bar and popup menus drawn on a real screen and driven by synthetic SDL mouse
// and key events: run under a virtual X server by the test command.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/dialogs/dialogs.h"
#include "platform/input/keyboard.h"
#include "platform/windows/window_present.h"
#include "platform/windows/windows.h"
#include "platform_display/display_test.h"
#include "support/golden_picture.h"
#include "support/menu_screen.h"
#include "support/test_names.h"

namespace {
using test_support::CentreOf;
using test_support::MenuWindowAt;
using test_support::PushClickAt;
using Action = std::function<bool()>;

// A test that drives a menu queues actions for the menu loop, starts the loop by a click on the
// bar, an Alt key or TrackPopupMenuEx, and then examines what the window procedure recorded. The
// fixture builds the window and its four menus for each test, and its helpers turn clicks and keys
// into actions. The script has to be queued before the loop starts, because the loop runs the
// actions itself. Received() is shared by the whole process, so SetUp empties it once the window
// is on the screen, and the assertions then concern the test's own messages.
constexpr int kClientWidth = 320;
constexpr int kClientHeight = 200;
// The alpha byte is 0xFF because the pixels read back carry it, so one constant serves both to
// fill the frame and to compare it.
constexpr std::uint32_t kFrameColour = 0xFF336699;
// SDL scancodes, which number the physical keys; they are not Win32 virtual key codes.
constexpr int kDown = 81, kUp = 82, kRight = 79, kEnter = 40, kEscape = 41, kLeftAlt = 226;

using display_test::Received;
using display_test::Drain;
using display_test::Heard;
using display_test::PumpUntil;
using display_test::RecordingProcedure;

// The low word of wParam is the item's identifier. Order and duplicates are kept, so a command
// delivered twice fails a comparison with a list of one.
std::vector<WORD> Commands() {
  std::vector<WORD> list;
  for (const MSG& m : Received())
    if (m.message == WM_COMMAND) list.push_back(LOWORD(m.wParam));
  return list;
}

// The menu loop's notifications and the command, in the order the owner heard them (selection
// changes left out).
std::vector<UINT> Notifications() {
  std::vector<UINT> list;
  for (const MSG& m : Received())
    if (m.message == WM_ENTERMENULOOP || m.message == WM_EXITMENULOOP || m.message == WM_INITMENU ||
        m.message == WM_INITMENUPOPUP || m.message == WM_UNINITMENUPOPUP || m.message == WM_COMMAND)
      list.push_back(m.message);
  return list;
}

// Both halves are queued at once. Tapping Alt depends on the release; a test that needs Alt held
// sends the two halves itself, around the other key.
void PushKey(HWND window, int scancode) {
  platform::test::PushKeyEvent(window, scancode, true);
  platform::test::PushKeyEvent(window, scancode, false);
}

// An action that waits until the menu loop shows this many popup windows.
Action UntilOpen(std::size_t count) {
  // An answer of false keeps the action waiting. The count covers every open popup: a drop-down
  // with its sub-menu makes 2.
  return [count] { return platform::test::OpenMenuWindows().size() == count; };
}

// Pumps until the menu loop has ended and the messages it posted have been taken.
void PumpUntilTheLoopEnded() {
  // WM_COMMAND arrives after WM_EXITMENULOOP, so stopping at the exit message could miss the
  // choice; Drain delivers it. The record must hold no earlier WM_EXITMENULOOP, or that half of
  // the wait would be met at once.
  EXPECT_TRUE(PumpUntil([] { return Heard(WM_EXITMENULOOP) && platform::test::OpenMenuWindows().empty(); }));
  Drain();
}

class MenuScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp passes over the test body, but TearDown still runs and so has to cope with
    // no window having been made.
    if (!platform::DisplayAvailable()) GTEST_SKIP() << "no display";
    platform::SetDialogFontFace(u"DejaVu Sans");
    platform::test::ClearPopupMenuScript();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = RecordingProcedure;
    wc.lpszClassName = u"MenuScreenTest";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    BuildMenus();
    RECT rect{0, 0, kClientWidth, kClientHeight};
    // TRUE reserves the strip of the menu bar, so that the client area comes out at 320 x 200.
    // Left and top move below zero, which is why the size is taken from differences.
    AdjustWindowRectEx(&rect, WS_CAPTION | WS_SYSMENU, TRUE, 0);
    window = CreateWindowExW(0, u"MenuScreenTest", u"zerin menu test", WS_CAPTION | WS_SYSMENU, 60, 60,
                             rect.right - rect.left, rect.bottom - rect.top, nullptr, bar, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
    const std::vector<std::uint32_t> frame(kClientWidth * kClientHeight, kFrameColour);
    // The last argument is the length of a row in bytes: 320 pixels of 4 bytes make 1280.
    platform::PresentWindowFrame(window, frame.data(), kClientWidth, kClientHeight, kClientWidth * 4);
    ASSERT_TRUE(display_test::PumpUntilShown(window));
    // Creating and showing the window sends messages too; they are dropped here, so Heard and the
    // lists see only what the test causes.
    Received().clear();
  }
  void TearDown() override {
    // Actions may capture the fixture or locals of the test, so none may be left over for the next
    // test's menu loop.
    platform::test::ClearPopupMenuScript();
    platform::test::DestroyAllWindows();
    platform::SetDialogFontFace(u"");
  }

  // Game: Load (F3), a separator, Save (grayed), Format > (PNG as a radio choice, JPEG);
  // View: Status bar (checked), Zoom.
  void BuildMenus() {
    bar = CreateMenu();
    game = CreatePopupMenu();
    format = CreatePopupMenu();
    view = CreatePopupMenu();
    AppendMenuW(game, MF_STRING, 100, u"&Load\tF3");
    AppendMenuW(game, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(game, MF_STRING | MF_GRAYED, 101, u"&Save");
    AppendMenuW(format, MF_STRING, 200, u"&PNG");
    AppendMenuW(format, MF_STRING, 201, u"&JPEG");
    // Marks 200 out of the range 200 to 201. The items are found by identifier, so both must have
    // been appended before.
    CheckMenuRadioItem(format, 200, 201, 200, MF_BYCOMMAND);
    // With MF_POPUP the identifier's place holds the sub-menu's handle. The separator counts as a
    // position: Load is 0, Save 2 and Format 3, the numbers the tests use.
    AppendMenuW(game, MF_POPUP, reinterpret_cast<UINT_PTR>(format), u"&Format");
    AppendMenuW(view, MF_STRING | MF_CHECKED, 300, u"&Status bar");
    AppendMenuW(view, MF_STRING, 301, u"&Zoom\tCtrl+Z");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(game), u"&Game");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), u"&View");
  }


  // The rectangle is in screen coordinates, for the bar and for popups alike. A popup has its
  // place only once it is open, so its items are asked for inside actions.
  RECT ItemRect(HMENU menu, UINT position) const {
    RECT rect{};
    EXPECT_TRUE(GetMenuItemRect(window, menu, position, &rect));
    return rect;
  }
  // A click on an item of an open popup menu, as an action of the menu loop.
  Action ClickItem(HMENU menu, UINT position) const {
    // The position is worked out when the action runs, not when the script is written. It answers
    // true even if no popup lies there, so the failure is reported without holding up the loop.
    return [this, menu, position] {
      const POINT at = CentreOf(ItemRect(menu, position));
      const HWND popup = MenuWindowAt(at);
      EXPECT_NE(popup, nullptr);
      if (popup) PushClickAt(popup, at);
      return true;
    };
  }
  Action Key(int scancode) const {
    return [this, scancode] {
      // Keys are addressed to the owner even while a popup is open. As each is an action of its
      // own, the loop has handled one before the next is sent.
      PushKey(window, scancode);
      return true;
    };
  }
  // Opens the bar's item by a click and lets the loop run the actions.
  void ClickBarItem(UINT position, std::vector<Action> actions) {
    // The click only queues events; the loop starts when the pump takes them, and by then the
    // script must be in place.
    platform::test::ScriptMenuActions(std::move(actions));
    PushClickAt(window, CentreOf(ItemRect(bar, position)));
    PumpUntilTheLoopEnded();
  }

  HWND window = nullptr;
  HMENU bar = nullptr, game = nullptr, format = nullptr, view = nullptr;
};
}  // namespace

TEST_F(MenuScreen, TheBarLiesAboveTheClientAreaAndThePresentedFrameBelowIt) {
  RECT client{}, outer{}, adjusted{0, 0, kClientWidth, kClientHeight};
  GetClientRect(window, &client);
  GetWindowRect(window, &outer);
  AdjustWindowRectEx(&adjusted, WS_CAPTION | WS_SYSMENU, TRUE, 0);
  EXPECT_EQ(client.right, kClientWidth);
  EXPECT_EQ(client.bottom, kClientHeight);
  // The outer height is the one asked for at creation, so the bar took its strip from the frame's
  // allowance and not from the client area.
  EXPECT_EQ(outer.bottom - outer.top, adjusted.bottom - adjusted.top);
  const RECT first = ItemRect(bar, 0);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  EXPECT_EQ(first.bottom, origin.y);  // the strip ends where the client area begins
  EXPECT_EQ(first.left, origin.x);

  test_support::Picture screen;
  ASSERT_TRUE(platform::test::ReadWindowScreen(window, screen.pixels, screen.width, screen.height));
  const int strip = first.bottom - first.top;
  ASSERT_EQ(screen.width, kClientWidth);
  // This picture holds the strip and the client area but no caption, so row `strip` is the first
  // row of the presented frame.
  ASSERT_EQ(screen.height, kClientHeight + strip);
  // Column 318, halfway down the strip, lies to the right of the last item and shows the bare
  // background of the bar.
  EXPECT_EQ(screen.pixels[static_cast<std::size_t>(strip / 2) * screen.width + kClientWidth - 2], 0xFFF0F0F0u);
  // Counting the differences gives one failure with a total instead of up to 64000 separate ones.
  int wrong = 0;
  for (int y = strip; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x) wrong += screen.pixels[static_cast<std::size_t>(y) * screen.width + x] != kFrameColour;
  EXPECT_EQ(wrong, 0);
  test_support::Picture frame;
  // The frame alone, without the strip: its first pixel is already the presented colour.
  ASSERT_TRUE(platform::test::ReadWindowFrame(window, frame.pixels, frame.width, frame.height));
  EXPECT_EQ(frame.height, kClientHeight);
  EXPECT_EQ(frame.pixels.front(), kFrameColour);
}

TEST_F(MenuScreen, TheBarADropDownAndASubMenuAreDrawnInTheDialogLook) {
  test_support::Picture drawn;
  bool read = false;
  ClickBarItem(0, {[this] {
                     // Resting the pointer on Format opens its sub-menu without a click. The
                     // picture has to be taken inside the loop, while both popups exist; the three
                     // Escapes then close the sub-menu, the drop-down and the bar.
                     const POINT at = CentreOf(ItemRect(game, 3));
                     test_support::PushMoveTo(MenuWindowAt(at), at);
                     return true;
                   },
                   UntilOpen(2), [&] {
                     read = test_support::PictureOfMenus(window, drawn);
                     return true;
                   },
                   Key(kEscape), Key(kEscape), Key(kEscape)});
  ASSERT_TRUE(read);
  EXPECT_TRUE(test_support::MatchesGolden(drawn, "menu_bar_drop_down.png", 24, 0.01));
}

TEST_F(MenuScreen, AClickOnADropDownItemReachesTheProcedureAsItsCommandInWindowsOrder) {
  ClickBarItem(0, {ClickItem(game, 0)});
  EXPECT_EQ(Commands(), (std::vector<WORD>{100}));
  // The command comes last because it is posted and is taken only after the loop has ended.
  EXPECT_EQ(Notifications(), (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_UNINITMENUPOPUP,
                                                WM_EXITMENULOOP, WM_COMMAND}));
  EXPECT_TRUE(Heard(WM_MENUSELECT));
  EXPECT_TRUE(platform::test::OpenMenuWindows().empty());
}

TEST_F(MenuScreen, AltArrowsAndEnterChooseAnItemOfANestedMenu) {
  // Alt enters the bar on Game; Down opens it on Load; Down, Down pass the separator to Save and
  // Format; Right opens Format on PNG; Down and Enter choose JPEG.
  platform::test::ScriptMenuActions(
      {Key(kDown), Key(kDown), Key(kDown), Key(kRight), Key(kDown), Key(kEnter)});
  PushKey(window, kLeftAlt);
  PumpUntilTheLoopEnded();
  EXPECT_EQ(Commands(), (std::vector<WORD>{201}));
  std::vector<HMENU> opened;
  // wParam of WM_INITMENUPOPUP is the menu about to open, so the list shows that Game opened
  // first, then Format, and each just once.
  for (const MSG& m : Received())
    if (m.message == WM_INITMENUPOPUP) opened.push_back(reinterpret_cast<HMENU>(m.wParam));
  EXPECT_EQ(opened, (std::vector<HMENU>{game, format}));
}

TEST_F(MenuScreen, AMnemonicTypedWithAltOpensItsMenuAndAnotherChoosesItsItem) {
  // The item's letter is sent as text, not as a key. It goes out once the loop has taken the
  // waiting events, the release of Alt among them.
  platform::test::ScriptMenuActions({[this] {
    platform::test::PushTextEvent(window, "z");
    return true;
  }});
  platform::test::PushKeyEvent(window, kLeftAlt, true);
  PushKey(window, 25 /* V */);
  platform::test::PushKeyEvent(window, kLeftAlt, false);
  PumpUntilTheLoopEnded();
  EXPECT_EQ(Commands(), (std::vector<WORD>{301}));
}

struct DismissCase {
  const char* name;
  bool escape;  // else a click outside the menus
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class MenuDismissed : public MenuScreen, public ::testing::WithParamInterface<DismissCase> {};

TEST_P(MenuDismissed, ChoosesNothing) {
  std::vector<Action> actions;
  if (GetParam().escape) {
    actions = {Key(kEscape), Key(kEscape)};  // the first closes the drop-down, the second the bar
  } else {
    actions = {[this] {
      RECT client{};
      GetClientRect(window, &client);
      // The client point (160, 100) has to lie clear of the drop-down under Game. It is turned
      // into screen coordinates, as PushClickAt expects, and the click goes to the owner.
      POINT centre{client.right / 2, client.bottom / 2};
      ClientToScreen(window, &centre);
      PushClickAt(window, centre);
      return true;
    }};
  }
  ClickBarItem(0, std::move(actions));
  EXPECT_TRUE(Commands().empty());
  EXPECT_TRUE(Heard(WM_EXITMENULOOP));
  EXPECT_TRUE(platform::test::OpenMenuWindows().empty());
}

INSTANTIATE_TEST_SUITE_P(Menus, MenuDismissed,
                         ::testing::Values(DismissCase{"Escape", true}, DismissCase{"ClickOutside", false}),
                         test_support::ByName());

TEST_F(MenuScreen, AGrayedItemCannotBeChosen) {
  std::size_t open_after_click = 0;
  // An action runs when the loop has taken every waiting event: the click is handled before it.
  ClickBarItem(0, {ClickItem(game, 2),
                   [&] {
                     open_after_click = platform::test::OpenMenuWindows().size();
                     return true;
                   },
                   Key(kEnter), Key(kEscape), Key(kEscape)});
  // One popup is still open: the click on Save neither chose it nor closed the menu. Enter then
  // chooses nothing either, and two Escapes leave the drop-down and the bar.
  EXPECT_EQ(open_after_click, 1u);
  EXPECT_TRUE(Commands().empty());
}

struct PlacementCase {
  const char* name;
  UINT flags;
  bool at_corner;  // asked at the screen's bottom-right corner, else in its middle
};

class PopupPlacement : public MenuScreen, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(PopupPlacement, OpensAtTheAskedPointFlipsAtTheEdgeAndReturnsTheClickedCommand) {
  const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  // Four pixels leave no room for the menu to the right or below, so it has to open towards the
  // upper left, with its bottom-right corner on the asked point.
  const POINT at = GetParam().at_corner ? POINT{cx - 4, cy - 4} : POINT{cx / 2, cy / 2};
  RECT placed{};
  // The popup is measured while it is open, since no window is left to ask when TrackPopupMenuEx
  // returns. If none was open, `placed` stays zero.
  platform::test::ScriptMenuActions({[&] {
                                       const auto open = platform::test::OpenMenuWindows();
                                       if (!open.empty()) GetWindowRect(open.front(), &placed);
                                       return true;
                                     },
                                     ClickItem(view, 1)});
  // The call returns when the loop has ended, so no pumping is needed; TPM_RETURNCMD makes its
  // result the identifier, here 301 for Zoom.
  const BOOL chosen = TrackPopupMenuEx(view, GetParam().flags | TPM_RETURNCMD, at.x, at.y, window, nullptr);
  EXPECT_EQ(chosen, 301);
  const LONG width = placed.right - placed.left;
  if (GetParam().at_corner) {
    EXPECT_EQ(placed.right, at.x);
    EXPECT_EQ(placed.bottom, at.y);
  } else if (GetParam().flags & TPM_CENTERALIGN) {
    // The halving drops a remainder: a width of 121 puts the left edge 60 pixels before the point.
    EXPECT_EQ(placed.left, at.x - width / 2);
    EXPECT_EQ(placed.top, at.y);
  } else {
    // TPM_LEFTALIGN is zero and cannot be tested as a bit, so it is the case left over.
    EXPECT_EQ(placed.left, at.x);
    EXPECT_EQ(placed.top, at.y);
  }
  Drain();
  EXPECT_TRUE(Commands().empty());  // returned, not posted
}

INSTANTIATE_TEST_SUITE_P(Menus, PopupPlacement,
                         ::testing::Values(PlacementCase{"LeftAligned", TPM_LEFTALIGN, false},
                                           PlacementCase{"Centred", TPM_CENTERALIGN, false},
                                           PlacementCase{"FlippedAtTheCorner", TPM_LEFTALIGN, true}),
                         test_support::ByName());

TEST_F(MenuScreen, APopupPostsTheCommandOfANestedItemChosenWithTheMouse) {
  platform::test::ScriptMenuActions({[this] {
                                       const POINT at = CentreOf(ItemRect(game, 3));
                                       test_support::PushMoveTo(MenuWindowAt(at), at);
                                       return true;
                                     },
                                     ClickItem(format, 1)});
  // Without TPM_RETURNCMD the result tells only success; the choice is posted as WM_COMMAND, which
  // Drain must deliver before it is looked for.
  EXPECT_TRUE(TrackPopupMenuEx(game, TPM_LEFTALIGN, 100, 100, window, nullptr));
  Drain();
  EXPECT_EQ(Commands(), (std::vector<WORD>{201}));
}

TEST_F(MenuScreen, AnUnscriptedPopupIsDismissed) {
  // With no action to run, the loop ends by itself, and 0 means that nothing was chosen. The enter
  // and exit messages show that it did run.
  EXPECT_EQ(TrackPopupMenuEx(view, TPM_RETURNCMD, 100, 100, window, nullptr), 0);
  EXPECT_TRUE(Heard(WM_ENTERMENULOOP));
  EXPECT_TRUE(Heard(WM_EXITMENULOOP));
  EXPECT_TRUE(platform::test::OpenMenuWindows().empty());
}

TEST_F(MenuScreen, AScriptedChoiceIsStillTakenWithoutDrawing) {
  platform::test::ScriptPopupMenuChoice(300);
  EXPECT_EQ(TrackPopupMenuEx(view, TPM_RETURNCMD, 100, 100, window, nullptr), 300);
  // The scripted choice is returned without the loop's notifications, so the owner never hears
  // WM_INITMENU.
  EXPECT_FALSE(Heard(WM_INITMENU));
}
