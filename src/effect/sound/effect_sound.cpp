// Effect sounds: the volume rule, the cool-down, and the delayed sound.
#include "effect/sound/effect_sound.h"

#include <algorithm>
#include <new>

#include "app/settings/volume_levels.h"
#include "device/sound/direct_sound.h"
#include "effect/runtime/effect_probe.h"
#include "effect/runtime/effect_table.h"
#include "effect/runtime/sound_cooldown.h"
#include "tlib/files/file_names.h"

namespace tovrane {
namespace {

constexpr int kSoundFileKind = 8;  // "sound\%s", ".ogg", falling back to ".wav"
constexpr DWORD kSoundBufferFlags = 192;  // volume and pan control
constexpr float kSoundGain = 1.0f;
constexpr std::int32_t kSoundLayer = 16;
constexpr std::uint32_t kSoundGroup = 1;
constexpr std::uint32_t kSoundDrawMask = 1;
constexpr std::int32_t kSoundRegisterFreeSlot = 1;

efEffect::test::EffectSoundPlayer& Player() {
  static efEffect::test::EffectSoundPlayer player;
  return player;
}

// True when the name may play now; a name not cooling down starts its cool-down here.
bool EnterCooldown(const WCHAR* const name) {
  return efEffect::SoundCooldowns().try_emplace(name, EffectSoundCooldown).second;
}

// The volume of a sound: the scaled sound-effect volume x percentage x inherited percentage / 10000,
// within 0 to the full volume.
std::int64_t EffectSoundVolume(const std::int64_t scaled, const std::int32_t percentage, const std::int32_t inherited) {
  // Held far beyond what the cap lets through, so the product below cannot overflow.
  constexpr std::int64_t kShareBound = 1'000'000'000'000;
  const std::int64_t share = std::clamp<std::int64_t>(std::int64_t{percentage} * inherited / 100, -kShareBound, kShareBound);
  return std::clamp<std::int64_t>(scaled * share / 100, 0, kFullVolume);
}

// Plays a sound now (cooldown, volume, playback), with the percentage the sound inherits.
std::int32_t PlayNow(const WCHAR* const name, const std::int32_t percentage, const std::int32_t inherited,
                     const double delay) {
  const bool may_play = EnterCooldown(name);
  const std::int64_t scaled = scale_volume(VolumeLevels().sound);
  const std::int64_t volume = EffectSoundVolume(scaled, percentage, inherited);
  const bool quiet = !may_play || scaled == 0 || inherited == 0;
  if (auto* const probe = efEffect::test::installed_effect_probe) {
    probe->SoundStarted(name, percentage, delay, volume, true, quiet);
  }
  if (quiet) return 1;
  const WCHAR* const path = CreateFileName(ResourceFileNames, kSoundFileKind, name);
  const LONG attenuation = static_cast<LONG>(volume - kFullVolume);
  if (const auto& player = Player()) return player(path, attenuation, kSoundBufferFlags, kSoundGain);
  return DSSound_Play(path, attenuation, kSoundBufferFlags, kSoundGain);
}

}  // namespace

std::int32_t PlayEffectSound(const WCHAR* const name, const std::int32_t percentage, const double delay) {
  const WCHAR* const text = name != nullptr ? name : u"";
  if (delay > 0.0) {
    if (auto* const probe = efEffect::test::installed_effect_probe) {
      const std::int32_t inherited = EffectTable::Instance().inherited_percentage;
      const std::int64_t volume = EffectSoundVolume(scale_volume(VolumeLevels().sound), percentage, inherited);
      probe->SoundStarted(text, percentage, delay, volume, false, false);
    }
    return new (std::nothrow) CSoundEffect(text, percentage, delay) != nullptr ? 1 : 0;
  }
  return PlayNow(text, percentage, EffectTable::Instance().inherited_percentage, delay);
}

CSoundEffect::CSoundEffect(const WCHAR* const name, const std::int32_t percentage, const double delay)
    : CEffect(kSoundLayer, kSoundGroup, kSoundDrawMask, -delay, kSoundRegisterFreeSlot),
      name(name != nullptr ? name : u""),
      sound_percentage(percentage),
      delay(delay) {}

bool CSoundEffect::Update(double /*dt*/) {
  PlayNow(name.c_str(), sound_percentage, percentage, delay);
  return false;
}

namespace efEffect::test {
void SetEffectSoundPlayer(EffectSoundPlayer player) { Player() = std::move(player); }
}  // namespace efEffect::test

}  // namespace tovrane
