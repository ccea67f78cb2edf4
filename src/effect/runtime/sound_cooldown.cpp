// The one cool-down map and its count-down.
#include "effect/runtime/sound_cooldown.h"

#include <iterator>

namespace tovrane::efEffect {

SoundCooldownMap& SoundCooldowns() {
  static SoundCooldownMap map;
  return map;
}

void CountDownSoundCooldowns(const double dt) {
  SoundCooldownMap& map = SoundCooldowns();
  for (auto entry = map.begin(); entry != map.end();) {
    entry->second -= dt;
    entry = entry->second <= 0.0 ? map.erase(entry) : std::next(entry);
  }
}

}  // namespace tovrane::efEffect
