// TouchMusicSound and the music stream's current sound.
#include "device/sound/sound_object_list.h"

#include <algorithm>
#include <atomic>

#include "device/sound/direct_sound.h"

namespace tovrane {
namespace {
std::atomic<DSSound*> music_sound{nullptr};
}  // namespace

DSSound* GetMusicSound() { return music_sound.load(std::memory_order_acquire); }
void SetMusicSound(DSSound* sound) { music_sound.store(sound, std::memory_order_release); }

int TouchMusicSound() {
  DSSound* const wanted = GetMusicSound();
  DirectSound* const owner = DirectSound::Get();
  if (!owner) return 0;
  scoped_sound_lock lock;
  auto& sounds = owner->sounds();
  const auto found = std::find(sounds.begin(), sounds.end(), wanted);
  if (!wanted || found == sounds.end()) return 0;
  // splice relinks the same node: nothing is allocated and the others keep their order.
  if (found != sounds.begin()) sounds.splice(sounds.begin(), sounds, found);
  return 1;
}

}  // namespace tovrane
