// A program started as a child process with an environment of the test's choosing, for tests
// that run the game program itself.
#pragma once

#include <string>
#include <vector>

namespace test_support {

class ChildProcess {
 public:
  // Starts the program with exactly these "NAME=value" entries as its environment.
  ChildProcess(const std::string& program, const std::vector<std::string>& environment);
  // The same with arguments after the program's name.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment);
  ~ChildProcess();  // kills a child that still runs
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  void Terminate();  // SIGTERM
  void Kill();       // SIGKILL
  // Waits up to `seconds` for the end; the exit code, 128 + signal when a signal ended it,
  // -1 when it did not end in time.
  int Wait(double seconds);
  // Whether the child has ended (it is not reaped: Wait still answers how).
  bool Ended() const;
  // A descriptor that becomes readable when the child ends (-1 without one), for waits on
  // something else that must also end then.
  int end_descriptor() const { return end_; }

 private:
  int pid_ = -1;
  int end_ = -1;  // a process descriptor of the child
  int status_ = -1;
};

// The parent's value of an environment variable as "NAME=value" (empty when unset).
std::string InheritedVariable(const char* name);

}  // namespace test_support
