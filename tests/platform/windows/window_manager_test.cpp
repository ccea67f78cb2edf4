// What the window manager does to a top-level window reaches its procedure first: a move as
// WM_MOVING with the new rectangle (which the procedure may change), a minimise or maximise as
// the system command (which it may swallow). The window menu's items and its revert.
#include <gtest/gtest.h>

#include "platform/input/keyboard.h"
#include "window_log.h"

namespace window_manager_test {

using namespace window_test;

namespace {
// Plays the window manager's part by pushing move, minimise and maximise events, and checks that
// the window procedure hears of each before it takes effect. The pushed events act only when Drain
// takes them out, so every check on the result follows a Drain. The handlers capture locals of the
// test by reference, to record what was told or to change the answer. The window menu and
// AnimateWindow are checked by direct calls, without events.
RECT WindowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}
}  // namespace

TEST_F(WindowTest, AMoveIsToldWithTheNewRectangleAndFollowed) {
  const HWND window = MakeWindow();
  const RECT before = WindowRect(window);
  // The pushed event gives the client area's screen position, while WM_MOVING and GetWindowRect
  // speak of the outer rectangle. Starting from the client corner, a shift of 30 and 20 must come
  // out as the same shift of the outer one.
  POINT client{0, 0};
  ClientToScreen(window, &client);
  RECT told{};
  Handler() = [&](HWND, UINT message, WPARAM, LPARAM lParam, bool&) -> LRESULT {
    // Copied at once, because lParam points at a rectangle that is only good during the message.
    // handled stays false, so DefWindowProcW still runs.
    if (message == WM_MOVING) told = *reinterpret_cast<RECT*>(lParam);
    return 0;
  };
  platform::test::PushMoveEvent(window, client.x + 30, client.y + 20);
  Drain();
  EXPECT_EQ(told.left, before.left + 30);
  EXPECT_EQ(told.top, before.top + 20);
  // The width must be unchanged: a move alters the position only.
  EXPECT_EQ(told.right - told.left, before.right - before.left);
  EXPECT_EQ(WindowRect(window).left, before.left + 30);
  const auto messages = Messages(window);
  const auto moving = std::find(messages.begin(), messages.end(), WM_MOVING);
  ASSERT_NE(moving, messages.end());
  // The search starts at WM_MOVING, so a WM_MOVE that came only before it would not count.
  EXPECT_NE(std::find(moving, messages.end(), WM_MOVE), messages.end()) << "WM_MOVE comes after WM_MOVING";
}

TEST_F(WindowTest, AMoveTheProcedureRewritesGoesWhereItSays) {
  const HWND window = MakeWindow();
  const RECT before = WindowRect(window);
  POINT client{0, 0};
  ClientToScreen(window, &client);
  Handler() = [&](HWND, UINT message, WPARAM, LPARAM lParam, bool& handled) -> LRESULT {
    // Other messages return with handled unset, so they get their default treatment. For WM_MOVING
    // the old rectangle is written back through lParam, and the TRUE tells the sender that it was
    // processed.
    if (message != WM_MOVING) return 0;
    *reinterpret_cast<RECT*>(lParam) = before;  // stay
    handled = true;
    return TRUE;
  };
  platform::test::PushMoveEvent(window, client.x + 50, client.y + 40);
  Drain();
  // Had the rewritten rectangle been ignored, the window would now lie 50 to the right and 40
  // lower.
  const RECT after = WindowRect(window);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
}

TEST_F(WindowTest, AMinimiseOrMaximiseByTheWindowManagerIsASystemCommandFirst) {
  const HWND window = MakeWindow();
  bool swallow = true;
  std::vector<WPARAM> commands;
  Handler() = [&](HWND, UINT message, WPARAM wParam, LPARAM, bool& handled) -> LRESULT {
    if (message != WM_SYSCOMMAND) return 0;
    // The low four bits of a system command are used by the system itself, so they are masked off
    // before the comparison.
    commands.push_back(wParam & 0xFFF0);
    // swallow is captured by reference, so clearing it further down changes what this same handler
    // does.
    handled = swallow;
    return 0;
  };
  platform::test::PushMinimizeEvent(window);
  // Drained before the next event, so the minimise is fully dealt with by the time the maximise
  // arrives.
  Drain();
  platform::test::PushMaximizeEvent(window);
  Drain();
  EXPECT_EQ(commands, (std::vector<WPARAM>{SC_MINIMIZE, SC_MAXIMIZE}));
  EXPECT_FALSE(IsIconic(window)) << "a swallowed minimise is undone";
  EXPECT_FALSE(IsZoomed(window));
  swallow = false;
  platform::test::PushMinimizeEvent(window);
  Drain();
  EXPECT_TRUE(IsIconic(window)) << "DefWindowProcW carries the command out";
}

TEST_F(WindowTest, TheWindowMenuHasTheStandardItemsAndItsRevertRestoresThem) {
  const HWND window = MakeWindow();
  HMENU menu = GetSystemMenu(window, FALSE);
  ASSERT_NE(menu, nullptr);
  const UINT items[] = {static_cast<UINT>(SC_RESTORE), static_cast<UINT>(SC_MOVE), static_cast<UINT>(SC_SIZE),
                        static_cast<UINT>(SC_MINIMIZE), static_cast<UINT>(SC_MAXIMIZE), static_cast<UINT>(SC_CLOSE)};
  // GetMenuState gives -1 for an item that does not exist, which has the grey bit set too. A
  // result of 0 therefore shows that the item is both present and enabled.
  for (const UINT item : items) EXPECT_EQ(GetMenuState(menu, item, MF_BYCOMMAND) & MF_GRAYED, 0u) << item;
  for (const UINT item : {static_cast<UINT>(SC_MOVE), static_cast<UINT>(SC_SIZE)})
    EnableMenuItem(menu, item, MF_BYCOMMAND | MF_GRAYED);
  // The menu is fetched again to show that asking with FALSE keeps the changes made to it.
  EXPECT_NE(GetMenuState(GetSystemMenu(window, FALSE), static_cast<UINT>(SC_MOVE), MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_NE(GetMenuState(menu, static_cast<UINT>(SC_SIZE), MF_BYCOMMAND) & MF_GRAYED, 0u);
  WCHAR text[64]{};
  EXPECT_GT(GetMenuStringW(menu, static_cast<UINT>(SC_MOVE), text, 64, MF_BYCOMMAND), 0) << "a greyed item keeps its text";
  // TRUE throws the changed menu away and returns null, so the menu has to be fetched anew before
  // its items can be checked.
  EXPECT_EQ(GetSystemMenu(window, TRUE), nullptr);
  menu = GetSystemMenu(window, FALSE);
  for (const UINT item : items) EXPECT_EQ(GetMenuState(menu, item, MF_BYCOMMAND) & MF_GRAYED, 0u) << item;
}

TEST_F(WindowTest, AnimateWindowShowsAndActivatesAtOnce) {
  // Created without WS_VISIBLE, so it starts hidden and the animation has something to show.
  const HWND window = CreateWindowExW(0, kClass, u"shown", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                      nullptr, nullptr);
  ASSERT_FALSE(IsWindowVisible(window));
  // The state is read straight after the call with no Drain between, so showing and activating
  // must be finished when it returns.
  EXPECT_TRUE(AnimateWindow(window, 1, AW_CENTER | AW_ACTIVATE));
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(GetActiveWindow(), window);
  EXPECT_TRUE(AnimateWindow(window, 1, AW_HIDE));
  EXPECT_FALSE(IsWindowVisible(window));
}

}  // namespace window_manager_test
