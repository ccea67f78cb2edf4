// Frame timing.
#include "shell/frame/frame_time.h"

#include <algorithm>

#include "app/shell_state.h"
#include "shell/frame/frame_environment.h"

namespace tovrane::shell {

FrameTiming MeasureFrameTime(const bool advance) {
  ShellStateRecord& state = ShellState();
  const FrameEnvironment& env = GetFrameEnvironment();
  double now = env.now();
  // Whatever forced "no time" at the start still forces it after the sleep; a time skip does
  // not, so a skipped frame may carry the millisecond of its sleep.
  const bool untimed = state.last_frame_time == 0.0 || state.active == 0 || state.pause != 0;
  double elapsed = 0.0;
  if (state.time_skip > 0) {
    if (advance) --state.time_skip;
    state.last_frame_time = now;
  } else if (untimed) {
    state.last_frame_time = now;
  } else {
    elapsed = now - state.last_frame_time;
  }
  if (elapsed < kShortestFrame) {
    env.sleep(1);
    now = env.now();
    elapsed = untimed ? 0.0 : now - state.last_frame_time;
  }
  state.last_frame_time = now;
  if (elapsed > 0.0) elapsed = std::max(std::min(elapsed, kLongestFrame), kShortestFrame);
  return {now, elapsed};
}

double ProcessFrameTime(double elapsed, const bool advance) {
  ShellStateRecord& state = ShellState();
  if (advance && elapsed <= 0.0) elapsed = kNoTimeAdvance;
  if (state.dialog_box_mode != 0 || state.pause != 0 || !advance) elapsed = 0.0;
  if (state.single_step != 0) {
    elapsed = kSingleStep;
    state.pause = 1;
  }
  return elapsed;
}

}  // namespace tovrane::shell
