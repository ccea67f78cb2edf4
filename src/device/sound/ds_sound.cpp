// One sound: its volume under the caps, playback with a completion timer, volume fades in 100
// timer steps, its play position and length, and its destruction.
#include <algorithm>
#include <limits>

#include "device/sound/direct_sound.h"
#include "platform/windows/messages.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane {
namespace {

constexpr int kFadeSteps = 100;

void LogSoundFailure(const char* operation, HRESULT result) { LogPrintfA("%s: %s", operation, GetHResultText(result)); }

// Each second, under the sound lock: a fire-and-forget sound that stopped is destroyed
// (`destroy`) or loses the reference its playback held.
void CompletionTick(HWND window, UINT_PTR id, bool destroy) {
  scoped_sound_lock lock;
  DirectSound* const owner = DirectSound::Get();
  DSSound* const sound = owner ? owner->FindByTimerId(id) : nullptr;
  if (!sound) {
    KillTimer(window, id);
    return;
  }
  // GetStatus gives 0 when the status cannot be read, so such a sound counts as finished. With a
  // tick each 1000 ms, a sound of 2.3 s goes at about the 3 s tick.
  if (sound->GetStatus() & DSBSTATUS_PLAYING) return;
  if (destroy) {
    DSSound::Destroy(sound);
  } else {
    // Other references may keep the sound alive, so the timer has to stop here; a further tick
    // would drop a reference that the playback does not hold.
    KillTimer(window, id);
    sound->Release();
  }
}

void DeleteWhenDoneProc(HWND window, UINT, UINT_PTR id, DWORD) { CompletionTick(window, id, true); }
void ReleaseWhenDoneProc(HWND window, UINT, UINT_PTR id, DWORD) { CompletionTick(window, id, false); }

}  // namespace

DSSound::~DSSound() {
  scoped_sound_lock lock;
  if (buffer_) {
    buffer_->Stop();
    buffer_->Release();
    buffer_ = nullptr;
  }
  name_.clear();
  if (owner_) {
    if (owner_->window()) KillTimer(owner_->window(), timer_id());
    // Once unlisted, the sound can no longer be found by its timer id, so a tick that still
    // arrives only kills its timer.
    owner_->Unlist(this);
  }
}

LONG DSSound::Release() {
  scoped_sound_lock lock;
  const LONG left = --references_;
  // The count is copied first and the lock is not a member, so nothing of the sound is read after
  // the delete.
  if (left == 0) delete this;
  return left;
}

void DSSound::ApplyVolume() {
  if (!buffer_) return;
  const LONG global_cap = owner_ ? owner_->max_volume() : 0;
  // Volumes are attenuations, so the lowest of the three wins: volume -500, cap -1000 and global
  // cap 0 give -1000. `volume_` keeps -500, which returns once the cap is raised and applied.
  buffer_->SetVolume(std::min({volume_, cap_, global_cap}));
}

HRESULT DSSound::SetVolume(LONG volume) {
  if (volume == volume_) return S_OK;
  volume_ = volume;
  if (!buffer_) return DSERR_INVALIDCALL;
  const LONG global_cap = owner_ ? owner_->max_volume() : 0;
  return buffer_->SetVolume(std::min({volume_, cap_, global_cap}));
}

HRESULT DSSound::Play(DWORD flags) { return buffer_ ? buffer_->Play(0, 0, flags) : DSERR_INVALIDCALL; }

HRESULT DSSound::Stop() { return buffer_ ? buffer_->Stop() : DSERR_INVALIDCALL; }

DWORD DSSound::GetStatus() {
  DWORD status = 0;
  if (buffer_ && FAILED(buffer_->GetStatus(&status))) status = 0;
  return status;
}

HRESULT DSSound::PlayWithCompletion(TIMERPROC procedure, const char* operation) {
  const HRESULT result = Play(0);
  if (FAILED(result)) {
    LogSoundFailure(operation, result);
    return result;
  }
  SetTimer(owner_ ? owner_->window() : nullptr, timer_id(), kSoundCompletionPollMs, procedure);
  return result;
}

HRESULT DSSound::PlayAndDelete() {
  const HRESULT result = PlayWithCompletion(DeleteWhenDoneProc, "DSSound::PlayAndDelete");
  // No timer was set, so nothing else would end the sound; the caller's pointer is dead after a
  // failure too.
  if (FAILED(result)) Destroy(this);
  return result;
}

HRESULT DSSound::PlayAndRelease() {
  const HRESULT result = PlayWithCompletion(ReleaseWhenDoneProc, "DSSound::PlayAndRelease");
  // Drops at once the reference the playback would have held, so the caller gives up one in both
  // outcomes.
  if (FAILED(result)) Release();
  return result;
}

void DSSound::SetStopTimer(LONG target, DWORD duration_ms) {
  scoped_sound_lock lock;
  fade_steps_left_ = kFadeSteps;
  // Integer division drops the remainder: from 0 to -250 the step is -2, 99 ticks reach -198 and
  // the hundredth sets -250 directly. A distance below 100 gives step 0, and the volume changes
  // only at that last tick. With 5000 ms the ticks are set 50 ms apart.
  fade_step_ = (target - volume_) / kFadeSteps;
  fade_target_ = target;
  SetTimer(owner_ ? owner_->window() : nullptr, timer_id(), duration_ms / kFadeSteps, SoundFadeTimerProc);
}

void SoundFadeTimerProc(HWND window, UINT, UINT_PTR id, DWORD) {
  scoped_sound_lock lock;
  DirectSound* const owner = DirectSound::Get();
  DSSound* const sound = owner ? owner->FindByTimerId(id) : nullptr;
  if (!sound) {
    KillTimer(window, id);
    return;
  }
  if (--sound->fade_steps_left_ <= 0) {
    sound->SetVolume(sound->fade_target_);
    KillTimer(window, id);
  } else if (sound->fade_step_ != 0) {
    sound->SetVolume(sound->volume_ + sound->fade_step_);
  }
}

HRESULT DSSound::GetCurrentPosition(DWORD* cursor) {
  DWORD play = 0, write = 0;
  const HRESULT result = buffer_ ? buffer_->GetCurrentPosition(&play, &write) : DSERR_INVALIDCALL;
  if (FAILED(result))
    LogSoundFailure("DSSound::GetCurrentPosition", result);
  else if (cursor)
    *cursor = play;
  // A failure shows only in the log, so a caller presets its cursor, as GetRemainingTime does with
  // 0.
  return 0;
}

HRESULT DSSound::GetLength(double* seconds) {
  *seconds = 0.0;
  if (!buffer_) return DSERR_INVALIDCALL;
  WAVEFORMATEX format{};
  HRESULT result = buffer_->GetFormat(&format, sizeof format, nullptr);
  if (FAILED(result)) return result;
  // A rate of 0 would divide by zero; such a format is as unusable as a compressed one.
  if (format.wFormatTag != WAVE_FORMAT_PCM || format.nAvgBytesPerSec == 0) return DSERR_BADFORMAT;
  DSBCAPS caps{sizeof(DSBCAPS), 0, 0, 0, 0};
  result = buffer_->GetCaps(&caps);
  if (FAILED(result)) return result;
  *seconds = static_cast<double>(caps.dwBufferBytes) / format.nAvgBytesPerSec;
  return result;
}

HRESULT DSSound::GetRemainingTime(double* seconds) {
  DWORD status = 0;
  const bool readable = buffer_ && SUCCEEDED(buffer_->GetStatus(&status));
  if (readable && !(status & DSBSTATUS_PLAYING)) return GetLength(seconds);
  if (readable && (status & DSBSTATUS_LOOPING)) {
    *seconds = std::numeric_limits<double>::infinity();
    return S_OK;
  }
  const HRESULT result = GetLength(seconds);
  if (FAILED(result)) return result;
  DWORD cursor = 0;
  GetCurrentPosition(&cursor);
  WAVEFORMATEX format{};
  buffer_->GetFormat(&format, sizeof format, nullptr);
  DSBCAPS caps{sizeof(DSBCAPS), 0, 0, 0, 0};
  buffer_->GetCaps(&caps);
  // GetLength has already refused compressed formats and a rate of 0. A buffer of 352800 bytes at
  // 176400 bytes per second with the cursor at 88200 leaves 1.5 s; a cursor still at 0 leaves the
  // whole length.
  const double left = (static_cast<double>(caps.dwBufferBytes) - cursor) / format.nAvgBytesPerSec;
  *seconds = std::max(0.0, left);
  return result;
}

HRESULT DSSound::SetName(LPCWSTR name) {
  if (!name) return E_OUTOFMEMORY;
  name_ = name;
  // Tells an empty name from none: name() returns null only while this is false.
  has_name_ = true;
  return S_OK;
}

}  // namespace tovrane
