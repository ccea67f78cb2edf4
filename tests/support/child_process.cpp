// Child processes for the program tests, started with posix_spawn, waited for through a process
// descriptor and reaped with waitpid.
#include "support/child_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>

namespace test_support {

// Spawns a program and follows it by three values: its process id, a descriptor that signals its
// end, and its exit status once reaped. Ended only peeks, while Wait reaps the child and keeps the
// code for later calls. A negative status_ thus means not yet reaped, and the destructor relies on
// it to decide whether to kill.
ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& environment)
    : ChildProcess(program, {}, environment) {}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment) {
  // The arrays borrow the strings' storage, so the strings must outlive the spawn call. The
  // program's path serves as argument zero.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  // Empty entries are dropped, so the result of InheritedVariable can be passed on even for an
  // unset variable.
  for (const std::string& entry : environment)
    if (!entry.empty()) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) == 0) {
    pid_ = pid;
    // If this fails, end_ is -1 and Wait returns -1 at once.
    end_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  }
}

ChildProcess::~ChildProcess() {
  // Once reaped, the process id may belong to another process, so only an unreaped child is
  // killed. The waitpid leaves no zombie behind.
  if (pid_ > 0 && status_ < 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (end_ >= 0) close(end_);
}

bool ChildProcess::Ended() const {
  if (pid_ <= 0 || status_ >= 0) return true;
  siginfo_t info{};
  // With WNOHANG, waitid also returns 0 when nothing has ended; si_pid then stays 0, so it is
  // compared too.
  return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
}

void ChildProcess::Terminate() {
  if (pid_ > 0) kill(pid_, SIGTERM);
}

void ChildProcess::Kill() {
  if (pid_ > 0) kill(pid_, SIGKILL);
}

int ChildProcess::Wait(double seconds) {
  if (pid_ <= 0) return -1;
  if (status_ >= 0) return status_;
  // The process descriptor becomes readable when the child ends: poll it with the deadline.
  if (end_ < 0) return -1;
  pollfd ended{end_, POLLIN, 0};
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int ready = 0;
  do {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    // An interrupted poll retries with only the time left. The floor of 0 matters because poll
    // takes a negative timeout as endless.
    ready = poll(&ended, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return -1;
  int status = 0;
  // An exit with 3 gives 3; an end by SIGKILL (9) gives 137.
  if (waitpid(pid_, &status, 0) == pid_) status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return status_;
}

std::string InheritedVariable(const char* name) {
  const char* value = std::getenv(name);
  // A variable set to nothing still gives "NAME=", unlike an unset one.
  return value ? std::string(name) + "=" + value : std::string();
}

}  // namespace test_support
