// The rows of the sound page: one per channel (master, music, sound effects, voices, back
// voices), each a mute toggle, a 0-100 track bar, a number field and its "%". A row changes its
// setting at once and tells its channel through a notify function; the rows of effects and
// voices play a looping sample while their thumb is dragged, and every sound of their kind that
// plays meanwhile follows the new volume. The rows are made once per run and attached to each
// page the dialog opens. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "device/sound/direct_sound.h"
#include "platform/kernel/types.h"

namespace tovrane::shell {

// Applies a channel's effective volume (0..10000) to a sound, lowered by the sound's own
// percentage below 100; only when it differs from what the sound has.
void ApplyChannelVolume(DSSound& sound, int level);

// A sample of a channel, played at the channel's effective volume.
class VolumeSamplePlayer {
 public:
  struct boost_t {  // voices play louder by `factor` while `on` is nonzero
    const std::int32_t* on;
    const float* factor;
  };
  VolumeSamplePlayer(int kind, std::u16string sample, const int* volume, boost_t boost, bool all_of_kind);
  VolumeSamplePlayer(const VolumeSamplePlayer&) = delete;
  VolumeSamplePlayer& operator=(const VolumeSamplePlayer&) = delete;

  // Starts the sample (a looping one that plays goes on), made again when the boost changed
  // since it was made; then applies the volume. Whether the sample plays.
  bool play();
  // Releases the sample and applies the volume.
  void stop();
  // Every live sound of the kind (or only the sample) at the channel's volume; nothing without
  // a sound device.
  void apply_volume();
  // The percentage the sample itself plays at (100 unless set).
  void set_percent(int percent);

 private:
  bool still_there();
  int kind_;
  std::u16string sample_;
  const int* volume_;
  boost_t boost_;
  float factor_ = 1.0f;
  bool loop_ = true;
  bool all_of_kind_;
  bool playing_ = false;
  int percent_ = 100;
  DSSound* sound_ = nullptr;
};

// One row of the sound page.
class volume_t {
 public:
  enum notify_t : int { attached = 0, volume_changed = 1, mute_changed = 2, reset_to_default = 3, silenced = 4 };
  using notify_fn = std::function<long(notify_t)>;
  struct control_t {
    int id;
    HWND window = nullptr;
  };
  // The ids of the track bar, the number field, the mute toggle and the "%" label.
  volume_t(int trackbar, int edit, int toggle, int percent, std::int32_t* volume, std::int32_t* mute);
  virtual ~volume_t() = default;
  volume_t(const volume_t&) = delete;
  volume_t& operator=(const volume_t&) = delete;

  void set_notify(notify_fn notify) { notify_ = std::move(notify); }
  long notify(notify_t code) const { return notify_ ? notify_(code) : 0; }

  void attach(HWND page);
  // The row's own track bar moved: its position becomes the volume; a thumb drag plays the
  // preview and its release stops it. False for another window's scroll.
  bool on_hscroll(HWND scrolled, int code);
  // The number typed (100 at most) or the mute toggle clicked; false for other controls.
  bool on_command(int control, int code);
  void reset();
  void refresh_value();
  // The toggle shows the mute; the track bar, number and "%" are usable unless silenced.
  void refresh_mute();

  virtual void preview_start() {}
  virtual void preview_stop() {}
  virtual void preview_refresh() {}

 private:
  HWND page_ = nullptr;
  control_t trackbar_, edit_, toggle_, percent_;
  std::int32_t* volume_;
  std::int32_t* mute_;
  notify_fn notify_;
};

// A row with a sample: sound effects, voices and back voices.
class se_volume_t final : public volume_t {
 public:
  se_volume_t(int trackbar, int edit, int toggle, int percent, std::int32_t* volume, std::int32_t* mute,
              int kind, std::u16string sample, const int* level, VolumeSamplePlayer::boost_t boost, bool all_of_kind)
      : volume_t(trackbar, edit, toggle, percent, volume, mute),
        player_(kind, std::move(sample), level, boost, all_of_kind) {}
  void preview_start() override { player_.play(); }
  void preview_stop() override { player_.stop(); }
  void preview_refresh() override { player_.apply_volume(); }

 private:
  VolumeSamplePlayer player_;
};

}  // namespace tovrane::shell
