// Volume levels and volume limits.
#include "app/settings/volume_levels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>

#include "app/settings/settings_values.h"

namespace tovrane {
namespace {

// Derives playback levels in two stages. The settings give each channel a gain, which becomes a
// linear level for music and a logarithmic one for the rest; ComputeChannelLevels stores these.
// Temporary limits then scale a level when it is asked for, without changing the stored one.
// Changes to the limits only mark the state dirty, and the next query works out the lowest factor
// per channel under the lock.
struct VolumeLimit {
  double factor;
  bool music;
  bool others;
};

// The limits and what follows from them. The factors and flags are written under the lock and
// read without it once nothing is dirty.
struct LimitState {
  std::mutex lock;
  std::map<int, VolumeLimit> limits;
  int last_identifier = 0;
  // Set under the lock after a change to the map, and cleared under the same lock, so a change
  // can't be lost between a recomputation and its clearing.
  std::atomic<bool> dirty{false};
  std::atomic<double> music_factor{1.0};
  std::atomic<double> others_factor{1.0};
  std::atomic<bool> music_limited{false};
  std::atomic<bool> others_limited{false};
};

LimitState& Limits() {
  static LimitState state;
  return state;
}

// Drops the fraction and keeps the result within 0 to kFullVolume.
int ClampLevel(const double level) {
  if (level <= 0.0) return 0;
  if (level >= kFullVolume) return kFullVolume;
  return static_cast<int>(level);
}

}  // namespace

ChannelLevels& VolumeLevels() {
  static ChannelLevels levels;
  return levels;
}

int gain_to_volume(const double gain) {
  if (!(gain > 0.0)) return 0;  // also a gain that is not a number
  if (gain >= 1.0) return kFullVolume;
  // Gain 0.5 gives -999.4, cut to -999, so the level is 9001. Gain 0.0001 gives -13280, which the
  // next line raises to -10000, so the level is 0.
  const double attenuation = std::trunc(std::log10(gain) * 3320.0);
  return kFullVolume + static_cast<int>(std::max(-10000.0, std::min(0.0, attenuation)));
}

namespace {
// A channel's gain within 0..1; a factor that is not a number counts as silence.
double ChannelGain(const std::int32_t volume, const std::int32_t mute, const double percent) {
  const SettingsRecord& s = Settings();
  if (s.MasterMute != 0 || mute != 0) return 0.0;
  // The divisor is 100 x 100 x 100, one factor for each percentage: master 100, channel 35 and
  // percent 100 give 0.35.
  const double gain = s.MasterVolume * static_cast<double>(volume) * percent / 1000000.0;
  return gain > 0.0 ? std::min(gain, 1.0) : 0.0;
}
}  // namespace

int GetMusicVolume(const double percent) {
  // Music skips the logarithm: a gain of 0.5 is level 5000 here, where the other channels would
  // get 9001.
  return ClampLevel(std::trunc(ChannelGain(Settings().MusicVolume, Settings().MusicMute, percent) * kFullVolume));
}
int GetSoundVolume(const double percent) {
  return gain_to_volume(ChannelGain(Settings().SoundVolume, Settings().SoundMute, percent));
}
int GetVoiceVolume(const double percent) {
  return gain_to_volume(ChannelGain(Settings().VoiceVolume, Settings().VoiceMute, percent));
}
int GetBackVoiceVolume(const double percent) {
  return gain_to_volume(ChannelGain(Settings().BackVolume, Settings().BackMute, percent));
}

// The stored levels are a snapshot, so a changed volume or mute setting reaches them only when
// this runs again.
void ComputeChannelLevels() {
  ChannelLevels& levels = VolumeLevels();
  levels.music = GetMusicVolume(100.0);
  levels.sound = GetSoundVolume(100.0);
  levels.voice = GetVoiceVolume(100.0);
  levels.voice_copy = levels.voice;
  levels.back = GetBackVoiceVolume(100.0);
}

float& VoiceBoostFactor() {
  static float factor = kDefaultVoiceBoost;
  return factor;
}

int AddVolumeLimit(double factor, const bool music, const bool others) {
  if (std::isnan(factor)) return 0;
  factor = std::clamp(factor, 0.0, 1.0);
  LimitState& state = Limits();
  const std::lock_guard guard(state.lock);
  // Zero is skipped because it is the answer for a refused limit, and the other calls take it to
  // mean no limit.
  if (++state.last_identifier == 0) ++state.last_identifier;
  state.limits[state.last_identifier] = {factor, music, others};
  // A factor of 1 can't lower a minimum that starts at 1, so the cached factors stay right.
  if (factor < 1.0) state.dirty = true;
  return state.last_identifier;
}

void RemoveVolumeLimit(const int identifier) {
  if (identifier == 0) return;
  LimitState& state = Limits();
  const std::lock_guard guard(state.lock);
  // Removing an identifier that isn't registered erases nothing and costs no recomputation.
  if (state.limits.erase(identifier) != 0) state.dirty = true;
}

void SetVolumeLimit(const int identifier, double factor) {
  if (identifier == 0 || std::isnan(factor)) return;
  factor = std::clamp(factor, 0.0, 1.0);
  LimitState& state = Limits();
  const std::lock_guard guard(state.lock);
  const auto found = state.limits.find(identifier);
  if (found == state.limits.end()) return;
  found->second.factor = factor;
  state.dirty = true;
}

MasterVolumeState GetMasterVolumeState() {
  LimitState& state = Limits();
  if (state.dirty) {
    const std::lock_guard guard(state.lock);
    // Starting at 1 makes a channel without limits count as unlimited. Limits of 0.5 and 0.3 on
    // the music give 0.3; they are not multiplied.
    double music = 1.0, others = 1.0;
    for (const auto& [identifier, limit] : state.limits) {
      if (limit.music) music = std::min(music, limit.factor);
      if (limit.others) others = std::min(others, limit.factor);
    }
    state.music_factor = music;
    state.others_factor = others;
    state.music_limited = music < 1.0;
    state.others_limited = others < 1.0;
    // Cleared last, so a thread that sees false without taking the lock also sees the factors and
    // flags stored above.
    state.dirty = false;
  }
  return {state.music_limited, state.others_limited};
}

int get_scaled_volume() {
  const int level = VolumeLevels().music;
  // This call also refreshes music_factor, so it must come before the factor is used below. Level
  // 8000 under a factor of 0.5 becomes 4000.
  if (!GetMasterVolumeState().music_limited) return level;
  const double gain = std::clamp(level / static_cast<double>(kFullVolume), 0.0, 1.0);
  return ClampLevel(std::trunc(gain * Limits().music_factor * kFullVolume));
}

// Undoes the logarithm, applies the factor to the gain and converts back: level 10000 under a
// factor of 0.5 becomes 9001. Without a limit the level returns untouched, which avoids the
// rounding of the round trip.
int scale_volume(const int level) {
  if (!GetMasterVolumeState().others_limited) return level;
  double gain;
  // Level 0 has to mean silence; the power formula would still give a gain of about 0.001.
  if (level - kFullVolume <= -10000) gain = 0.0;
  else if (level >= kFullVolume) gain = 1.0;
  else gain = std::clamp(std::pow(10.0, (level - kFullVolume) / 100.0 / 33.2), 0.0, 1.0);
  return gain_to_volume(gain * Limits().others_factor);
}

namespace test {
void ResetVolumeLimits() {
  LimitState& state = Limits();
  const std::lock_guard guard(state.lock);
  state.limits.clear();
  state.last_identifier = 0;
  // Makes the next query put the cached factors back to 1.
  state.dirty = true;
}
}  // namespace test

}  // namespace tovrane
