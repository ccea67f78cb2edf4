// SIGTERM while a box waits in a process of its own (as SDL's message box does): the signal ends
// that process, whether it came before the box's process recorded itself or after, so that the
// call returns; the close request then still stands for the program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/windows/close_requests.h"
#include "platform/windows/window_internal.h"

namespace {

// A box nobody answers, in a forked process: how that process ended (its signal, or 100 + its
// exit status). `signal_first` raises the close request before forking.
int BoxNobodyAnswers(bool signal_first, std::atomic<pid_t>& shown) {
  if (signal_first) ::kill(::getpid(), SIGTERM);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::pause();
    ::_exit(0);
  }
  shown.store(pid);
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
          while (shown.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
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
