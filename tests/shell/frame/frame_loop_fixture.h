// A frame loop on the software device: a shown main window, a 320 x 180 windowed device, a
// hand-driven clock, neighbours answered by the test, recording processes and the shell's
// calls recorded. Everything is put back at the end.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/process/process.h"
#include "platform/kernel/types.h"

namespace frame_test {

// What happened during frames, in order: "advance Script" with its seconds, "draw Script".
struct Event {
  std::string what;
  double seconds;
};

class TestProcess : public tovrane::CProcess {
 public:
  explicit TestProcess(const char* name, int advance_result = 1) : CProcess(name), result_(advance_result) {}
  int advance(double seconds) override;
  int draw() override;
  // Runs inside advance (after it is recorded); may destroy this process.
  std::function<void(TestProcess*)> on_advance;

 private:
  int result_;
};

// The fakes' state, read and set by tests.
struct Fakes {
  double now = 0.0;
  double sleep_advances = 0.0;  // seconds each sleep moves the clock
  int sleeps = 0;
  bool script_running = true;
  bool disguise = false;
  bool menu_open = false;
  std::vector<int> screen_modes;   // SetScreenMode calls
  std::vector<int> cursor_shapes;  // SetCursorShape calls
  std::vector<Event> events;
};
Fakes& TheFakes();

class FrameLoop : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs one frame with the clock at `seconds`.
  void FrameAt(double seconds, bool advance = true);
  // The seconds of every "advance <name>" event, in order.
  std::vector<double> AdvancesOf(const std::string& name) const;
  // The main window's private messages of that number, taken out of the queue (their lParams).
  std::vector<LPARAM> TakePosted(UINT message);
  HWND window_ = nullptr;
};

}  // namespace frame_test
