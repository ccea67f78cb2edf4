// The choice menu's view of the silent run-ahead (the scene state's switches).
#include "script/scene/choice/choice_replay.h"

#include "script/state/scene_state.h"

namespace tovrane::script {

bool choice_replaying() { return scene_state().fast_forward; }

bool choice_skipping_ahead() { return choice_replaying() && scene_state().skip_ahead; }

void choice_stop_skip() { scene_state().skip_stop = true; }

std::optional<std::pair<std::int32_t, std::int32_t>> choice_next_recorded() {
  StorySceneState& s = scene_state();
  const std::size_t at = s.link_choice_position++;
  if (at < s.link_choices.size()) return s.link_choices[at];
  return std::nullopt;
}

}  // namespace tovrane::script
