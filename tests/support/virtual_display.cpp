// Xvfb started with posix_spawnp: it writes the display number it took to a pipe once it takes
// clients.
#include "support/virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

extern char** environ;

namespace test_support {
namespace {
constexpr int kStartSeconds = 30;

// The number line the server writes (digits then a line end); empty when none came in time.
std::string ReadDisplayNumber(const int from) {
  std::string number;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(kStartSeconds);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(give_up - std::chrono::steady_clock::now()).count();
    if (left <= 0) return {};
    pollfd ready{from, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(left));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return {};
    char c = 0;
    if (::read(from, &c, 1) != 1) return {};
    if (c == '\n') return number;
    if (c < '0' || c > '9') return {};
    number += c;
  }
}
}  // namespace

VirtualDisplay::VirtualDisplay(const std::string& screen) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The write end as descriptor 3 of the server, without close-on-exec.
  posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
  std::vector<std::string> arguments{"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const bool spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  if (spawned) {
    pid_ = pid;
    const std::string number = ReadDisplayNumber(ends[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ::close(ends[0]);
  if (!started()) End();
}

VirtualDisplay::~VirtualDisplay() { End(); }

void VirtualDisplay::End() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

}  // namespace test_support
