// Playing sounds by name: effects and voices through the buffer cache, and voice lines chosen
// from the voice table, shuffled and tried in speaker-priority order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/sound/sound_buffer.h"
#include "core/sound/voice_table.h"

namespace tovrane::sound {

// Plays an effect, or a voice when the name starts with "*", at the effect channel's level.
// Returns the buffer played, null when nothing played.
std::shared_ptr<buffer_t> play(const std::u16string& name, float volume, float pan,
                               std::vector<DSSound*>* instances = nullptr);

struct voice_played_t {
  std::shared_ptr<buffer_t> buffer;  // null when nothing played
  std::uint32_t id = 0, variant = 0, speaker = 0;
};

// Plays one of the requested voice lines: a single request directly, several in a random
// order sorted by their speakers' priorities until one plays.
voice_played_t play_voice(const std::vector<voice_t>& requests, float volume, float pan);

}  // namespace tovrane::sound

namespace tovrane::core::test {
// Seeds the voice shuffle generator. Tests only.
void SeedVoiceShuffle(std::uint32_t seed);
}  // namespace tovrane::core::test
