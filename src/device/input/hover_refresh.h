// Asks the window to work out hovering again, as if the mouse had moved where it is.
#pragma once

#include "platform/kernel/types.h"

namespace tovrane {

// Posts WM_MOUSEMOVE to the window at the cursor's client position with the mouse-key mask
// (GetMouseKeyFlags); nothing is posted when the cursor position cannot be read.
void post_hover_refresh(HWND window);

}  // namespace tovrane
