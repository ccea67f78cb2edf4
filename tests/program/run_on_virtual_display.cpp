// Runs a command on a virtual X server of its own, which chose a free display itself: what the
// display tests run under, so that suites running at once on one machine never share a display.
// SIGTERM and SIGINT go on to the command; the server ends with it.
// Usage: run_on_virtual_display command [argument...]; its exit status is the command's
// (128 + the signal when a signal ended it).
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "support/virtual_display.h"

extern char** environ;

namespace {
std::atomic<int> received{0};
extern "C" void OnStopSignal(int signal) { received.store(signal); }
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: run_on_virtual_display command [argument...]\n", stderr);
    return 2;
  }
  test_support::VirtualDisplay display;
  if (!display.started()) {
    std::fputs("run_on_virtual_display: Xvfb did not start\n", stderr);
    return 2;
  }
  ::setenv("DISPLAY", display.name().c_str(), 1);
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[1], nullptr, nullptr, argv + 1, environ) != 0) {
    std::perror(argv[1]);
    return 2;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR)
    if (const int signal = received.exchange(0)) ::kill(pid, signal);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
