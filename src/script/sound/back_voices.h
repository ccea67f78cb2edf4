// The back-voice channels: numbered channels that keep drawing murmurs from their entries in a
// shuffled order, fade a voice out when its speaker talks in a main voice, and are stepped once
// a frame by the scene. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "device/sound/direct_sound.h"
#include "tlib/sys/random.h"

namespace tovrane::script {

// The smallest negative normal double: a channel timer set to it checks on its next step.
inline constexpr double kCheckAtOnce = -2.2250738585072014e-308;
// Seconds between a channel's checks, and the level a fading voice loses per second.
inline constexpr double kBackVoiceCheckPeriod = 0.5;
inline constexpr double kBackVoiceFadePerSecond = 2.0;

struct back_voice_entry {
  std::u16string name;
  std::int32_t volume_percent = 0;
};

struct back_voice_fade {
  DSSound* sound = nullptr;  // one reference
  double level = 1.0;
};

struct back_voice_channel {
  back_voice_channel();
  ~back_voice_channel();
  back_voice_channel(const back_voice_channel&) = delete;
  back_voice_channel& operator=(const back_voice_channel&) = delete;

  std::vector<back_voice_entry> entries;
  // The draw order: indices into `entries`, taken from the back.
  std::vector<std::size_t> bag;
  xorshift128_t rng{};
  DSSound* current = nullptr;  // one reference
  std::deque<back_voice_fade> fading;
  std::u16string current_name;
  bool active = false;
  double timer = 0.0;
};

// The channels by number, created on first use.
std::map<std::int32_t, back_voice_channel>& voice_players();
back_voice_channel& back_voice_channel_at(std::int32_t channel);

// The current voice starts fading out; the channel stops drawing and forgets its entries.
void back_voice_stop(std::int32_t channel);
// Stops the current and every fading voice at once and empties the channel.
void back_voice_halt(std::int32_t channel);
// One frame of `dt` seconds of a channel.
void back_voice_step(std::int32_t channel, double dt);

// `_backvoice`'s body: stops the channel and gives it the named pairs (channel 0 does nothing).
void back_voice_start(std::int32_t channel, const std::vector<back_voice_entry>& pairs);
// `_stopbackvoice`'s body: 0 stops every channel.
void back_voice_stop_command(std::int32_t channel);
// Halts and removes every channel (the scene's teardown; before the sound device goes).
void back_voice_halt_all();
// Every channel checks on its next step.
void back_voice_check_at_once();

namespace test {
// Channels created from now on start their generator at this state (null: fresh seeds).
void SetBackVoiceSeed(const xorshift128_t* seed);
// Halts and removes every channel.
void ResetBackVoices();
}  // namespace test

}  // namespace tovrane::script
