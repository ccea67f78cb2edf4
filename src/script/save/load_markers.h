// The scene words that only saving and loading touch: the save point's hold word and the markers
// a load leaves for the shell and the scene.
#pragma once

#include <array>
#include <cstdint>

namespace tovrane::script {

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
// Puts the hold word and the load markers back.
void ResetLoadMarkers();
}  // namespace test

}  // namespace tovrane::script
