// SIGTERM while a box waits in a process of its own (as SDL's message box does): the signal ends
// that process, whether it came before the box's process recorded itself or after, so that the
// call returns; the close request then still stands for the program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/windows/close_requests.h"
#include "platform/windows/window_internal.h"

namespace {

// A box nobody answers, in a forked process: how that process ended (its signal, or 100 + its
// exit status). `signal_first` raises the close request before forking. `shown` takes the box
// process's pid once that process runs (it has recorded itself by then: the fork handlers run
// before fork returns in the child), and is notified.
int BoxNobodyAnswers(bool signal_first, std::atomic<pid_t>& shown) {
  if (signal_first) ::kill(::getpid(), SIGTERM);
  int running[2];
  if (::pipe(running) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(running[0]);
    const char ready = 1;
    if (::write(running[1], &ready, 1) != 1) ::_exit(2);
    ::pause();
    ::_exit(0);
  }
  ::close(running[1]);
  char ready = 0;
  while (::read(running[0], &ready, 1) < 0 && errno == EINTR) {
  }
  ::close(running[0]);
  shown.store(pid);
  shown.notify_all();
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFSIGNALED(status) ? WTERMSIG(status) : 100 + WEXITSTATUS(status);
}

class CloseRequestDuringABox : public ::testing::TestWithParam<bool> {};

TEST_P(CloseRequestDuringABox, EndsTheBoxProcessAndStands) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const bool signal_first = GetParam();
  EXPECT_EXIT(
      {
        platform::ReceiveCloseRequests();
        std::atomic<pid_t> shown{0};
        std::thread signaller([&] {
          if (signal_first) return;
          shown.wait(0);  // the box process runs and has recorded itself
          ::kill(::getpid(), SIGTERM);
        });
        const int ended = platform::win::run_box_ending_on_close([&] { return BoxNobodyAnswers(signal_first, shown); });
        signaller.join();
        const bool sound = ended == (signal_first ? 101 : SIGKILL) && platform::win::close_request_pending();
        std::exit(sound ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, CloseRequestDuringABox, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("BeforeTheBoxStarts") : std::string("WhileTheBoxWaits");
                         });

}  // namespace
