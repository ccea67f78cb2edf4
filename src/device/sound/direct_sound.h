// The game's sound device and its sounds: one DirectSound object for the main window owning the
// DirectSound 8 device and every live DSSound, each sound one secondary buffer holding a whole
// decoded sound with a reference count, a volume held under two caps and one Win32 timer (id +
// 9000) that either waits for a fire-and-forget playback to end or steps a volume fade.
// Invariant: the list of live sounds holds every sound not yet destroyed, in creation order
// except where TouchMusicSound moved the music sound to the front; every read or change of it
// happens under the sound lock.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "platform/kernel/sync.h"
#include "platform/kernel/types.h"
#include "platform/sound/dsound.h"
#include "platform/windows/messages.h"

namespace tovrane {

class DSSound;

// Offset of a sound's timer id over its sound id.
inline constexpr UINT_PTR kSoundTimerIdBase = 9000;
// Interval of the timer that waits for a fire-and-forget playback to end.
inline constexpr UINT kSoundCompletionPollMs = 1000;

// One reported output device (diagnostic only).
struct SoundDeviceRecord {
  std::string driver_name;
  std::string driver_file;  // or the hardware ID; empty when unknown
  std::string hardware_id;
  DWORD version_high = 0;   // four 16-bit parts, high word first
  DWORD version_low = 0;
};

// The sound lock: guards the list of live sounds and each sound's creation, destruction, fade
// steps and completion checks. Recursive.
CRITICAL_SECTION* GetSoundLock();
// Holds the sound lock for a scope.
struct scoped_sound_lock {
  scoped_sound_lock() { EnterCriticalSection(GetSoundLock()); }
  ~scoped_sound_lock() { LeaveCriticalSection(GetSoundLock()); }
  scoped_sound_lock(const scoped_sound_lock&) = delete;
  scoped_sound_lock& operator=(const scoped_sound_lock&) = delete;
};

class DirectSound {
 public:
  // (Re)creates the global object for the shell's main window (ShellGlobals().MainWindow); on
  // failure the global stays null. A previous object is destroyed first, with every sound it
  // still lists.
  static HRESULT Initialize();
  // Destroys the global object at the application's exit.
  static void Shutdown();
  // The global object, null when sound is unavailable.
  static DirectSound* Get();

  ~DirectSound();
  DirectSound(const DirectSound&) = delete;
  DirectSound& operator=(const DirectSound&) = delete;

  // A new sound with one reference, holding `bytes` bytes of `format` (copied from `samples`
  // when given). The buffer always gets volume control and, when the device allows it, global
  // focus.
  HRESULT CreateBuffer(DSSound** out, DWORD flags, const WAVEFORMATEX* format, const void* samples, DWORD bytes);
  // The same with `sample_bytes` bytes of samples for a buffer of `bytes`; the rest is silent.
  HRESULT CreateBufferFrom(DSSound** out, DWORD flags, const WAVEFORMATEX* format, const void* samples,
                           DWORD sample_bytes, DWORD bytes);
  // Decodes the file (at most `buffer_bytes` bytes, 0 = all, scaled by `gain`) into a new sound
  // of max(buffer_bytes, decoded bytes) bytes.
  HRESULT CreateWaveBuffer(LPCWSTR path, DSSound** out, DWORD flags, DWORD buffer_bytes, float gain);

  // The global volume cap (the maximum volume); setting it also writes it into the cap of
  // every listed sound and applies it.
  LONG max_volume() const { return max_volume_; }
  void SetMaxVolume(LONG cap);
  // Sets only the global cap: no listed sound is touched (the volume limit walks them itself).
  void set_max_volume(LONG cap) { max_volume_ = cap; }
  // The floor of every instance volume the sound player sets.
  LONG min_volume() const { return min_volume_; }
  void set_min_volume(LONG floor) { min_volume_ = floor; }

  HWND window() const { return window_; }
  // The live sounds; read or change only under the sound lock.
  std::list<DSSound*>& sounds() { return sounds_; }
  // The listed sound whose timer id is `timer_id`, or null. Under the sound lock.
  DSSound* FindByTimerId(UINT_PTR timer_id);
  bool Lists(const DSSound* sound) const;

 private:
  friend class DSSound;
  DirectSound() = default;
  HRESULT Open(HWND window);
  void Unlist(DSSound* sound);

  IDirectSound8* device_ = nullptr;
  HWND window_ = nullptr;
  GUID device_guid_{};
  IDirectSoundBuffer* primary_ = nullptr;
  std::list<DSSound*> sounds_;
  DWORD next_id_ = 0;
  LONG max_volume_ = 0;
  LONG min_volume_ = DSBVOLUME_MIN;
};

class DSSound {
 public:
  // Kinds the sound player and the volume pages tell apart.
  enum Kind : int { kOther = 0, kEffect = 1, kVoice = 2 };

  LONG AddRef() { return ++references_; }
  // Destroys the sound whatever its reference count (the owner's teardown, PlayAndDelete).
  static void Destroy(DSSound* sound) { delete sound; }
  // Drops one reference; destroys the sound at zero. Returns the new count.
  LONG Release();

  // Stores the volume and applies min(volume, cap, global cap); no call when unchanged.
  HRESULT SetVolume(LONG volume);
  // Plays once; the sound is destroyed when it has finished. The caller gives up its reference.
  HRESULT PlayAndDelete();
  // Plays once; one reference is dropped when it has finished.
  HRESULT PlayAndRelease();
  // Fades to `target` in 100 steps over `duration_ms`; the sound keeps playing afterwards.
  void SetStopTimer(LONG target, DWORD duration_ms);
  // IDirectSoundBuffer::Play(0, 0, flags): DSBPLAY_LOOPING loops, 0 plays once.
  HRESULT Play(DWORD flags);
  HRESULT Stop();
  // The buffer's status flags, 0 when the call fails. Takes no lock.
  DWORD GetStatus();
  // The play cursor in bytes; a failure is logged and leaves `cursor` alone. Returns 0.
  HRESULT GetCurrentPosition(DWORD* cursor);
  // Buffer bytes / average bytes per second.
  HRESULT GetLength(double* seconds);
  // What remains of a playback: the whole length when stopped, +infinity when looping.
  HRESULT GetRemainingTime(double* seconds);
  HRESULT SetName(LPCWSTR name);
  // Applies the stored volume again under the sound's cap and the global cap.
  void ApplyVolume();

  LONG references() const { return references_; }
  LONG volume() const { return volume_; }
  LONG cap() const { return cap_; }
  void set_cap(LONG cap) { cap_ = cap; }
  DWORD id() const { return id_; }
  UINT_PTR timer_id() const { return id_ + kSoundTimerIdBase; }
  DWORD flags() const { return flags_; }
  IDirectSoundBuffer8* buffer() const { return buffer_; }
  const std::u16string* name() const { return has_name_ ? &name_ : nullptr; }

  int kind = kOther;
  int volume_percent = 100;

 private:
  friend class DirectSound;
  friend void SoundFadeTimerProc(HWND, UINT, UINT_PTR, DWORD);
  DSSound() = default;
  ~DSSound();
  HRESULT PlayWithCompletion(TIMERPROC procedure, const char* operation);

  LONG references_ = 1;
  std::u16string name_;
  bool has_name_ = false;
  LONG volume_ = 0;  // the current volume
  LONG cap_ = 0;
  DWORD id_ = 0;
  DWORD flags_ = 0;
  DirectSound* owner_ = nullptr;
  IDirectSoundBuffer8* buffer_ = nullptr;
  int fade_steps_left_ = 0;
  LONG fade_step_ = 0;
  LONG fade_target_ = 0;
};

// Timer procedures of the sounds (exposed for the window layer's dispatch only).
void SoundFadeTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);

// Fire and forget: decodes the file, applies the volume (when not 0) and plays it once; the
// sound destroys itself when done. E_FAIL without the DirectSound object.
HRESULT DSSound_Play(LPCWSTR path, LONG volume, DWORD flags, float gain);

// The devices the last initialisation reported.
const std::vector<SoundDeviceRecord>& SoundDevices();

namespace test {
// Replaces the devices reported (until the next initialisation).
void SetSoundDevices(std::vector<SoundDeviceRecord> devices);
}  // namespace test

}  // namespace tovrane
