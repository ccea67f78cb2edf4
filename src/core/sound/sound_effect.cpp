// The shared sound-effect player.
#include "core/sound/sound_effect.h"

#include "app/settings/volume_levels.h"
#include "core/sound/sound_recorder.h"
#include "device/sound/direct_sound.h"
#include "tlib/files/file_names.h"

namespace tovrane {

namespace {
// Hands the effect's name to the recorder while one lives, and otherwise builds its file path and
// plays that file.
constexpr int kSoundEffectKind = 8;
}  // namespace

void PlaySoundEffect(const char16_t* name) {
  if (core::test::RecordSoundPlays* const recorder = core::test::RecordSoundPlays::current()) {
    recorder->effects.emplace_back(name ? name : u"");
    return;
  }
  const LPCWSTR path = CreateFileName(ResourceFileNames, kSoundEffectKind, name);
  // Subtracting kFullVolume turns the level into an attenuation: 0 at full level, negative below
  // it.
  if (path && *path) DSSound_Play(path, VolumeLevels().sound - kFullVolume, DSBCAPS_CTRLVOLUME, 1.0f);
}

}  // namespace tovrane
