// Close requests from outside the program: SIGTERM and SIGINT (Ctrl-C) become WM_CLOSE for the
// foremost top-level window of the thread that receives them: the open modal dialog when there
// is one, else the main window, with or without a display. The signal handler only sets a
// flag; that thread's message pump (GetMessage, PeekMessage) posts the WM_CLOSE.
#pragma once

namespace platform {
// The calling thread receives the close requests from now on (the game's main thread).
void ReceiveCloseRequests();
}  // namespace platform

namespace platform::test {
// Acts as a signal would.
void RequestClose();
}  // namespace platform::test
