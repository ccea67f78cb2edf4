// Balloon tool tips on dialog controls: a control is subclassed once with its text; hovering
// over it makes a tool tip that appears after "BalloonTime" ms (never while "BalloonEnable" is
// 0) and goes when the pointer leaves.
#pragma once

#include <string>

#include "platform/kernel/types.h"

namespace tovrane::shell {

// A control that already has a tool tip keeps its first text.
void AttachToolTip(HWND control, const std::u16string& text);

}  // namespace tovrane::shell
