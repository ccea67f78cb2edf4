// The save and load code's calls into the story scene built on top of it, and the scene words
// that only saving and loading touch. The scene fills `save_hooks()` at start-up; an empty entry
// runs the fallback written beside it.
#pragma once

#include <array>
#include <cstdint>

namespace tovrane::script {

struct SaveHooks {
  // An automatic slot waits for the thumbnail of the next quiet moment. Empty: no thumbnail.
  void (*queue_pending_thumbnail)(int slot) = nullptr;
  // A manual or the interrupt slot gets the scene's snapshot as its thumbnail. Empty: none.
  void (*write_snapshot_thumbnail)(int slot) = nullptr;
  // The story reset of a full load. Empty: the engine shut down, the game data discarded, the
  // variables reset (first, keeping the game data) and the music stopped.
  void (*reset_story_state)() = nullptr;
  // The scene rebuilds itself up to the restored save point; false without a script stack.
  // Empty: false.
  bool (*replay_after_load)() = nullptr;
};

SaveHooks& save_hooks();

void queue_pending_thumbnail(int slot);
void write_snapshot_thumbnail(int slot);
void reset_story_state();
bool replay_after_load();

// The save point's hold word: while it is not 0 a save records the value 0. Nothing sets it yet.
std::int32_t& save_point_hold();

// Set by a load for the shell and the scene: the shell's three words (1 after a load) and the
// scene's one-shot keep-objects byte (the story reset keeps the loaded objects once).
struct LoadMarkers {
  std::array<std::int32_t, 3> shell_words{};
  std::uint8_t keep_objects = 0;
  std::int32_t scene_word = 0;
};
LoadMarkers& load_markers();

namespace test {
// Empties the hooks and puts the hold word and the load markers back.
void ResetSaveHooks();
}  // namespace test

}  // namespace tovrane::script
