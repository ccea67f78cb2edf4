// The effect sounds' cool-down: sound name (exact wide text) to the seconds left before it may
// play again. The effect sounds enter names; UpdateAllEffects counts them down and
// ClearAllEffects empties the map. Main thread only.
#pragma once

#include <map>
#include <string>

namespace tovrane::efEffect {

using SoundCooldownMap = std::map<std::u16string, double>;
SoundCooldownMap& SoundCooldowns();
// Subtracts dt from every entry and erases those at 0 or below.
void CountDownSoundCooldowns(double dt);

}  // namespace tovrane::efEffect
