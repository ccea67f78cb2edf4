// The display going away under the program. When the X connection dies (the X server ended,
// the session closed), no further call on it can succeed, and tearing SDL's windows down would
// wait for replies that never come. The layer then marks the display lost, runs the program's
// own handler (which saves what a close would save) and ends the process at once, with no
// display teardown at all.
#pragma once

namespace platform {

// The exit status of a process whose display was lost.
inline constexpr int kDisplayLostExitStatus = 1;

// The program's last words when its display is lost: they run on the thread whose X call
// failed, while that call is still under way, so they may write files (settings, the log) but
// must not touch a window's screen or wait for another thread. Null: none.
void SetDisplayLostHandler(void (*handler)());
// Whether the display has been lost (the process is then ending).
bool DisplayLost();

}  // namespace platform
