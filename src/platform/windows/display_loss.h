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

// The program was asked to close (a close signal, a close it goes through without asking): a
// display lost from here on still gets the program's last words, and the process ends with status
// 0, as the close would have. Safe in a signal handler.
void NoteClosing();
// The program has begun to exit (its main returned `status`, or the exit handlers run): what they
// tear down is no longer there to write through, so a display lost from here on ends the process
// at once with that status, without any last words.
void NoteExiting(int status);

}  // namespace platform
