// The sound lookup by name and the volume limit over the device's live sounds.
#include "script/sound/sound_limit.h"

namespace tovrane::script {

namespace {
LONG pending_volume_limit = 0;
}  // namespace

DSSound* DSSound_Find(const std::u16string& name) {
  DirectSound* const device = DirectSound::Get();
  if (!device) return nullptr;
  scoped_sound_lock lock;
  // The device lists its sounds in creation order: the newest is at the back.
  const auto& sounds = device->sounds();
  for (auto it = sounds.rbegin(); it != sounds.rend(); ++it) {
    const std::u16string* const own = (*it)->name();
    if (own && *own == name) return *it;
  }
  return nullptr;
}

void DSSound_SetVolumeLimit(const LONG limit) {
  DirectSound* const device = DirectSound::Get();
  if (!device) {
    pending_volume_limit = limit;
    return;
  }
  device->set_max_volume(limit);
  scoped_sound_lock lock;
  for (DSSound* const sound : device->sounds()) {
    if (sound->cap() == limit) continue;
    sound->set_cap(limit);
    sound->ApplyVolume();
  }
}

LONG DSSound_VolumeLimit() {
  const DirectSound* const device = DirectSound::Get();
  return device ? device->max_volume() : pending_volume_limit;
}

namespace test {
void ResetPendingVolumeLimit() { pending_volume_limit = 0; }
}  // namespace test

}  // namespace tovrane::script
