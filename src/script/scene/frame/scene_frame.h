// The story scene's frame: the script process's advance, with its inputs (pad keys, skip, cancel,
// advance, hide), its waits and the gate before the one script step of a frame; the auto and
// skip toggles. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel/types.h"
#include "script/state/message_typing.h"

namespace tovrane::script {

class CScriptProcess;

// While above 0 the scene takes no script step (a camp over the scene raises it around the
// scene's advance); animations, layers, voices and the frame's inputs go on. Process-wide.
extern std::int32_t script_step_hold;

// One frame of the scene; always answers 1.
int scene_frame_advance(CScriptProcess& process, double dt);
// `_skip`: the scene passes over `seconds` at once: the effects, the process below the script,
// the models' reactions and every scene object advance by it. While a loaded game is replayed
// the seconds only add to the replay's skipped time. NaN and negative spans count as 0, longer
// ones than an hour as an hour.
void skip_scene_time(double seconds);

// `_strict_wait`: the script waits until the clock (of GetHighResolutionTime, the scripts' GetTimer)
// reaches `clock`: none without the window effects or while a loaded game is replayed, a moment
// from now in skip mode. The wait mode is 0 unless `strict`; then -1 without a wait (system flag
// 22 reads true) and 1 with one. The windows close and the page wait's cursor goes, as `_wait`
// does.
void strict_wait_command(double clock, bool strict);

// Values of the frame kept between frames and private to it.
struct SceneFrameState {
  bool input_latch = false;  // while set the message system gets no input
  std::uint16_t pad_key_last = 0;
  double pad_key_timer = 0.0;
  bool pad_key_first = true;
  bool stick_down_armed = false;
};
SceneFrameState& scene_frame_state();

namespace test {
// Puts the frame's private values back and empties its doubles.
void ResetSceneFrame();
// Test doubles of the frame's surroundings; empty entries mean the real ones.
struct SceneFrameDoubles {
  // The backlog's input step; answers the frame time for the rest of the frame.
  double (*backlog_update)(POINT cursor, double dt) = nullptr;
  double (*clock)() = nullptr;  // the strict wait's clock (else the high-resolution clock)
};
SceneFrameDoubles& scene_frame_doubles();
}  // namespace test

}  // namespace tovrane::script
