// The DirectSound object: initialisation with the device report, buffer creation with the
// global-focus retry, and teardown of every listed sound.
#include "device/sound/direct_sound.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "device/d3d/shell_globals.h"
#include "device/sound/music_player.h"
#include "device/sound/sound_decode.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane {
namespace {

// Non-null only while a device is fully open: Initialize publishes it after Open succeeds, and
// Shutdown swaps in null before the destructor runs. Timer procedures that go through
// DirectSound::Get thus find no owner during teardown.
std::atomic<DirectSound*> the_direct_sound{nullptr};
std::vector<SoundDeviceRecord> sound_devices;

struct EnumerationContext {
  GUID* device_guid;
};

void LogFailure(const char* operation, HRESULT result) { LogPrintfA("%s: %s", operation, GetHResultText(result)); }

void ReportDevice(const char* description, const char* module) {
  SoundDeviceRecord record;
  record.driver_name = description ? description : "";
  record.driver_file = module ? module : "";
  sound_devices.push_back(record);
  LogPrintfA("Sound Driver Name: %s", record.driver_name.c_str());
  if (!record.driver_file.empty()) LogPrintfA("Driver File Name: %s", record.driver_file.c_str());
  if (!record.hardware_id.empty()) LogPrintfA("Hardware ID: %s", record.hardware_id.c_str());
  LogPrintfA("Driver Version: %d.%02d.%02d.%04d", static_cast<int>(record.version_high >> 16),
             static_cast<int>(record.version_high & 0xFFFF), static_cast<int>(record.version_low >> 16),
             static_cast<int>(record.version_low & 0xFFFF));
}

// The first device that opens is reported and chosen; the primary-driver entry is skipped.
BOOL ReportCallback(LPGUID guid, LPCSTR description, LPCSTR module, LPVOID context) {
  if (!guid) return TRUE;
  IDirectSound* probe = nullptr;
  if (FAILED(DirectSoundCreate(guid, &probe, nullptr)) || !probe) return TRUE;
  // The probe only tests that the device opens and goes at once; Open creates the lasting one from
  // the GUID copied below.
  probe->Release();
  // Host outputs carry no endpoint properties or version resources: the enumeration's
  // description and module name are the report.
  ReportDevice(description, module);
  *static_cast<EnumerationContext*>(context)->device_guid = *guid;
  return FALSE;
}

void FillSilence(void* to, DWORD bytes, const WAVEFORMATEX* format) {
  // 8-bit PCM is unsigned with its midpoint at 0x80, while wider PCM is signed around 0; without a
  // format the bytes become 0.
  std::memset(to, format && format->wBitsPerSample == 8 ? 0x80 : 0, bytes);
}

// Copies `available` sample bytes into the buffer's two regions; the rest stays silent.
void CopySamples(void* region, DWORD region_bytes, const BYTE*& samples, DWORD& available,
                 const WAVEFORMATEX* format) {
  // Both `samples` and `available` are references and move on by what was copied, so the call for
  // the second region continues where the first stopped. With 1000 bytes available and a region of
  // 4000, 1000 are copied and 3000 filled with silence.
  const DWORD copied = std::min(region_bytes, available);
  if (copied) std::memcpy(region, samples, copied);
  if (copied < region_bytes) FillSilence(static_cast<BYTE*>(region) + copied, region_bytes - copied, format);
  samples += copied;
  available -= copied;
}

}  // namespace

CRITICAL_SECTION* GetSoundLock() {
  // Built on first use, once even when threads race, and never deleted, so the lock outlasts every
  // sound that takes it in its destructor.
  static CRITICAL_SECTION* const lock = [] {
    auto* section = new CRITICAL_SECTION;
    InitializeCriticalSection(section);
    return section;
  }();
  return lock;
}

DirectSound* DirectSound::Get() { return the_direct_sound.load(std::memory_order_acquire); }

const std::vector<SoundDeviceRecord>& SoundDevices() { return sound_devices; }

namespace test {
void SetSoundDevices(std::vector<SoundDeviceRecord> devices) { sound_devices = std::move(devices); }
}  // namespace test

HRESULT DirectSound::Initialize() {
  Shutdown();
  sound_devices.clear();
  auto* created = new DirectSound;
  const HRESULT result = created->Open(ShellGlobals().MainWindow);
  if (FAILED(result)) {
    LogFailure("DirectSound::Initialize", result);
    delete created;
    return result;
  }
  the_direct_sound.store(created, std::memory_order_release);
  return result;
}

HRESULT DirectSound::Open(HWND window) {
  window_ = window;
  EnumerationContext context{&device_guid_};
  DirectSoundEnumerateA(ReportCallback, &context);
  // The GUID starts zeroed and is filled only by ReportCallback; if no device opened there, a null
  // GUID asks for the default device.
  const bool chosen = std::memcmp(&device_guid_, &GUID_NULL, sizeof(GUID)) != 0;
  HRESULT result = DirectSoundCreate8(chosen ? &device_guid_ : nullptr, &device_, nullptr);
  if (FAILED(result)) return result;
  result = device_->SetCooperativeLevel(window, DSSCL_PRIORITY);
  if (FAILED(result)) return result;
  DSBUFFERDESC desc{kDsBufferDescSize32, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr, {}};
  result = device_->CreateSoundBuffer(&desc, &primary_, nullptr);
  if (FAILED(result)) return result;
  const WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
  return primary_->SetFormat(&format);
}

void DirectSound::Shutdown() {
  // The music stream polls its sound; it ends before the sounds go.
  StopMusicStream();
  delete the_direct_sound.exchange(nullptr, std::memory_order_acq_rel);
}

DirectSound::~DirectSound() {
  {
    // Each Destroy runs the sound's destructor, which unlists it, so the loop ends with an empty
    // list. That destructor takes the same lock again, which works because the lock is recursive.
    // The sounds' buffers go before the primary buffer and the device.
    scoped_sound_lock lock;
    while (!sounds_.empty()) DSSound::Destroy(sounds_.front());
  }
  if (primary_) primary_->Release();
  if (device_) device_->Release();
}

void DirectSound::Unlist(DSSound* sound) { sounds_.remove(sound); }

bool DirectSound::Lists(const DSSound* sound) const {
  return std::find(sounds_.begin(), sounds_.end(), sound) != sounds_.end();
}

DSSound* DirectSound::FindByTimerId(UINT_PTR timer_id) {
  for (DSSound* sound : sounds_)
    if (sound->timer_id() == timer_id) return sound;
  return nullptr;
}

void DirectSound::SetMaxVolume(LONG cap) {
  scoped_sound_lock lock;
  // Stored before the loop because ApplyVolume reads the global cap through the owner.
  max_volume_ = cap;
  for (DSSound* sound : sounds_) {
    sound->set_cap(cap);
    sound->ApplyVolume();
  }
}

HRESULT DirectSound::CreateBuffer(DSSound** out, DWORD flags, const WAVEFORMATEX* format, const void* samples,
                                  DWORD bytes) {
  // Without samples the count is 0 and CreateBufferFrom writes nothing into the buffer, not even
  // silence.
  return CreateBufferFrom(out, flags, format, samples, samples ? bytes : 0, bytes);
}

HRESULT DirectSound::CreateBufferFrom(DSSound** out, DWORD flags, const WAVEFORMATEX* format, const void* samples,
                                      DWORD sample_bytes, DWORD bytes) {
  // Held to the end, so that taking the id, listing the sound and setting its first volume form
  // one step for the timer procedures and SetMaxVolume.
  scoped_sound_lock lock;
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!device_) return E_FAIL;
  WAVEFORMATEX described = format ? *format : WAVEFORMATEX{};
  DSBUFFERDESC desc{kDsBufferDescSize32, flags | DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS, bytes, 0,
                    format ? &described : nullptr, {}};
  IDirectSoundBuffer* plain = nullptr;
  HRESULT result = device_->CreateSoundBuffer(&desc, &plain, nullptr);
  if (FAILED(result)) {
    // The retry follows a failure of any kind and drops just the global-focus bit; volume control
    // stays, since the caps work through it.
    desc.dwFlags &= ~DSBCAPS_GLOBALFOCUS;
    result = device_->CreateSoundBuffer(&desc, &plain, nullptr);
  }
  if (FAILED(result)) {
    LogFailure("DirectSound::CreateBuffer", result);
    return result;
  }
  if (samples) {
    void* region1 = nullptr;
    void* region2 = nullptr;
    DWORD bytes1 = 0, bytes2 = 0;
    if (SUCCEEDED(plain->Lock(0, bytes, &region1, &bytes1, &region2, &bytes2, 0))) {
      const BYTE* from = static_cast<const BYTE*>(samples);
      DWORD available = sample_bytes;
      if (region1) CopySamples(region1, bytes1, from, available, format);
      if (region2) CopySamples(region2, bytes2, from, available, format);
      plain->Unlock(region1, bytes1, region2, bytes2);
    }
  }
  IDirectSoundBuffer8* buffer = nullptr;
  result = plain->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&buffer));
  // The queried interface holds its own reference, so the plain one is released in both outcomes;
  // after a failed query this frees the buffer.
  plain->Release();
  if (FAILED(result)) {
    LogFailure("DirectSound::CreateBuffer", result);
    return result;
  }
  auto* sound = new DSSound;
  sound->id_ = next_id_++;
  sound->owner_ = this;
  sound->flags_ = flags;
  sound->buffer_ = buffer;
  sounds_.push_back(sound);
  // The new sound's own volume and cap are both 0, so the global cap alone decides the starting
  // level.
  buffer->SetVolume(max_volume_);
  *out = sound;
  return result;
}

HRESULT DirectSound::CreateWaveBuffer(LPCWSTR path, DSSound** out, DWORD flags, DWORD buffer_bytes, float gain) {
  if (out) *out = nullptr;
  WAVEFORMATEX format{};
  BYTE* samples = nullptr;
  // `buffer_bytes` limits the decoding and is also the least buffer size: asking for 8000 and
  // decoding 6000 gives an 8000-byte buffer with 2000 silent bytes, while asking for 0 gives
  // exactly the decoded size. Decoding 0 bytes leaves E_FAIL.
  const DWORD decoded = DecodeSoundFile(path, &format, &samples, buffer_bytes, gain);
  HRESULT result = E_FAIL;
  // A compressed sound shorter than the asked size fills the rest of the buffer with silence.
  if (decoded) result = CreateBufferFrom(out, flags, &format, samples, decoded, std::max(buffer_bytes, decoded));
  if (samples) FreeSoundSamples(samples);
  if (FAILED(result))
    LogPrintfW(u"%S: %S \"%s\"", "DirectSound::CreateWaveBuffer", GetHResultText(result), path ? path : u"");
  return result;
}

HRESULT DSSound_Play(LPCWSTR path, LONG volume, DWORD flags, float gain) {
  DirectSound* const sound_device = DirectSound::Get();
  if (!sound_device) return E_FAIL;
  DSSound* sound = nullptr;
  const HRESULT result = sound_device->CreateWaveBuffer(path, &sound, flags, 0, gain);
  if (FAILED(result)) return result;
  if (volume != 0) sound->SetVolume(volume);
  // From here the sound belongs to its completion timer, or is already destroyed when playback
  // failed to start, so the pointer must not be used again.
  return sound->PlayAndDelete();
}

}  // namespace tovrane
