// Drawn menus in tests with a display: mouse clicks at screen points of a window's screen (its
// menu bar strip included) and the picture of a window's screen with its open popup menus.
#pragma once

#include "platform/windows/windows.h"
#include "support/golden_picture.h"

namespace test_support {

POINT CentreOf(const RECT& rect);
// A mouse move, press and release of the left button at a screen point, as SDL events of the
// window's screen.
void PushMoveTo(HWND window, POINT screen);
void PushClickAt(HWND window, POINT screen);
// The open popup menu window holding a screen point, else null.
HWND MenuWindowAt(POINT screen);
// The screen of `owner` (menu bar and client area) with its open popup menus drawn where they
// lie, cut below the lowest of them.
bool PictureOfMenus(HWND owner, Picture& picture);

}  // namespace test_support
