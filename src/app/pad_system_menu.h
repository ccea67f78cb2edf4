// The pad's system-menu button, polled by the frame loop and the scene core.
#pragma once

#include "platform/kernel/types.h"

namespace tovrane {

// The main window's command that opens the system menu.
inline constexpr WORD CommandOpenSystemMenu = 41020;

// Polls the pads (all devices) and, when pad button 9 went down since the previous poll,
// posts WM_COMMAND CommandOpenSystemMenu to the main window. Nothing without an input object.
void PollPadSystemMenu();

}  // namespace tovrane
