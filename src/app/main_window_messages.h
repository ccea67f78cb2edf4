// The main window's private messages that the libraries below the shell post or send to it.
#pragma once

#include "platform/kernel/types.h"

namespace tovrane {

// The program ends: the window closes for good, without a question.
inline constexpr UINT kQuitMessage = 0x40A;
// The main thread waits wParam milliseconds (lParam non-zero: only while the window is in front).
inline constexpr UINT kWaitMessage = 0x40C;

}  // namespace tovrane
