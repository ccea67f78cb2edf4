// The DirectSound device: enumeration of the audio outputs, creation, the cooperative level,
// capabilities and buffer creation, and the test controls over all of them.
#include <atomic>
#include <cstring>
#include <string_view>

#include "platform/sound/dsound.h"
#include "platform/sound/dsound_mixer.h"
#include "platform/sound/dsound_objects.h"

namespace platform::sound {
namespace {

// Device GUIDs handed out by the enumeration: a fixed signature with the output's index in
// the low word of Data1 and a hash of its name in Data4, so a stale GUID is refused.
constexpr DWORD kGuidSignature = 0x5D0A0000;
constexpr WORD kGuidData2 = 0x5D1E;
constexpr WORD kGuidData3 = 0x4E01;
constexpr char kDefaultOutputName[] = "Default audio output";

std::atomic<bool> device_fails{false};
// Number of secondary buffer creations still to fail; TakeBufferCreationFailure counts it down.
std::atomic<int> buffer_failures_left{0};
std::atomic<HRESULT> buffer_failure_result{DSERR_OUTOFMEMORY};
std::atomic<int> live_buffer_count{0};

// Index 2 gives Data1 0x5D0A0002; the index must fit in 16 bits or it would spill into the
// signature. The same index and name always give the same GUID, which lets ResolveOutput check one
// by building it again.
GUID OutputGuid(DWORD index, std::string_view name) {
  std::uint64_t hash = 1469598103934665603ull;
  // The cast keeps bytes above 0x7F from being sign-extended, so the hash does not depend on
  // whether char is signed. The multiplication wraps at 64 bits by design.
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  GUID guid{kGuidSignature | index, kGuidData2, kGuidData3, {}};
  for (int i = 0; i < 8; ++i) guid.Data4[i] = static_cast<BYTE>(hash >> (8 * i));
  return guid;
}

// Resolves a device GUID to an SDL output name ("" = the default output); false when unknown.
bool ResolveOutput(LPCGUID device, std::string* name) {
  name->clear();
  if (!device || *device == GUID_NULL || *device == DSDEVID_DefaultPlayback) return true;
  std::vector<std::string> names;
  std::string driver;
  if (!ListOutputs(&names, &driver)) return false;
  const DWORD index = device->Data1 & 0xFFFF;
  // With no named outputs the enumeration offers a single default entry, so just that GUID is
  // accepted, and the name stays empty.
  if (names.empty()) return *device == OutputGuid(0, kDefaultOutputName);
  // The range check has to come first, as it protects names[index]. The comparison then covers the
  // whole GUID: if the outputs were reordered since the enumeration, the name hash differs and the
  // GUID is refused.
  if (index >= names.size() || !(*device == OutputGuid(index, names[index]))) return false;
  *name = names[index];
  return true;
}

// Shares its Mixer with the buffers it creates, so a buffer released after the device still has a
// valid mixer and mutex.
class SoundDevice final : public IDirectSound8 {
 public:
  explicit SoundDevice(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    const bool known = iid == IID_IUnknown || iid == IID_IDirectSound || iid == IID_IDirectSound8;
    *object = known ? static_cast<IDirectSound8*>(this) : nullptr;
    if (!known) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, IDirectSoundBuffer** buffer, void* outer) override {
    if (outer) return DSERR_NOAGGREGATION;
    return NewSoundBuffer(mixer_, desc, buffer);
  }

  HRESULT GetCaps(DSCAPS* caps) override {
    if (!caps || caps->dwSize != sizeof(DSCAPS)) return DSERR_INVALIDPARAM;
    // Clears the hardware counts and memory sizes, reporting no hardware mixing. It wipes dwSize
    // too, which is why that is set again.
    std::memset(caps, 0, sizeof(DSCAPS));
    caps->dwSize = sizeof(DSCAPS);
    caps->dwFlags = DSCAPS_PRIMARYMONO | DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY8BIT | DSCAPS_PRIMARY16BIT |
                    DSCAPS_CONTINUOUSRATE | DSCAPS_SECONDARYMONO | DSCAPS_SECONDARYSTEREO | DSCAPS_SECONDARY8BIT |
                    DSCAPS_SECONDARY16BIT;
    caps->dwMinSecondarySampleRate = DSBFREQUENCY_MIN;
    caps->dwMaxSecondarySampleRate = DSBFREQUENCY_MAX;
    caps->dwPrimaryBuffers = 1;
    return DS_OK;
  }

  HRESULT SetCooperativeLevel(HWND window, DWORD level) override {
    if (!window || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
    std::lock_guard lock(mixer_->mutex);
    // Stored for SoundBuffer::SetFormat, which refuses to change the primary format below
    // DSSCL_PRIORITY. The window is only checked for null.
    mixer_->cooperative_level = level;
    return DS_OK;
  }

 private:
  // Undoes CreateDevice in reverse: the mixer leaves the registry, its output closes, and the
  // audio reference taken by AcquireAudio is given back last.
  ~SoundDevice() {
    UnregisterMixer(mixer_.get());
    CloseOutput(*mixer_);
    {
      // Buffers that outlive their device stay valid objects but are never heard again.
      std::lock_guard lock(mixer_->mutex);
      for (Voice* voice : mixer_->voices) voice->playing = false;
    }
    ReleaseAudio();
  }

  std::shared_ptr<Mixer> mixer_;
  std::atomic<ULONG> references_{1};
};

// Each failure leaves nothing behind: the steps before AcquireAudio need no undoing, and a failed
// OpenOutput gives the audio reference back. After success that duty passes to the SoundDevice
// destructor.
HRESULT CreateDevice(LPCGUID device, IDirectSound8** out, void* outer) {
  if (outer) return DSERR_NOAGGREGATION;
  if (!out) return DSERR_INVALIDPARAM;
  *out = nullptr;
  if (device_fails.load()) return DSERR_NODRIVER;
  auto mixer = std::make_shared<Mixer>();
  if (!ResolveOutput(device, &mixer->output_name)) return DSERR_NODRIVER;
  if (!AcquireAudio()) return DSERR_NODRIVER;
  if (!OpenOutput(*mixer)) {
    ReleaseAudio();
    return DSERR_NODRIVER;
  }
  // Must precede the next line, which moves the mixer pointer away.
  RegisterMixer(mixer);
  *out = new SoundDevice(std::move(mixer));
  return DS_OK;
}

}  // namespace

HRESULT TakeBufferCreationFailure() {
  int left = buffer_failures_left.load();
  // A failed exchange reloads left, so concurrent callers each take a different failure. After a
  // successful one left still holds the old value: with one remaining, the counter drops to 0
  // while left stays 1, and the forced result is returned.
  while (left > 0 && !buffer_failures_left.compare_exchange_weak(left, left - 1)) {
  }
  return left > 0 ? buffer_failure_result.load() : DS_OK;
}

// Called with 1 from InitSecondary and -1 from the buffer's destructor.
void CountBuffer(int delta) { live_buffer_count += delta; }

}  // namespace platform::sound

using namespace platform::sound;

HRESULT DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, LPVOID context) {
  if (!callback) return DSERR_INVALIDPARAM;
  std::vector<std::string> names;
  std::string driver;
  // No audio output is not an error here: the call succeeds without invoking the callback.
  if (device_fails.load() || !ListOutputs(&names, &driver)) return DS_OK;
  if (!callback(nullptr, "Primary Sound Driver", "", context)) return DS_OK;
  if (names.empty()) {
    GUID guid = OutputGuid(0, kDefaultOutputName);
    callback(&guid, kDefaultOutputName, driver.c_str(), context);
    return DS_OK;
  }
  for (DWORD i = 0; i < names.size(); ++i) {
    // The GUID lives for this one iteration, so a callback that wants to keep it must copy the
    // value, not the pointer.
    GUID guid = OutputGuid(i, names[i]);
    if (!callback(&guid, names[i].c_str(), driver.c_str(), context)) break;
  }
  return DS_OK;
}

HRESULT DirectSoundCreate(LPCGUID device, LPDIRECTSOUND* sound, void* outer) {
  // A local is needed because a pointer to IDirectSound* cannot stand in for one to
  // IDirectSound8*. It stays null on failure, so the caller's pointer is cleared; a null sound is
  // passed on for CreateDevice to reject.
  IDirectSound8* created = nullptr;
  const HRESULT hr = CreateDevice(device, sound ? &created : nullptr, outer);
  if (sound) *sound = created;
  return hr;
}

HRESULT DirectSoundCreate8(LPCGUID device, LPDIRECTSOUND8* sound, void* outer) {
  return CreateDevice(device, sound, outer);
}

namespace platform::test {
void SetSoundDeviceFails(bool fails) { device_fails.store(fails); }

void FailSoundBufferCreations(int count, HRESULT result) {
  // The result is stored before the count, so a creation that sees the new count also finds the
  // new result.
  buffer_failure_result.store(result);
  buffer_failures_left.store(count);
}

void LoseSoundBuffers() { LoseAllBuffers(); }

void MixSound(DWORD frames, std::vector<std::int16_t>* capture) {
  std::vector<std::int16_t> block(static_cast<std::size_t>(frames) * 2);
  for (const auto& mixer : LiveMixers()) {
    {
      std::lock_guard lock(mixer->mutex);
      mixer->Mix(block.data(), frames);
    }
    // Devices are appended one after another, not summed: 480 frames with two live devices add 2 *
    // 960 = 1920 samples.
    if (capture) capture->insert(capture->end(), block.begin(), block.end());
  }
}

DWORD SoundOutputRate() {
  const auto mixers = LiveMixers();
  if (mixers.empty()) return 0;
  // SetFormat changes output_rate under this mutex.
  std::lock_guard lock(mixers.back()->mutex);
  return mixers.back()->output_rate;
}

int LiveSoundBufferCount() { return live_buffer_count.load(); }
}  // namespace platform::test
