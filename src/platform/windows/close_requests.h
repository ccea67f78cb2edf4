// Close requests from outside the program: SIGTERM and SIGINT (Ctrl-C) reach the foremost
// top-level window of the thread that receives them: the open modal dialog gets WM_CLOSE when
// there is one; else the main window gets WM_ENDSESSION (wParam TRUE): the session ends, and
// the program goes without asking (the close button's question would wait for nobody). With or
// without a display. The signal handler only sets a flag; that thread's message pump
// (GetMessage, PeekMessage) posts the message.
#pragma once

namespace platform {
// The calling thread receives the close requests from now on (the game's main thread).
void ReceiveCloseRequests();
}  // namespace platform

namespace platform::test {
// Acts as a signal would.
void RequestClose();
}  // namespace platform::test
