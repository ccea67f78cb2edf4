// The end of a process whose display is gone: the X side (x11_input.cpp) calls it from Xlib's
// fatal-error handler, which must not return (Xlib would then end the process with exit(), whose
// handlers, SDL video's end among them, would wait on the dead connection). A child process that
// inherited the handler (SDL's message box runs in one) only ends, and so does a process whose
// exit has begun.
#include "platform/windows/display_loss.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "platform/windows/window_internal.h"
#include "platform/windows/x11_input.h"

namespace platform::win {
namespace {
std::atomic<bool> display_lost{false};
std::atomic<void (*)()> lost_handler{nullptr};
std::atomic<pid_t> watching_process{0};
std::atomic<bool> closing{false};
std::atomic<bool> exiting{false};
std::atomic<int> exit_status{0};
}  // namespace

void watch_display_loss() {
  watching_process.store(::getpid());
  // A write to a dead server must come back as an error (which ends the program here), not as
  // SIGPIPE, which would end it without a word. Started programs get the default back.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  x11_watch_connections();
}

void end_for_lost_display() {
  const bool first = !display_lost.exchange(true);
  if (exiting.load()) ::_exit(exit_status.load());
  if (first && watching_process.load() == ::getpid()) {
    std::fputs("Video: the display is gone; the program ends.\n", stderr);
    if (void (*const handler)() = lost_handler.load()) handler();
  }
  std::fflush(nullptr);
  ::_exit(closing.load() ? 0 : kDisplayLostExitStatus);
}
}  // namespace platform::win

namespace platform {
void SetDisplayLostHandler(void (*const handler)()) { win::lost_handler.store(handler); }
bool DisplayLost() { return win::display_lost.load(); }
void NoteClosing() { win::closing.store(true); }
void NoteExiting(const int status) {
  if (win::exiting.load()) return;  // the first status stands
  win::exit_status.store(status);
  win::exiting.store(true);
}
}  // namespace platform
