// The screen as the toolkit sees it: the device layer's 2D scale and the back buffer's size, with
// the logical screen's values before there is a device; and the one rule for a point in a
// rectangle on it.
#pragma once

#include "platform/windows/windows.h"

namespace menu2 {

// The 2D scale (back buffer over the logical 1280 x 720), or 1 before there is one.
double ScreenScale();
// The screen's width (axis 0) or height (axis 1) in pixels: the back buffer's, or the logical
// screen's before there is a device.
LONG ScreenSize(int axis);

// Whether (x, y) lies in r: left and top inclusive, right and bottom exclusive (RECT, rect_f and
// the widgets' rectangles alike; a NaN edge contains nothing).
template <class Rect, class T>
bool RectContains(const Rect& r, const T x, const T y) {
  return x >= r.left && y >= r.top && x < r.right && y < r.bottom;
}

}  // namespace menu2
