// The shipped dungeon visit in the whole program, for the benchmarks that time it: the shell set
// up as the program tests set it up (a private home, the headless screen, the Direct3D object,
// the sounds on the dummy driver), the program run on the built data from the visit script's
// "dungeon" with the new game's floor seed (tests/shell/dungeon_visit.h).
#pragma once

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "shell/dungeon_visit.h"
#include "shell/shell_fixture.h"

namespace dungeon_bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(const Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// The processor time this thread has used, in seconds: on a loaded machine a steadier measure of
// the work than the time that passed.
inline double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The shell of one run of the program, put back as it was when it goes.
class ProgramShell : public shell_test::ShellTest {
 public:
  ProgramShell() {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    SetUp();
  }
  ~ProgramShell() override { TearDown(); }
  ProgramShell(const ProgramShell&) = delete;
  ProgramShell& operator=(const ProgramShell&) = delete;

 private:
  void TestBody() override {}
};

}  // namespace dungeon_bench
