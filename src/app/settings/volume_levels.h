// Volume levels on the 0..10000 scale of the sound layer: music is linear (level / 10000 is the
// gain), every other sound logarithmic (10000 + 3320 x log10 gain). The four channel levels
// (the effective volumes every sound plays at) follow from the volume settings; volume limits
// let any part of the game lower the music or the other sounds for a while, the strongest active
// limit per channel winning. Limits may be added and removed from any thread (the volume-limit
// lock); the rest is main thread only.
#pragma once

#include <cstdint>

namespace tovrane {

inline constexpr int kFullVolume = 10000;

struct ChannelLevels {
  int music = kFullVolume;  // linear
  int sound = kFullVolume;  // logarithmic
  int voice = kFullVolume;
  int voice_copy = kFullVolume;  // the second user's copy of the voice level
  int back = kFullVolume;
};

ChannelLevels& VolumeLevels();

// The logarithmic level of a gain.
int gain_to_volume(double gain);

// The effective volume of a channel at `percent` percent of its setting (the settings use 100;
// the battle presentation lowers effects and voices for a while): the gain is channel% x master%
// x percent / 1000000 within 0..1, and 0 while master or the channel is muted. Music answers the
// linear level, the others the logarithmic one.
int GetMusicVolume(double percent);
int GetSoundVolume(double percent);
int GetVoiceVolume(double percent);
int GetBackVoiceVolume(double percent);
// The channel levels from the volume and mute settings (at 100 %).
void ComputeChannelLevels();

// How much louder voices are decoded while "VoicePower" is on: process-wide, 2.0 at start and
// after the sound settings are reset.
inline constexpr float kDefaultVoiceBoost = 2.0f;
float& VoiceBoostFactor();

// Registers a limit (factor clamped to [0, 1]) for the music and/or the other sounds; answers
// its identifier (never 0), or 0 when the factor is not a number.
int AddVolumeLimit(double factor, bool music, bool others);
// Removes a limit; 0 does nothing.
void RemoveVolumeLimit(int identifier);
// Gives a registered limit a new factor (clamped to [0, 1]); 0, an identifier no longer
// registered or a factor that is not a number changes nothing.
void SetVolumeLimit(int identifier, double factor);

struct MasterVolumeState {
  bool music_limited;
  bool others_limited;
};
// Whether each channel is limited now (recomputed only after a change).
MasterVolumeState GetMasterVolumeState();
// The music level under the active limits.
int get_scaled_volume();
// A logarithmic level under the active limits of the other sounds.
int scale_volume(int level);

namespace test {
// Drops every limit and restarts the identifiers.
void ResetVolumeLimits();
}  // namespace test

}  // namespace tovrane
