/*
 * Sends mouse events to a window's screen and puts its open popups into one picture, both in
 * coordinates counted from the top of the menu bar, or of the client area without one. One helper
 * finds that origin, and the push, hit-test and picture functions all take or compare screen
 * points. Popups are separate windows, so their pixels are read one window at a time and copied
 * over the owner's.
 */
#include "support/menu_screen.h"

#include <algorithm>

#include "platform/input/keyboard.h"
#include "platform/windows/window_present.h"

namespace test_support {
namespace {
// The screen point where the window's screen begins: the menu bar's top-left corner, else the
// client area's.
POINT ScreenOrigin(HWND window) {
  RECT bar{};
  // The client area starts below the bar, so only the height comes from the bar's first item,
  // while the left edge stays the client area's.
  if (const HMENU menu = GetMenu(window); menu && GetMenuItemRect(window, menu, 0, &bar)) {
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    return POINT{origin.x, bar.top};
  }
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  return origin;
}
}  // namespace

POINT CentreOf(const RECT& rect) { return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

void PushMoveTo(HWND window, POINT screen) {
  const POINT origin = ScreenOrigin(window);
  platform::test::PushMouseMotion(window, screen.x - origin.x, screen.y - origin.y, 0, 0);
}

void PushClickAt(HWND window, POINT screen) {
  const POINT origin = ScreenOrigin(window);
  const int x = screen.x - origin.x, y = screen.y - origin.y;
  platform::test::PushMouseMotion(window, x, y, 0, 0);
  platform::test::PushMouseButton(window, 1, true, x, y);
  platform::test::PushMouseButton(window, 1, false, x, y);
}

HWND MenuWindowAt(POINT screen) {
  for (const HWND window : platform::test::OpenMenuWindows()) {
    RECT rect{};
    GetWindowRect(window, &rect);
    // The right and bottom edges lie outside: a rect from 10 to 20 holds 19 but not 20.
    if (screen.x >= rect.left && screen.x < rect.right && screen.y >= rect.top && screen.y < rect.bottom)
      return window;
  }
  return nullptr;
}

bool PictureOfMenus(HWND owner, Picture& picture) {
  if (!platform::test::ReadWindowScreen(owner, picture.pixels, picture.width, picture.height)) return false;
  const POINT origin = ScreenOrigin(owner);
  // Stays 0 without a menu bar; if no popup is open either, the picture is not cut.
  int bottom = 0;
  RECT bar{};
  if (GetMenuItemRect(owner, GetMenu(owner), 0, &bar)) bottom = bar.bottom - origin.y;
  for (const HWND window : platform::test::OpenMenuWindows()) {
    Picture popup;
    if (!platform::test::ReadWindowFrame(window, popup.pixels, popup.width, popup.height)) return false;
    RECT rect{};
    GetWindowRect(window, &rect);
    const int left = rect.left - origin.x, top = rect.top - origin.y;
    for (int y = 0; y < popup.height; ++y)
      for (int x = 0; x < popup.width; ++x) {
        const int tx = left + x, ty = top + y;
        // Popup pixels beyond the owner's screen are dropped, since the picture never grows.
        if (tx >= 0 && ty >= 0 && tx < picture.width && ty < picture.height)
          picture.pixels[static_cast<std::size_t>(ty) * picture.width + tx] =
              popup.pixels[static_cast<std::size_t>(y) * popup.width + x];
      }
    bottom = std::max(bottom, top + popup.height);
  }
  // Rows are stored from the top down, so shrinking the vector removes just the rows below the
  // cut.
  if (bottom > 0 && bottom < picture.height) {
    picture.height = bottom;
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * bottom);
  }
  return true;
}

}  // namespace test_support
