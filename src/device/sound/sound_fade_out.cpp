// The fade-out list and its 100 ms thread timer.
// Sounds are checked against the live list before each use: the DirectSound object's teardown
// destroys every sound whatever its references, and a destroyed sound is simply forgotten here.
#include "device/sound/sound_fade_out.h"

#include <atomic>
#include <list>

#include "device/sound/direct_sound.h"
#include "device/sound/sound_volume.h"
#include "platform/windows/messages.h"

namespace tovrane {
namespace {

constexpr UINT kFadeOutTickMs = 100;
constexpr double kGainStep = 0.1;

struct FadeOutList {
  std::list<std::vector<DSSound*>> groups;
  UINT_PTR timer = 0;
};

FadeOutList& fade_out_list() {
  static FadeOutList list;
  return list;
}
std::atomic<bool> application_closing{false};

// One step of one sound; false when it leaves the list (its reference is then dropped).
bool StepSound(DirectSound* owner, DSSound* sound) {
  if (!owner || !owner->Lists(sound)) return false;
  if (sound->GetStatus() & DSBSTATUS_PLAYING) {
    const double gain = VolumeToGain(sound->volume()) - kGainStep;
    if (gain > 0.0) {
      sound->SetVolume(GainToVolume(gain));
      return true;
    }
    sound->Stop();
  }
  sound->Release();
  return false;
}

void FadeOutTick(HWND, UINT, UINT_PTR, DWORD) {
  scoped_sound_lock lock;
  FadeOutList& list = fade_out_list();
  DirectSound* const owner = DirectSound::Get();
  for (auto group = list.groups.begin(); group != list.groups.end();) {
    std::erase_if(*group, [owner](DSSound* sound) { return !StepSound(owner, sound); });
    group = group->empty() ? list.groups.erase(group) : std::next(group);
  }
  if (list.groups.empty() && list.timer) {
    KillTimer(nullptr, list.timer);
    list.timer = 0;
  }
}

}  // namespace

void sound_fade_defer(std::vector<DSSound*>& group) {
  scoped_sound_lock lock;
  FadeOutList& list = fade_out_list();
  if (!application_closing.load() && !group.empty()) {
    list.groups.push_back(std::move(group));
    if (!list.timer) list.timer = SetTimer(nullptr, 0, kFadeOutTickMs, FadeOutTick);
  }
  for (DSSound* sound : group) sound->Release();
  group.clear();
}

void SetSoundApplicationClosing(bool closing) { application_closing.store(closing); }

namespace test {
std::size_t FadingSoundCount() {
  scoped_sound_lock lock;
  std::size_t count = 0;
  for (const auto& group : fade_out_list().groups) count += group.size();
  return count;
}
}  // namespace test

}  // namespace tovrane
