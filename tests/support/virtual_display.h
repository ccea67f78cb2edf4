// A virtual X server (Xvfb) of a test's own, on a display the server chose free itself
// (-displayfd): suites that run at the same time on one machine never meet on a display. The
// test may end it under a program that runs on it.
#pragma once

#include <sys/types.h>

#include <string>

namespace test_support {

class VirtualDisplay {
 public:
  // Starts the server with one screen of this size and depth; waits until it takes clients.
  explicit VirtualDisplay(const std::string& screen = "1280x1024x24");
  ~VirtualDisplay();  // ends the server when it still runs
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool started() const { return !name_.empty(); }
  // ":N", for DISPLAY.
  const std::string& name() const { return name_; }
  // "DISPLAY=:N", for a child's environment.
  std::string Variable() const { return "DISPLAY=" + name_; }
  // Ends the server (SIGTERM) and waits until it has gone.
  void End();

 private:
  pid_t pid_ = -1;
  std::string name_;
};

}  // namespace test_support
