// A scene core's advance: the graveyard and timed list, time scaling for fast-forward, the
// step's state, and the passes over the input and advance lists (sub-stepped while a booster
// runs, then settled while a node asks for more).
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "app/pad_system_menu.h"
#include "app/process/process.h"
#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "core/input/held_keys.h"
#include "core/input/input_cursor.h"
#include "core/input/input_walk.h"
#include "core/scene/core.h"
#include "core/services/cursor_registry.h"
#include "core/services/script_queue.h"
#include "device/d3d/shell_globals.h"
#include "device/input/input_state.h"
#include "platform/windows/windows.h"

namespace tovrane::core {
namespace {

// Turns one process frame into one or more passes over the scene's input and advance lists.
// `advance` frees parked objects, has `build_step` scale the time and decide who gets focus and
// input, then hands that state to `run_passes`. All passes of a frame share and modify the same
// state object, which other code can reach through `current_state` until the passes end. The time
// rate, input lock and input serial live in a record common to all cores, so one scene's step
// affects the next scene's.
constexpr double kSubStep = 1.0 / 59.0;
constexpr double kSmallestTime = DBL_MIN;  // 2.2250738585072014e-308 s

std::int32_t InputSnapshot() {
  const DIApplication* const input = DIApplication::Instance();
  return input ? input->poll_count : 0;
}

}  // namespace

void core_t::advance(CProcess* const process, const bool frozen, const double frame_time) {
  const std::shared_ptr<core_t> keep_alive = shared_from_this();  // a node may end the scene
  current_process_ = process;
  if (started_) release_graveyard();
  else started_ = true;
  run_timed_list(frame_time);

  advancer::state_t state = build_step(process, frozen, frame_time);
  state_maker_t& shared = *shared_state_;
  shared.inactive_once = false;
  // Must follow `build_step`, which compares the old serial with the current poll count: if the
  // last step saw poll 7 and the count is still 7, this step takes no input.
  shared.input_serial = InputSnapshot();
  // The lock runs on scaled time: at five times speed, a 0.02 s frame takes 0.1 s off it.
  // `build_step` has already read it, so the step that uses it up still takes no input.
  if (shared.input_lock > 0.0) shared.input_lock -= state.frame_time;
  shared.current_state = &state;
  boosted_ = state.boosted;

  // A queued script that starts now takes the focus from this step.
  if (script_queue_ && state.focused && script_queue_->per_pass(state)) {
    state.focused = false;
    state.accepts_input = false;
  }
  if (!shared.modal_lock.expired()) {
    state.running = state.focused = state.frozen = state.accepts_input = false;
  }
  run_passes(state);
  shared.current_state = nullptr;
}

void core_t::run_timed_list(const double frame_time) {
  std::vector<timed_t> expired;
  for (std::size_t index = 0; index < timed_.size();) {
    timed_t& entry = timed_[index];
    if (std::isnan(entry.remaining)) {
      expired.push_back(std::move(entry));  // released after the walk: a release may add entries
      timed_.erase(timed_.begin() + static_cast<std::ptrdiff_t>(index));
      continue;
    }
    entry.remaining -= frame_time;
    // NaN marks the entry for release at the next advance. With 0.02 s frames, 0.03 s becomes
    // 0.01, then NaN, and the third advance lets the object go.
    if (entry.remaining <= 0.0) entry.remaining = NAN;
    ++index;
  }
}

advancer::state_t core_t::build_step(CProcess* const process, const bool frozen, double frame_time) {
  state_maker_t& shared = *shared_state_;
  const bool on_top = process != nullptr && GetTopProcess() == process;
  bool boosted = false;
  // A step without time leaves the flag set, so the skip is spent on the first step that has time
  // to drop.
  if (shared.skip_once && frame_time > 0.0) {
    shared.skip_once = false;
    frame_time = 0.0;
  } else {
    const bool key_held = input_info::hold_key_down();
    if ((key_held || shared.rate != 1.0) && on_top) {
      if (key_held) {
        const double rate = fast_forward_rate();
        if (rate > 1.0 && !is_waiting()) {
          frame_time *= rate;
          boosted = true;
        }
      }
      // Both factors multiply: 0.01 s at a fast-forward rate of 5 and a shared rate of 2 becomes
      // 0.1 s.
      if (shared.rate != 1.0) frame_time *= shared.rate;
    }
  }
  if (boosted != shared.boosted) {
    shared.boosted = boosted;
    boost_changed(boosted);
  }

  const bool window_active = GetActiveWindow() == ShellGlobals().MainWindow;
  advancer::state_t state;
  state.frame_time = frame_time;
  state.active = window_active && !shared.inactive_once;
  state.on_top = on_top;
  // A null process counts as alive here, but it is never on top and so never gets focus or input.
  state.running = !(process && !process->alive) && !(!window_active && Settings().PauseInactive != 0) && ShellState().pause == 0;
  state.frozen = frozen;
  state.delta = state.running && !frozen ? frame_time : 0.0;
  state.focused = state.running && !frozen && on_top;
  state.boosted = boosted;
  state.inputs = input_list_.get();
  state.cursor = input_cursor_.get();
  const bool locked = shared.input_lock > 0.0 || shared.input_serial == InputSnapshot();
  state.accepts_input = state.focused && state.active && !frozen && !locked;
  return state;
}

bool core_t::run_pass(advancer::state_t& state) {
  // Cleared before the walks, so a request made during this pass survives for `run_passes` to see.
  rerun_requested_ = false;
  input_cursor_->refresh();
  const std::shared_ptr<inputter::container_t> inputs = input_list_;  // kept while walked
  inputter::walk_inputs(*inputs, state);
  const std::shared_ptr<advancer::container_t> advances = advance_list_;
  advances->advance(state);
  resolve_cursor_requests(state);
  return script_queue_ && script_queue_->per_pass(state);
}

void core_t::prepare_extra_pass() {
  if (DIApplication* const input = DIApplication::Instance()) input->running_time += kSmallestTime;
  PollPadSystemMenu();
}

void core_t::run_passes(advancer::state_t& state) {
  const bool sub_stepped = state.focused && state.delta > 0.0 && !booster_.expired();
  if (sub_stepped) {
    const int minimum = no_vertical_sync_ ? 1 : 2;
    // A frame of 0.05 s gives 2.95, so three passes of about 0.0167 s; 0.01 s gives one, raised to
    // two unless `no_vertical_sync_` is set.
    const int passes = std::max(static_cast<int>(std::ceil(state.frame_time / kSubStep)), minimum);
    state.frame_time /= passes;
    state.delta /= passes;
    for (int pass = 0; pass < passes; ++pass) {
      if (pass > 0) prepare_extra_pass();
      if (run_pass(state)) return;
    }
  } else {
    if (run_pass(state)) return;
    // Set after the pass because `run_pass` clears it; a booster that was not sub-stepped thus
    // gets one settling pass.
    if (!booster_.expired()) rerun_requested_ = true;
  }
  // Ends once a pass leaves no new request or a script starts. After sub-steps, only a request
  // from the last one counts, since each pass clears the earlier ones.
  while (rerun_requested_) {
    // A settling pass: the smallest time, and none for a scene that does not run.
    state.frame_time = kSmallestTime;
    state.delta = state.running && !state.frozen ? kSmallestTime : 0.0;
    prepare_extra_pass();
    if (run_pass(state)) return;
  }
  if (sub_stepped) {
    if (DIApplication* const input = DIApplication::Instance()) input->running_time += kSmallestTime;
    PollPadSystemMenu();
    input_cursor_->refresh();
    inputter::walk_inputs(*input_list_, state);
    // The result is ignored because no pass follows in this frame.
    if (script_queue_) script_queue_->per_pass(state);
  }
}

}  // namespace tovrane::core
