// SDL2's audio output under the DirectSound mixer: the subsystem's lifetime, the device list,
// and the callback that mixes (or, while tests drive the mixer by hand, outputs silence).
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/sound/dsound_mixer.h"

namespace platform::sound {
namespace {

constexpr int kCallbackFrames = 512;  // about 11.6 ms at 44.1 kHz

std::atomic<bool> manual_mixing{false};
std::mutex registry_mutex;
// Holds weak references, so being listed here doesn't keep a mixer alive. Every access must hold
// `registry_mutex`.
std::vector<std::weak_ptr<Mixer>>& registry() {
  static std::vector<std::weak_ptr<Mixer>> mixers;
  return mixers;
}

// SDL calls this on its own audio thread with `length` in bytes. A stereo 16-bit frame takes 4
// bytes, so a 2048-byte request mixes 512 frames.
void SDLCALL FillOutput(void* user, Uint8* stream, int length) {
  auto* mixer = static_cast<Mixer*>(user);
  if (manual_mixing.load(std::memory_order_relaxed)) {
    std::memset(stream, 0, static_cast<std::size_t>(length));
    return;
  }
  // `Mix` requires this lock. Closing the device waits for a running callback, so a thread that
  // closes it while holding the mutex could deadlock here.
  std::lock_guard lock(mixer->mutex);
  mixer->Mix(reinterpret_cast<std::int16_t*>(stream), static_cast<DWORD>(length / 4));
}

}  // namespace

bool AcquireAudio() { return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0; }
void ReleaseAudio() { SDL_QuitSubSystem(SDL_INIT_AUDIO); }

bool ListOutputs(std::vector<std::string>* names, std::string* driver) {
  // SDL counts subsystem initialisations, so this acquire and the release below leave a device
  // that is already running undisturbed.
  if (!AcquireAudio()) return false;
  const int count = SDL_GetNumAudioDevices(0);
  for (int i = 0; i < count; ++i) {
    const char* name = SDL_GetAudioDeviceName(i, 0);
    names->push_back(name ? name : "");
  }
  const char* current = SDL_GetCurrentAudioDriver();
  *driver = current ? current : "";
  ReleaseAudio();
  return true;
}

bool OpenOutput(Mixer& mixer) {
  // A reopen must first stop the old device, or two callbacks would advance the same voices. The
  // rule about not holding the mutex therefore applies here too.
  CloseOutput(mixer);
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(mixer.output_rate);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kCallbackFrames;
  want.callback = FillOutput;
  want.userdata = &mixer;
  SDL_AudioSpec have{};
  const char* name = mixer.output_name.empty() ? nullptr : mixer.output_name.c_str();
  // No allowed changes: SDL converts our 16-bit stereo at the primary rate to the hardware.
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(name, 0, &want, &have, 0);
  if (id == 0) return false;
  mixer.output_id = id;
  // SDL opens devices paused; the callback starts only after this call.
  SDL_PauseAudioDevice(id, 0);
  return true;
}

void CloseOutput(Mixer& mixer) {
  if (mixer.output_id == 0) return;
  // Once this returns, the callback no longer runs, so the mixer passed as `userdata` may be
  // destroyed.
  SDL_CloseAudioDevice(mixer.output_id);
  mixer.output_id = 0;
}

void RegisterMixer(const std::shared_ptr<Mixer>& mixer) {
  std::lock_guard lock(registry_mutex);
  registry().push_back(mixer);
}

void UnregisterMixer(const Mixer* mixer) {
  std::lock_guard lock(registry_mutex);
  auto& list = registry();
  // Expired entries go as well, so a mixer whose last owner is already gone is still removed.
  std::erase_if(list, [mixer](const std::weak_ptr<Mixer>& w) {
    const auto live = w.lock();
    return !live || live.get() == mixer;
  });
}

std::vector<std::shared_ptr<Mixer>> LiveMixers() {
  std::lock_guard lock(registry_mutex);
  std::vector<std::shared_ptr<Mixer>> live;
  // The strong references keep the mixers alive after the registry lock is released.
  for (const auto& w : registry())
    if (auto m = w.lock()) live.push_back(std::move(m));
  return live;
}

bool MixingIsManual() { return manual_mixing.load(); }

}  // namespace platform::sound

namespace platform::test {
void SetSoundMixingManual(bool manual) { platform::sound::manual_mixing.store(manual); }
}  // namespace platform::test
