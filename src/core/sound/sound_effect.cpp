// The shared sound-effect player.
#include "core/sound/sound_effect.h"

#include "app/settings/volume_levels.h"
#include "device/sound/direct_sound.h"
#include "tlib/files/file_names.h"

namespace tovrane {

namespace {
constexpr int kSoundEffectKind = 8;

struct sound_record_t {
  bool on = false;
  std::vector<std::u16string> names;
};
sound_record_t& Record() {
  static sound_record_t record;
  return record;
}
}  // namespace

void PlaySoundEffect(const char16_t* name) {
  if (Record().on) {
    Record().names.emplace_back(name ? name : u"");
    return;
  }
  const LPCWSTR path = CreateFileName(ResourceFileNames, kSoundEffectKind, name);
  if (path && *path) DSSound_Play(path, VolumeLevels().sound - kFullVolume, DSBCAPS_CTRLVOLUME, 1.0f);
}

}  // namespace tovrane

namespace tovrane::core::test {
void RecordSoundPlays(const bool on) {
  Record().on = on;
  if (on) Record().names.clear();
}
std::vector<std::u16string> RecordedSoundPlays() { return Record().names; }
}  // namespace tovrane::core::test
