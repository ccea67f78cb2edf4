// The story's sound effects: played by file with an optional name, looping ones kept on the
// looping list (which the story reset and the end of a run-ahead walk), stopped by name or all
// at once, and faded by name.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "device/sound/direct_sound.h"

namespace tovrane::script {

// One looping sound: its volume percent, the looping byte (always 1), its names and the sound,
// which the node owns.
struct LoopingSound {
  std::int32_t volume = 0;
  std::uint8_t looping = 1;
  std::u16string name;
  std::u16string file;
  DSSound* sound = nullptr;
};

// Plays sound file `file` at `volume` percent. `loop`: 1 loops, 0 plays once, negative loops
// when a name is given. A named sound that plays already is stopped first.
void play_sound(const std::u16string& file, const std::u16string& name, std::int32_t volume, std::int32_t loop);
// An empty name stops every looping sound; a name stops that sound and answers how many
// looping nodes referred to it.
int stop_sound(const std::u16string& name);
// Stops and destroys every looping sound and empties the list.
void stop_all_looping_sounds();
// Fades the playing sound of that name to `volume` percent over `seconds` in 100 steps.
void fade_sound(const std::u16string& name, std::int32_t volume, double seconds);

const std::list<LoopingSound>& looping_sounds();

}  // namespace tovrane::script
