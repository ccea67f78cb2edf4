// The DirectSound buffer objects: secondary buffers (a voice of the mixer) and the primary
// buffer (the device's output format and master volume), with their COM reference counts.
#include <algorithm>
#include <atomic>

#include "platform/sound/dsound.h"
#include "platform/sound/dsound_mixer.h"
#include "platform/sound/dsound_objects.h"

namespace platform::sound {
namespace {

// Accepts mono or stereo PCM at 8 or 16 bits whose block size matches: 2 channels of 16 bits need
// nBlockAlign 2 * 16 / 8 = 4. That also rules out a zero nBlockAlign, which InitSecondary and
// SetCurrentPosition divide by. nAvgBytesPerSec is not checked because both users of a format
// recompute it.
bool ValidPcm(const WAVEFORMATEX& f) {
  return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
         (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 &&
         f.nSamplesPerSec >= DSBFREQUENCY_MIN && f.nSamplesPerSec <= DSBFREQUENCY_MAX;
}

// One class serves both kinds of buffer, told apart by primary(). A secondary buffer works on its
// own voice_, a primary one on fields of the shared Mixer, so all primary buffers of a device see
// the same format and volume. The mixer's mutex guards both.
class SoundBuffer final : public IDirectSoundBuffer8 {
 public:
  SoundBuffer(std::shared_ptr<Mixer> mixer, DWORD flags) : mixer_(std::move(mixer)), flags_(flags) {}

  // Runs once, before the buffer is handed out, on a description NewSoundBuffer has already
  // validated. The mixer keeps a raw pointer to voice_, so the object must stay at its address
  // until the destructor removes that pointer.
  HRESULT InitSecondary(const DSBUFFERDESC& desc) {
    voice_.format = *desc.lpwfxFormat;
    voice_.format.cbSize = 0;
    voice_.format.nAvgBytesPerSec = voice_.format.nSamplesPerSec * voice_.format.nBlockAlign;
    // Silence is 0x80 for 8-bit samples, which are unsigned, and 0 for signed 16-bit ones.
    voice_.data.assign(desc.dwBufferBytes, voice_.format.wBitsPerSample == 8 ? 0x80 : 0);
    // Rounds down to whole frames: 10 bytes of 16-bit stereo give 10 / 4 = 2. The 4-byte minimum
    // size guarantees at least one frame.
    voice_.frames = desc.dwBufferBytes / voice_.format.nBlockAlign;
    voice_.frequency = voice_.format.nSamplesPerSec;
    std::lock_guard lock(mixer_->mutex);
    mixer_->voices.push_back(&voice_);
    CountBuffer(1);
    return DS_OK;
  }

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    // A primary buffer refuses the version 8 interface.
    const bool known = iid == IID_IUnknown || iid == IID_IDirectSoundBuffer ||
                       (iid == IID_IDirectSoundBuffer8 && !primary());
    *object = known ? static_cast<IDirectSoundBuffer8*>(this) : nullptr;
    if (!known) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    // The count is kept in a local because the object may be gone by the time it is returned.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // The caller must fill in dwSize first. A primary buffer reports a size of 0, since it owns no
  // sample data.
  HRESULT GetCaps(DSBCAPS* caps) override {
    if (!caps || caps->dwSize != sizeof(DSBCAPS)) return DSERR_INVALIDPARAM;
    caps->dwFlags = flags_ | (primary() ? 0 : DSBCAPS_LOCSOFTWARE);
    caps->dwBufferBytes = primary() ? 0 : static_cast<DWORD>(voice_.data.size());
    caps->dwUnlockTransferRate = 0;
    caps->dwPlayCpuOverhead = 0;
    return DS_OK;
  }

  HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override {
    if (primary()) return DSERR_INVALIDCALL;
    std::lock_guard lock(mixer_->mutex);
    if (play) *play = Mixer::PlayCursor(voice_);
    if (write) *write = Mixer::WriteCursor(voice_);
    return DS_OK;
  }

  HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) override {
    if (!format && !written) return DSERR_INVALIDPARAM;
    // A null format is a size query: the caller learns how many bytes to allocate and then calls
    // again.
    if (!format) {
      *written = sizeof(WAVEFORMATEX);
      return DS_OK;
    }
    if (size < sizeof(WAVEFORMATEX)) return DSERR_INVALIDPARAM;
    std::lock_guard lock(mixer_->mutex);
    *format = primary() ? mixer_->primary_format : voice_.format;
    if (written) *written = sizeof(WAVEFORMATEX);
    return DS_OK;
  }

  // Without the volume flag given at creation the control is unavailable, even for reading. On a
  // primary buffer the value is the device's master volume.
  HRESULT GetVolume(LONG* volume) override {
    if (!volume) return DSERR_INVALIDPARAM;
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    std::lock_guard lock(mixer_->mutex);
    *volume = primary() ? mixer_->master_volume : voice_.volume;
    return DS_OK;
  }

  HRESULT GetPan(LONG* pan) override {
    if (!pan) return DSERR_INVALIDPARAM;
    if (!(flags_ & DSBCAPS_CTRLPAN) || primary()) return DSERR_CONTROLUNAVAIL;
    std::lock_guard lock(mixer_->mutex);
    *pan = voice_.pan;
    return DS_OK;
  }

  HRESULT GetFrequency(DWORD* frequency) override {
    if (!frequency) return DSERR_INVALIDPARAM;
    if (!(flags_ & DSBCAPS_CTRLFREQUENCY) || primary()) return DSERR_CONTROLUNAVAIL;
    std::lock_guard lock(mixer_->mutex);
    *frequency = voice_.frequency;
    return DS_OK;
  }

  HRESULT GetStatus(DWORD* status) override {
    if (!status) return DSERR_INVALIDPARAM;
    std::lock_guard lock(mixer_->mutex);
    if (primary()) {
      *status = primary_playing_ ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : 0;
      return DS_OK;
    }
    DWORD s = 0;
    if (voice_.lost) s |= DSBSTATUS_BUFFERLOST;
    // The looping bit shows only during playback; Stop leaves voice_.looping set, so it must not
    // be reported by itself.
    if (voice_.playing) s |= DSBSTATUS_PLAYING | (voice_.looping ? DSBSTATUS_LOOPING : 0);
    *status = s;
    return DS_OK;
  }

  HRESULT Lock(DWORD offset, DWORD bytes, void** audio1, DWORD* bytes1, void** audio2, DWORD* bytes2,
               DWORD flags) override;

  // Leaves the position alone, so playback starts from wherever the voice stands; a caller who
  // wants the beginning sets position 0 first. Calling it on a playing voice just updates the
  // looping choice.
  HRESULT Play(DWORD reserved, DWORD /*priority*/, DWORD flags) override {
    if (reserved != 0) return DSERR_INVALIDPARAM;
    std::lock_guard lock(mixer_->mutex);
    if (primary()) {
      if (!(flags & DSBPLAY_LOOPING)) return DSERR_INVALIDPARAM;
      // Only GetStatus reads this flag; setting it does not touch the mixer.
      primary_playing_ = true;
      return DS_OK;
    }
    if (voice_.lost) return DSERR_BUFFERLOST;
    voice_.playing = true;
    voice_.looping = (flags & DSBPLAY_LOOPING) != 0;
    return DS_OK;
  }

  HRESULT SetCurrentPosition(DWORD position) override {
    if (primary()) return DSERR_INVALIDCALL;
    if (position >= voice_.data.size()) return DSERR_INVALIDPARAM;
    std::lock_guard lock(mixer_->mutex);
    // The position is a frame index in the upper 32 bits with the lower half cleared. Byte 1003 of
    // a 4-byte-per-frame buffer becomes frame 250, so a position inside a frame snaps back to its
    // start. The cast comes before the shift, which would otherwise lose the index in 32 bits.
    voice_.position = static_cast<std::uint64_t>(position / voice_.format.nBlockAlign) << 32;
    return DS_OK;
  }

  HRESULT SetFormat(LPCWAVEFORMATEX format) override;

  // The missing control is reported before a bad value. Both limits, -10000 and 0, are allowed.
  HRESULT SetVolume(LONG volume) override {
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    std::lock_guard lock(mixer_->mutex);
    (primary() ? mixer_->master_volume : voice_.volume) = volume;
    return DS_OK;
  }

  HRESULT SetPan(LONG pan) override {
    if (!(flags_ & DSBCAPS_CTRLPAN) || primary()) return DSERR_CONTROLUNAVAIL;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
    std::lock_guard lock(mixer_->mutex);
    voice_.pan = pan;
    return DS_OK;
  }

  HRESULT SetFrequency(DWORD frequency) override {
    if (!(flags_ & DSBCAPS_CTRLFREQUENCY) || primary()) return DSERR_CONTROLUNAVAIL;
    if (frequency != DSBFREQUENCY_ORIGINAL && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
      return DSERR_INVALIDPARAM;
    std::lock_guard lock(mixer_->mutex);
    // Zero means the format's own rate: a 22050 Hz buffer slowed to 11025 returns to 22050. The
    // stored value is thus never 0, and GetFrequency reports the real rate.
    voice_.frequency = frequency == DSBFREQUENCY_ORIGINAL ? voice_.format.nSamplesPerSec : frequency;
    return DS_OK;
  }

  HRESULT Stop() override {
    std::lock_guard lock(mixer_->mutex);
    if (primary()) primary_playing_ = false;
    else voice_.playing = false;
    return DS_OK;
  }

  // Lock hands out pointers straight into voice_.data, so nothing has to be copied back; the call
  // just checks the regions. A null second region is normal for a span that did not wrap.
  HRESULT Unlock(void* audio1, DWORD bytes1, void* audio2, DWORD bytes2) override {
    if (primary()) return DSERR_INVALIDCALL;
    if (!Inside(audio1, bytes1) || (audio2 && !Inside(audio2, bytes2))) return DSERR_INVALIDPARAM;
    return DS_OK;
  }

  // Clears the lost mark but does not resume playback, which Lose stopped; the caller has to call
  // Play again.
  HRESULT Restore() override {
    std::lock_guard lock(mixer_->mutex);
    voice_.lost = false;
    return DS_OK;
  }

  void Lose() {
    std::lock_guard lock(mixer_->mutex);
    voice_.lost = true;
    voice_.playing = false;
  }

 private:
  // Private, so the object can only end through Release. The voice leaves the mixer before its
  // memory goes away.
  ~SoundBuffer() {
    if (primary()) return;
    {
      // This lock must end before ForgetBuffer takes live_mutex. LoseAllBuffers takes live_mutex
      // first and the mixer's mutex second, so holding both here in the opposite order could
      // deadlock.
      std::lock_guard lock(mixer_->mutex);
      std::erase(mixer_->voices, &voice_);
    }
    CountBuffer(-1);
    ForgetBuffer(this);
  }

  bool primary() const { return (flags_ & DSBCAPS_PRIMARYBUFFER) != 0; }
  bool Inside(const void* p, DWORD bytes) const {
    const BYTE* b = static_cast<const BYTE*>(p);
    const BYTE* begin = voice_.data.data();
    return b && b >= begin && bytes <= static_cast<std::size_t>(begin + voice_.data.size() - b);
  }

  std::shared_ptr<Mixer> mixer_;
  // Fixed at construction, so primary() can be asked without the lock.
  const DWORD flags_;
  // Starts at 1: the creator's own reference.
  std::atomic<ULONG> references_{1};
  Voice voice_;
  bool primary_playing_ = false;
};

HRESULT SoundBuffer::Lock(DWORD offset, DWORD bytes, void** audio1, DWORD* bytes1, void** audio2, DWORD* bytes2,
                          DWORD flags) {
  if (primary()) return DSERR_INVALIDCALL;
  if (!audio1 || !bytes1) return DSERR_INVALIDPARAM;
  const DWORD size = static_cast<DWORD>(voice_.data.size());
  std::lock_guard lock(mixer_->mutex);
  if (voice_.lost) return DSERR_BUFFERLOST;
  // Read under the lock and replaces the caller's offset, which is then ignored.
  if (flags & DSBLOCK_FROMWRITECURSOR) offset = Mixer::WriteCursor(voice_);
  if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
  if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
  // With 1000 bytes, offset 900 and a request for 300, the first region is 100 bytes and the
  // second 200. Since bytes never exceeds size, the second region ends at or before offset and the
  // two cannot overlap.
  const DWORD first = std::min(bytes, size - offset);
  *audio1 = voice_.data.data() + offset;
  *bytes1 = first;
  // A span that runs past the end continues at the start of the buffer: the second region.
  const DWORD second = bytes - first;
  if (audio2) *audio2 = second ? voice_.data.data() : nullptr;
  // A caller that passes no audio2 gets just the part up to the end of the buffer, with a second
  // length of 0.
  if (bytes2) *bytes2 = audio2 ? second : 0;
  return DS_OK;
}

HRESULT SoundBuffer::SetFormat(LPCWAVEFORMATEX format) {
  if (!primary()) return DSERR_INVALIDCALL;
  if (!format) return DSERR_INVALIDPARAM;
  if (!ValidPcm(*format)) return DSERR_BADFORMAT;
  {
    std::lock_guard lock(mixer_->mutex);
    if (mixer_->cooperative_level < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
    mixer_->primary_format = *format;
    mixer_->primary_format.cbSize = 0;
    mixer_->primary_format.nAvgBytesPerSec = format->nSamplesPerSec * format->nBlockAlign;
    // A change of channels or sample width alone needs no reopening; only a new rate does.
    if (mixer_->output_rate == format->nSamplesPerSec) return DS_OK;
    mixer_->output_rate = format->nSamplesPerSec;
  }
  // The output follows the primary rate; reopening it may only fail if the device vanished.
  if (mixer_->output_id != 0 && !OpenOutput(*mixer_)) return DSERR_NODRIVER;
  return DS_OK;
}

// Guards the list of live secondary buffers. Where the mixer's mutex is needed too, this one is
// taken first.
std::mutex live_mutex;
// The pointers do not own the buffers or hold references; each destructor removes its own entry
// through ForgetBuffer.
std::vector<SoundBuffer*>& live_buffers() {
  static std::vector<SoundBuffer*> buffers;
  return buffers;
}

}  // namespace

void ForgetBuffer(void* buffer) {
  std::lock_guard lock(live_mutex);
  std::erase(live_buffers(), static_cast<SoundBuffer*>(buffer));
}

HRESULT NewSoundBuffer(const std::shared_ptr<Mixer>& mixer, LPCDSBUFFERDESC desc, IDirectSoundBuffer** out) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = nullptr;
  if (!desc || (desc->dwSize != sizeof(DSBUFFERDESC) && desc->dwSize != kDsBufferDescSize32)) return DSERR_INVALIDPARAM;
  if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
    // A primary buffer takes no size or format here; its format is set later through SetFormat. It
    // is neither counted nor listed as live, and forced failures do not apply to it.
    if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
    *out = new SoundBuffer(mixer, desc->dwFlags);
    return DS_OK;
  }
  if (!desc->lpwfxFormat || desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX)
    return DSERR_INVALIDPARAM;
  if (!ValidPcm(*desc->lpwfxFormat)) return DSERR_BADFORMAT;
  if ((desc->dwFlags & DSBCAPS_CTRL3D) && desc->lpwfxFormat->nChannels != 1) return DSERR_INVALIDPARAM;
  // Taken after validation, so a call with a bad description does not use up one of the forced
  // failures.
  if (const HRESULT forced = TakeBufferCreationFailure(); FAILED(forced)) return forced;
  auto* buffer = new SoundBuffer(mixer, desc->dwFlags);
  buffer->InitSecondary(*desc);
  {
    std::lock_guard lock(live_mutex);
    live_buffers().push_back(buffer);
  }
  *out = buffer;
  return DS_OK;
}

// Holding live_mutex keeps every listed buffer alive during the loop, as a destructor cannot
// finish until ForgetBuffer gets this mutex.
void LoseAllBuffers() {
  std::lock_guard lock(live_mutex);
  for (SoundBuffer* buffer : live_buffers()) buffer->Lose();
}

}  // namespace platform::sound
