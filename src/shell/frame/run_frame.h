// One frame of the game: time, device check, advancing, the process step, drawing in a fixed
// order and the present. Main thread only.
#pragma once

namespace tovrane::shell {

// The private message that shows the screen-mode error dialog; lParam = the fallback mode.
inline constexpr unsigned int kScreenModeErrorMessage = 0x413;

// advance: true for frames of the main loop, false for redraw-only frames (painting, dialogs),
// which advance nothing in time.
void RunFrame(bool advance);
// RunFrame in 53-bit floating-point precision, and once more at once when the story engine
// asked for an extra frame.
void RunFrameWithPrecision(bool advance);

}  // namespace tovrane::shell
