// The save code's calls into the story scene, with their fallbacks.
#include "script/save/save_hooks.h"

#include "data/state/reset/game_data_reset.h"
#include "device/sound/music_player.h"
#include "script/engine/script_engine.h"
#include "script/variables/script_variables.h"

namespace tovrane::script {

// Passes calls from the save code to functions the scene has entered in one shared hook table, and
// holds the hold word and load markers that both sides use. Each call looks its entry up anew, so
// hooks may be filled or emptied at any time between calls.
SaveHooks& save_hooks() {
  static SaveHooks hooks;
  return hooks;
}

void queue_pending_thumbnail(const int slot) {
  if (const auto hook = save_hooks().queue_pending_thumbnail) hook(slot);
}

void write_snapshot_thumbnail(const int slot) {
  if (const auto hook = save_hooks().write_snapshot_thumbnail) hook(slot);
}

void reset_story_state() {
  // A hook replaces the whole fallback below; the two are never combined.
  if (const auto hook = save_hooks().reset_story_state) return hook();
  ShutdownScriptEngine();
  data::discard_game_data();
  init_script_vars(true, true);
  MusicStop();
}

bool replay_after_load() {
  const auto hook = save_hooks().replay_after_load;
  return hook ? hook() : false;
}

std::int32_t& save_point_hold() {
  static std::int32_t hold = 0;
  return hold;
}

LoadMarkers& load_markers() {
  static LoadMarkers markers;
  return markers;
}

namespace test {
void ResetSaveHooks() {
  save_hooks() = SaveHooks{};
  save_point_hold() = 0;
  load_markers() = LoadMarkers{};
}
}  // namespace test

}  // namespace tovrane::script
