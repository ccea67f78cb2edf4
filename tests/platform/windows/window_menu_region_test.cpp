// A top-level window's window menu (its close item stops the close button and Alt+F4 while
// greyed), its region (owned by the window, copied out, replaced and removed), and the end of a
// session, which takes a window nobody handles it for.
#include "platform/gdi/gdi.h"
#include "window_log.h"

namespace window_menu_region_test {

using namespace window_test;

namespace {

// Checks three things a top-level window controls or undergoes: the close item of its window menu,
// the region that shapes it, and the end of the session. The helpers grey the close item, count
// the WM_CLOSE messages in the log and read a region's box through a temporary copy. No handler is
// installed, so DefWindowProcW decides what each command does. Much of the checking concerns
// ownership: a region passed to SetWindowRgn successfully belongs to the window from then on.
class WindowMenuAndRegion : public WindowTest {
 protected:
  static void GreyClose(HWND window, const bool grey) {
    // FALSE returns the window's own menu, so the change takes effect on that window directly.
    EnableMenuItem(GetSystemMenu(window, FALSE), static_cast<UINT>(SC_CLOSE),
                   MF_BYCOMMAND | (grey ? MF_DISABLED | MF_GRAYED : MF_ENABLED));
  }
  static int Closes(HWND window) {
    int count = 0;
    // Counts from the last time the log was cleared, which for a test that never clears it is the
    // start of the test.
    for (const UINT message : Messages(window)) count += message == WM_CLOSE ? 1 : 0;
    return count;
  }
  static RECT RegionOf(HWND window, int* type) {
    // GetWindowRgn fills a region that already exists, so an empty one is made first and deleted
    // here afterwards. Without a window region it stays empty, and type tells the two cases apart.
    const HRGN copy = CreateRectRgn(0, 0, 0, 0);
    RECT box{};
    *type = GetWindowRgn(window, copy);
    GetRgnBox(copy, &box);
    DeleteObject(copy);
    return box;
  }
};

TEST_F(WindowMenuAndRegion, TheWindowMenuHoldsTheCloseItemAndRevertingMakesAFreshOne) {
  HWND window = MakeWindow();
  const HMENU menu = GetSystemMenu(window, FALSE);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(GetSystemMenu(window, FALSE), menu);
  EXPECT_NE(GetMenuState(menu, static_cast<UINT>(SC_CLOSE), MF_BYCOMMAND), static_cast<UINT>(-1));
  // Greyed before the revert, so that an enabled item in the fresh menu shows it really was
  // rebuilt.
  GreyClose(window, true);
  EXPECT_EQ(GetSystemMenu(window, TRUE), nullptr);
  EXPECT_FALSE(IsMenu(menu));
  const HMENU fresh = GetSystemMenu(window, FALSE);
  EXPECT_EQ(GetMenuState(fresh, static_cast<UINT>(SC_CLOSE), MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED), 0u);
  EXPECT_EQ(GetSystemMenu(MakeWindow(WS_CHILD | WS_VISIBLE, window), FALSE), nullptr) << "a child has none";
}

TEST_F(WindowMenuAndRegion, AGreyedCloseItemStopsTheCloseButtonAndAltF4) {
  HWND window = MakeWindow();
  GreyClose(window, true);
  PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);  // what the screen's close button sends
  // Bit 29 of lParam says that Alt is held down, which makes this F4 an Alt+F4.
  SendMessageW(window, WM_SYSKEYDOWN, VK_F4, 1 << 29);
  Drain();
  EXPECT_TRUE(IsWindow(window));
  // The close is stopped at the system command, before any WM_CLOSE reaches the procedure.
  EXPECT_EQ(Closes(window), 0);
  GreyClose(window, false);
  PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  // With the item enabled again the same command leads to WM_CLOSE, whose default handling
  // destroys the window.
  Drain();
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowMenuAndRegion, AWindowOwnsItsRegionUntilItIsReplacedOrRemoved) {
  HWND window = MakeWindow();
  // RGN_ERROR is 0, so starting at -1 shows that the call really wrote a result.
  int type = -1;
  RegionOf(window, &type);
  EXPECT_EQ(type, RGN_ERROR) << "no region yet";

  const HRGN pixel = CreateRectRgn(0, 0, 1, 1);
  ASSERT_NE(SetWindowRgn(window, pixel, TRUE), 0);
  const RECT box = RegionOf(window, &type);
  EXPECT_EQ(type, SIMPLEREGION);
  EXPECT_EQ(box.right, 1);
  EXPECT_EQ(box.bottom, 1);
  EXPECT_FALSE(DeleteObject(pixel)) << "the window's region is not the caller's to delete";
  // A region of one pixel changes the shape only; the window stays visible, active and in the
  // foreground.
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(GetActiveWindow(), window);
  EXPECT_EQ(GetForegroundWindow(), window);

  // The corners (10, 20) and (0, 0) are put in order, giving left 0, right 10 and bottom 20.
  const HRGN wide = CreateRectRgn(10, 20, 0, 0);  // given in any corner order
  ASSERT_NE(SetWindowRgn(window, wide, TRUE), 0);
  EXPECT_FALSE(DeleteObject(pixel)) << "the replaced region was deleted with it";
  const RECT now = RegionOf(window, &type);
  EXPECT_EQ(now.left, 0);
  EXPECT_EQ(now.right, 10);
  EXPECT_EQ(now.bottom, 20);

  ASSERT_NE(SetWindowRgn(window, nullptr, TRUE), 0);
  RegionOf(window, &type);
  EXPECT_EQ(type, RGN_ERROR);
  EXPECT_FALSE(DeleteObject(wide)) << "removing the region deleted it";
}

TEST_F(WindowMenuAndRegion, BadHandlesAreRefused) {
  HWND window = MakeWindow();
  const HRGN region = CreateRectRgn(0, 0, 1, 1);
  int not_a_region = 0;
  EXPECT_EQ(SetWindowRgn(nullptr, region, TRUE), 0);
  // The address of a local variable stands in for a handle that was never created.
  EXPECT_EQ(SetWindowRgn(window, reinterpret_cast<HRGN>(&not_a_region), TRUE), 0);
  EXPECT_EQ(GetWindowRgn(nullptr, region), RGN_ERROR);
  RECT box{};
  EXPECT_EQ(GetRgnBox(reinterpret_cast<HRGN>(&box), &box), RGN_ERROR);
  // The refused calls above did not take the region over, so it can still be given to a window
  // here.
  ASSERT_NE(SetWindowRgn(window, region, TRUE), 0);
  HWND other = MakeWindow();
  EXPECT_EQ(SetWindowRgn(other, region, TRUE), 0) << "one window's region is not another's";
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_FALSE(DeleteObject(region)) << "the region went with its window";
}

TEST_F(WindowMenuAndRegion, TheEndOfTheSessionTakesAWindowNobodyHandlesItFor) {
  HWND window = MakeWindow();
  // FALSE in wParam means the session is not ending after all, so the default handling leaves the
  // window alone.
  SendMessageW(window, WM_ENDSESSION, FALSE, 0);
  EXPECT_TRUE(IsWindow(window)) << "the session goes on";
  // Posted this time, so nothing happens until Drain dispatches it and DefWindowProcW destroys the
  // window.
  PostMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP);
  Drain();
  EXPECT_FALSE(IsWindow(window));
}

}  // namespace

}  // namespace window_menu_region_test
