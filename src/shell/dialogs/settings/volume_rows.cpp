// The sound page's rows and their sample players.
#include "shell/dialogs/settings/volume_rows.h"

#include <algorithm>

#include "app/settings/volume_levels.h"
#include "core/sound/sound_buffer.h"
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/window.h"
#include "tlib/files/file_names.h"

namespace tovrane::shell {
namespace {
constexpr DWORD kSampleBufferFlags = 0x80;  // volume control
constexpr int kMaxPercent = 100;
}  // namespace

void ApplyChannelVolume(DSSound& sound, const int level) {
  LONG target = level - kFullVolume;
  if (sound.volume_percent < 100) target = sound::volume_to_gain(target, static_cast<float>(sound.volume_percent) / 100.0f);
  if (target != sound.volume()) sound.SetVolume(target);  // within the sound's and the device's caps
}

// ---- VolumeSamplePlayer --------------------------------------------------------------------

VolumeSamplePlayer::VolumeSamplePlayer(int kind, std::u16string sample, const int* volume, boost_t boost,
                                       bool all_of_kind)
    : kind_(kind), sample_(std::move(sample)), volume_(volume), boost_(boost), all_of_kind_(all_of_kind) {}

// The sample may have gone with the sound device (made again, or shut down).
bool VolumeSamplePlayer::still_there() {
  if (!sound_) return false;
  const scoped_sound_lock lock;
  DirectSound* const device = DirectSound::Get();
  if (device && device->Lists(sound_)) return true;
  sound_ = nullptr;
  playing_ = false;
  return false;
}

bool VolumeSamplePlayer::play() {
  const float factor = boost_.on && boost_.factor && *boost_.on ? *boost_.factor : 1.0f;
  if (factor != factor_) {
    factor_ = factor;
    if (still_there()) sound_->Release();  // its buffer was made with the old factor
    sound_ = nullptr;
    playing_ = false;
  }
  if (still_there()) {
    if (!loop_) {
      sound_->Stop();
      if (IDirectSoundBuffer8* buffer = sound_->buffer()) buffer->SetCurrentPosition(0);
      playing_ = SUCCEEDED(sound_->Play(0));
    }
  } else if (DirectSound* const device = DirectSound::Get(); device && !sample_.empty()) {
    const LPCWSTR built = CreateFileName(ResourceFileNames, kind_ == DSSound::kVoice ? VoiceFileKind : SoundFileKind,
                                         sample_.c_str());
    const std::u16string path = built ? built : u"";
    DSSound* made = nullptr;
    if (!path.empty() && SUCCEEDED(device->CreateWaveBuffer(path.c_str(), &made, kSampleBufferFlags, 0, factor_)) && made) {
      made->kind = kind_;
      made->volume_percent = percent_;
      sound_ = made;
      playing_ = SUCCEEDED(made->Play(loop_ ? DSBPLAY_LOOPING : 0));
    }
  }
  apply_volume();
  return playing_;
}

void VolumeSamplePlayer::stop() {
  if (still_there()) sound_->Release();
  sound_ = nullptr;
  playing_ = false;
  apply_volume();
}

void VolumeSamplePlayer::set_percent(int percent) {
  percent_ = std::clamp(percent, 0, kMaxPercent);
  if (still_there()) sound_->volume_percent = percent_;
}

void VolumeSamplePlayer::apply_volume() {
  DirectSound* const device = DirectSound::Get();
  if (!device) return;
  if (!all_of_kind_) {
    if (still_there()) ApplyChannelVolume(*sound_, *volume_);
    return;
  }
  const scoped_sound_lock lock;
  for (DSSound* const sound : device->sounds())
    if (sound->kind == kind_) ApplyChannelVolume(*sound, *volume_);
}

// ---- volume_t ------------------------------------------------------------------------------

volume_t::volume_t(int trackbar, int edit, int toggle, int percent, std::int32_t* volume, std::int32_t* mute)
    : trackbar_{trackbar}, edit_{edit}, toggle_{toggle}, percent_{percent}, volume_(volume), mute_(mute) {}

void volume_t::attach(HWND page) {
  page_ = page;
  for (control_t* control : {&trackbar_, &edit_, &toggle_, &percent_}) control->window = GetDlgItem(page, control->id);
  SendMessageW(trackbar_.window, TBM_SETTICFREQ, 1000, 0);  // ticks at the ends only
  SendMessageW(trackbar_.window, TBM_SETRANGE, TRUE, MAKELPARAM(0, kMaxPercent));
  SendMessageW(edit_.window, EM_LIMITTEXT, 5, 0);
  refresh_value();
  refresh_mute();
  notify(attached);
}

void volume_t::refresh_value() {
  if (SendMessageW(trackbar_.window, TBM_GETPOS, 0, 0) != *volume_) SendMessageW(trackbar_.window, TBM_SETPOS, TRUE, *volume_);
  BOOL valid = FALSE;
  const UINT shown = GetDlgItemInt(page_, edit_.id, &valid, FALSE);
  if (!valid || static_cast<std::int64_t>(shown) != *volume_) SetDlgItemInt(page_, edit_.id, static_cast<UINT>(*volume_), FALSE);
  preview_refresh();
}

void volume_t::refresh_mute() {
  const UINT check = *mute_ ? BST_CHECKED : BST_UNCHECKED;
  if (SendMessageW(toggle_.window, BM_GETCHECK, 0, 0) != static_cast<LRESULT>(check))
    SendMessageW(toggle_.window, BM_SETCHECK, check, 0);
  const BOOL usable = notify(silenced) == 0 ? TRUE : FALSE;
  for (const control_t* control : {&trackbar_, &edit_, &percent_}) EnableWindow(control->window, usable);
  preview_refresh();
}

bool volume_t::on_hscroll(HWND scrolled, int code) {
  if (!scrolled || scrolled != trackbar_.window) return false;
  const int position = std::clamp(static_cast<int>(SendMessageW(scrolled, TBM_GETPOS, 0, 0)), 0, kMaxPercent);
  if (position != *volume_) {
    *volume_ = position;
    notify(volume_changed);
    refresh_value();
  }
  if (code == TB_THUMBTRACK) preview_start();
  else if (code == TB_THUMBPOSITION) preview_stop();
  return true;
}

bool volume_t::on_command(int control, int code) {
  if (control == edit_.id && code == EN_UPDATE) {
    BOOL valid = FALSE;
    const UINT typed = GetDlgItemInt(page_, edit_.id, &valid, FALSE);
    const auto volume = static_cast<std::int32_t>(std::min<UINT>(typed, kMaxPercent));
    if (valid && volume != *volume_) {
      *volume_ = volume;
      notify(volume_changed);
    }
    refresh_value();  // text that is not a number gives way to the volume
    return true;
  }
  if (control == toggle_.id && code == BN_CLICKED) {
    *mute_ = SendMessageW(toggle_.window, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    notify(volume_changed);
    notify(mute_changed);
    refresh_mute();
    return true;
  }
  return false;
}

void volume_t::reset() {
  preview_stop();
  notify(reset_to_default);
  notify(volume_changed);
  notify(mute_changed);
  refresh_value();
  refresh_mute();
}

}  // namespace tovrane::shell
