// The sound player's decoded sounds: one PCM buffer per name, decoded once and kept in a
// name-keyed cache (under its own lock, at most 128 entries, least recently used out first),
// from which every play makes short-lived DirectSound instances.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/types.h"
#include "platform/sound/wave_format.h"

namespace tovrane {
class DSSound;
}

namespace tovrane::sound {

inline constexpr std::int32_t kEffectKind = 1;
inline constexpr std::int32_t kVoiceKind = 2;

struct buffer_t {
  buffer_t() = default;
  ~buffer_t();
  buffer_t(const buffer_t&) = delete;
  buffer_t& operator=(const buffer_t&) = delete;

  // Plays the buffer at `channel_volume` (0 to 10000) scaled by `volume` and panned by `pan`
  // (-1 left to 1 right): one instance, two when the gain exceeds 1. Each instance joins
  // `instances` with a reference, or releases itself when it has finished when no list is
  // given. True when an instance started.
  bool play(int channel_volume, std::vector<DSSound*>* instances, float volume, float pan);

  std::u16string name;  // as requested, without "*"
  std::uint8_t flag = 0;
  std::int32_t kind = 0;
  BYTE* data = nullptr;
  DWORD size = 0;  // 0: decoding failed
  WAVEFORMATEX format{};
  double duration = 0.0;  // seconds
  float gain = NAN;       // for `gain_for`; NaN until computed
  float gain_for = 1.0f;

 private:
  float compute_gain(float volume) const;
};

// The cached buffer of the name (decoded on first request; a voice with "VoicePower" at the
// voice boost factor's gain), or null for an empty name or a failed decode, which the next request retries.
std::shared_ptr<buffer_t> get_buffer(std::int32_t kind, const std::u16string& name, std::uint8_t flag);

// A DirectSound volume rescaled by an amplitude factor.
LONG volume_to_gain(LONG volume, float factor);

}  // namespace tovrane::sound
