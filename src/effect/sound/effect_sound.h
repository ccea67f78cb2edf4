// The effects' sounds: PlayEffectSound scales a sound's volume by the sound-effect volume and
// the effect's inherited percentage, keeps a second start of the same name within 0.05 s
// quiet, and hands a delayed sound to a CSoundEffect that waits in the effect table (its delay
// runs down only while its group runs). Files are "sound\<name>.ogg", else ".wav". Main thread
// only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "effect/runtime/effect.h"
#include "platform/kernel/types.h"

namespace tovrane {

// The seconds during which a second start of a name stays quiet.
inline constexpr double EffectSoundCooldown = 0.05;

// delay > 0: a CSoundEffect (1 when made, else 0). Otherwise 1 without playing when the name
// is cooling down (looked up, and entered with 0.05 s, first), or the sound-effect volume or
// the inherited percentage is 0; else the sound layer's result of playing the file at the
// scaled volume.
std::int32_t PlayEffectSound(const WCHAR* name, std::int32_t percentage, double delay);

class CSoundEffect final : public CEffect {
 public:
  // Layer 16, group 1 (2 under the create-in-group-2 switch), draw mask 1, clock -delay,
  // registered in a free slot.
  CSoundEffect(const WCHAR* name, std::int32_t percentage, double delay);
  // Plays at the first update unless the name is cooling down; always false.
  bool Update(double dt) override;

  std::u16string name;
  std::int32_t sound_percentage;
  double delay;  // as asked, for the effect probe
};

namespace efEffect::test {
// Receives (path, volume, flags, gain) instead of DSSound_Play; an empty function puts the
// sound layer back.
using EffectSoundPlayer = std::function<HRESULT(const WCHAR* path, LONG volume, DWORD flags, float gain)>;
void SetEffectSoundPlayer(EffectSoundPlayer player);
}  // namespace efEffect::test

}  // namespace tovrane
