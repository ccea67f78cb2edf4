// The choice menu's view of the silent run-ahead.
#include "script/scene/choice_replay.h"

#include "script/scene/scene_state.h"

namespace tovrane::script {

// Lets the choice menu follow the silent run-ahead: the mode flag and the recorded choices come
// from the scene state, while the skip flags and the read position live in this one shared object.
ChoiceRunAhead& choice_run_ahead() {
  static ChoiceRunAhead state;
  return state;
}

bool choice_replaying() { return scene_state().fast_forward; }

bool choice_skipping_ahead() { return choice_replaying() && choice_run_ahead().skip_ahead; }

void choice_stop_skip() { choice_run_ahead().skip_stop = true; }

std::optional<std::pair<std::int32_t, std::int32_t>> choice_next_recorded() {
  const auto& recorded = scene_state().link_choices;
  std::size_t& position = choice_run_ahead().position;
  const std::size_t at = position++;
  if (at < recorded.size()) return recorded[at];
  return std::nullopt;
}

}  // namespace tovrane::script
