// A test recorder of the sounds asked for: while one lives, every `sound::play` and
// `sound::play_voice` call is written down with the levels of the two channels at that moment,
// and the sounds play as they would without it; `PlaySoundEffect`'s names are written down
// instead of played. Nothing is recorded in the game.
#pragma once

#include <string>
#include <vector>

#include "core/sound/voice_table.h"

namespace tovrane::core::test {

struct sound_play_t {
  std::u16string name;                  // the effect's name; empty for voice requests
  std::vector<sound::voice_t> voices;   // the voice requests; empty for a named sound
  float volume = 0.0f;
  int sound_level = 0;  // the scaled effect channel
  int voice_level = 0;  // the scaled voice channel
};

class RecordSoundPlays {
 public:
  RecordSoundPlays();
  ~RecordSoundPlays();
  RecordSoundPlays(const RecordSoundPlays&) = delete;
  RecordSoundPlays& operator=(const RecordSoundPlays&) = delete;

  // The recorder alive, or null.
  static RecordSoundPlays* current();

  std::vector<sound_play_t> plays;
  std::vector<std::u16string> effects;  // `PlaySoundEffect`'s names
};

}  // namespace tovrane::core::test
