// The story's sound effects and the looping list.
#include "script/sound/story_sounds.h"

#include <algorithm>
#include <cmath>

#include "app/settings/volume_levels.h"
#include "script/state/scene_state.h"
#include "script/sound/sound_limit.h"
#include "tlib/files/file_names.h"

namespace tovrane::script {

namespace {

// Each effect gets its own device buffer, tagged with a kind, a percent and perhaps a name. A
// looping sound goes on a static list that owns it until it is stopped, while a one-shot is handed
// to PlayAndDelete and is not listed. Stopping and fading by name search the device's live sounds,
// so they reach one-shots as well.
constexpr int kStorySoundFileKind = 8;  // "sound\%s" with ".ogg", else kind 9 with ".wav"
constexpr DWORD kStorySoundBufferFlags = 0x80;  // volume control

std::list<LoopingSound>& Loops() {
  static std::list<LoopingSound> list;
  return list;
}

LONG Attenuation(const std::int32_t percent) {
  const std::int64_t level = scale_volume(VolumeLevels().sound);
  // Turns a percentage into the device's scale, where 0 is full volume. With full volume at 10000,
  // 50 percent of level 8000 gives 4000 - 10000 = -6000; the clamp keeps percentages above 100
  // from passing 0.
  return static_cast<LONG>(std::clamp<std::int64_t>(percent * level / 100 - kFullVolume, -kFullVolume, 0));
}

DSSound* CreateSound(const std::u16string& file) {
  DirectSound* const device = DirectSound::Get();
  if (!device) return nullptr;
  const LPCWSTR path = CreateFileName(ResourceFileNames, kStorySoundFileKind, file.c_str());
  if (!path || !*path) return nullptr;
  const std::u16string held(path);
  DSSound* sound = nullptr;
  if (FAILED(device->CreateWaveBuffer(held.c_str(), &sound, kStorySoundBufferFlags, 0, 1.0f)) || !sound) return nullptr;
  return sound;
}

}  // namespace

void play_sound(const std::u16string& file, const std::u16string& name, const std::int32_t volume, std::int32_t loop) {
  if (scale_volume(VolumeLevels().sound) <= 0) return;
  if (!name.empty()) stop_sound(name);
  if (loop < 0) loop = name.empty() ? 0 : 1;
  // One-shots are dropped during a run ahead, but loops still start because they must be sounding
  // when it ends. An older sound of the same name has been stopped by now in either case.
  if (scene_state().fast_forward && loop != 1) return;
  DSSound* const sound = CreateSound(file);
  if (!sound) return;
  sound->kind = DSSound::kEffect;
  sound->volume_percent = volume;
  if (!name.empty()) sound->SetName(name.c_str());
  sound->SetVolume(Attenuation(volume));
  if (loop == 1) {
    sound->Play(DSBPLAY_LOOPING);
    Loops().push_back({volume, 1, name, file, sound});
  } else {
    sound->PlayAndDelete();
  }
}

int stop_sound(const std::u16string& name) {
  if (name.empty()) {
    stop_all_looping_sounds();
    return 0;
  }
  DSSound* const sound = DSSound_Find(name);
  if (!sound) return 0;
  // The node goes before the sound is destroyed, so the list does not keep a dangling pointer. A
  // named one-shot has no node and gives 0.
  const auto removed = Loops().remove_if([sound](const LoopingSound& node) { return node.sound == sound; });
  DSSound::Destroy(sound);
  return static_cast<int>(removed);
}

void stop_all_looping_sounds() {
  std::list<LoopingSound> nodes;
  nodes.swap(Loops());  // a sound's teardown must not see a half-walked list
  scoped_sound_lock lock;
  for (LoopingSound& node : nodes) DSSound::Destroy(node.sound);
}

void fade_sound(const std::u16string& name, const std::int32_t volume, const double seconds) {
  DSSound* const sound = DSSound_Find(name);
  if (!sound) return;
  sound->volume_percent = volume;
  double ms = seconds * 1000.0;
  if (!(ms >= 0.0)) ms = 0.0;
  sound->SetStopTimer(Attenuation(volume), static_cast<DWORD>(std::min(ms, 4294967295.0)));
}

const std::list<LoopingSound>& looping_sounds() { return Loops(); }

}  // namespace tovrane::script
