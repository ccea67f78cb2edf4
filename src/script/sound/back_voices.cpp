// The back-voice channels: their entries, the shuffled bag, the speaker and mute rules and the
// fade-out of voices leaving.
#include "script/sound/back_voices.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "app/settings/settings_values.h"
#include "app/settings/volume_levels.h"
#include "core/sound/sound_buffer.h"
#include "script/state/scene_state.h"
#include "script/sound/story_voices.h"

namespace tovrane::script {

namespace {

// Plays background voices on numbered channels. back_voice_start only fills a channel;
// back_voice_step, called every frame, moves its fades on and, at intervals, checks whether to
// fade, keep or replace the current voice. New voices come from a shuffled bag of entry indices. A
// voice's single reference moves from `current` to the fading list and is released by whatever
// takes it out. Stopping a channel leaves its voice to fade over later steps, while halting ends
// it at once.
std::optional<xorshift128_t>& TestSeed() {
  static std::optional<xorshift128_t> seed;
  return seed;
}

bool IsPlaying(DSSound* const sound) { return (sound->GetStatus() & DSBSTATUS_PLAYING) != 0; }

// A uniform index in 0..last, rejecting the uneven top of the 32-bit range.
std::uint32_t UniformIndex(xorshift128_t& rng, const std::uint32_t last) {
  // For last = 2 the range is 3 and the limit 4294967295, so only the draw 4294967295 is repeated
  // and each index keeps equal odds. The 64-bit type lets the range reach 2^32 without wrapping to
  // zero.
  const std::uint64_t range = std::uint64_t{last} + 1;
  const std::uint64_t limit = (std::uint64_t{1} << 32) - (std::uint64_t{1} << 32) % range;
  std::uint64_t draw;
  do draw = xorshift128_step(rng);
  while (draw >= limit);
  return static_cast<std::uint32_t>(draw % range);
}

// Each entry goes in twice, so it is drawn twice before the next refill and can come up back to
// back. The bag holds indices, so it must be emptied whenever the entries change.
void RefillBag(back_voice_channel& c) {
  c.bag.clear();
  for (std::size_t i = 0; i < c.entries.size(); ++i) {
    c.bag.push_back(i);
    c.bag.push_back(i);
  }
  for (std::size_t i = 1; i < c.bag.size(); ++i) {
    const std::size_t j = UniformIndex(c.rng, static_cast<std::uint32_t>(i));
    if (j != i) std::swap(c.bag[i], c.bag[j]);
  }
}

// The back-voice level of a sound played at `factor` of the channel.
LONG BackLevel(const double factor) {
  const LONG level = scale_volume(VolumeLevels().back) - kFullVolume;
  return sound::volume_to_gain(level, static_cast<float>(factor));
}

// Hands the reference over without adding one. current_name stays, so SpeakerTalks goes on holding
// back new voices while that speaker talks.
void FadeCurrent(back_voice_channel& c) {
  if (!c.current) return;
  c.fading.push_back({c.current, 1.0});
  c.current = nullptr;
}

void StepFading(back_voice_channel& c, const double dt) {
  for (auto it = c.fading.begin(); it != c.fading.end();) {
    DSSound* const sound = it->sound;
    bool drop = !IsPlaying(sound);
    if (!drop) {
      // At 2.0 per second a full level is gone after half a second. A sound of 60 percent at level
      // 0.5 is played at a factor of 0.3.
      it->level -= kBackVoiceFadePerSecond * dt;
      const double volume = sound->volume_percent * it->level / 100.0;
      if (volume <= 0.0) {
        sound->Stop();
        drop = true;
      } else {
        sound->SetVolume(BackLevel(volume));  // applied under both maximums when it changed
      }
    }
    if (drop) {
      sound->Release();
      it = c.fading.erase(it);
    } else {
      ++it;
    }
  }
}

// A listed main voice of the back voice's speaker plays.
bool SpeakerTalks(const back_voice_channel& c) {
  // Compares table rows, not names, so a different line of the same speaker also counts.
  const int row = character_voice_row(c.current_name);
  for (DSSound* const sound : voice_list()) {
    const std::u16string* name = sound->name();
    if (name && IsPlaying(sound) && character_voice_row(*name) == row) return true;
  }
  return false;
}

void DrawNext(back_voice_channel& c) {
  if (c.entries.empty()) return;
  if (c.bag.empty()) RefillBag(c);
  const back_voice_entry entry = c.entries[c.bag.back()];
  // Taken out before the voice is opened, so an entry that fails to open is passed over and the
  // next one is tried at the next check.
  c.bag.pop_back();
  DSSound* sound = nullptr;
  int percent = 0;
  if (FAILED(voice_open(entry.name, false, &sound, &percent)) || !sound) return;
  // An entry at 80 percent of a voice at 50 percent gives 40. The product is made in 64 bits, as
  // the entry's number has no limit here.
  const std::int64_t volume = std::clamp<std::int64_t>(std::int64_t{entry.volume_percent} * percent / 100, 0, 100);
  sound->volume_percent = static_cast<int>(volume);
  c.current = sound;
  c.current_name = entry.name;
  sound->SetVolume(BackLevel(static_cast<double>(volume) / 100.0));
  sound->Play(0);
}

}  // namespace

back_voice_channel::back_voice_channel() {
  if (TestSeed()) {
    rng = *TestSeed();
    return;
  }
  random_seed_t seed{};
  make_random_seed(seed);
  rng = {seed.words[0], seed.words[1], seed.words[2], seed.words[3]};
}

// Releases without stopping, so back_voice_halt must come first where the sounds have to end.
back_voice_channel::~back_voice_channel() {
  if (current) current->Release();
  for (const back_voice_fade& fade : fading) fade.sound->Release();
}

std::map<std::int32_t, back_voice_channel>& voice_players() {
  static std::map<std::int32_t, back_voice_channel> channels;
  return channels;
}

back_voice_channel& back_voice_channel_at(const std::int32_t channel) {
  // Builds the channel in place, since it can be neither copied nor moved. Map references stay
  // valid when other channels are added.
  return voice_players().try_emplace(channel).first->second;
}

// The voice fades only as long as back_voice_step keeps being called for this channel.
void back_voice_stop(const std::int32_t channel) {
  back_voice_channel& c = back_voice_channel_at(channel);
  FadeCurrent(c);
  c.active = false;
  c.bag.clear();
  c.entries.clear();
}

void back_voice_halt(const std::int32_t channel) {
  back_voice_channel& c = back_voice_channel_at(channel);
  if (c.current) {
    c.current->Stop();
    c.current->Release();
    c.current = nullptr;
  }
  for (const back_voice_fade& fade : c.fading) {
    fade.sound->Stop();
    fade.sound->Release();
  }
  c.fading.clear();
  c.current_name.clear();
  c.active = false;
  c.bag.clear();
  c.entries.clear();
}

void back_voice_step(const std::int32_t channel, const double dt) {
  back_voice_channel& c = back_voice_channel_at(channel);
  StepFading(c, dt);
  // From 0.5 with steps of 0.125 the fourth step reaches 0 and checks. An idle channel returns
  // below without a new period, so once its timer has run out, a later start is checked on its
  // next step.
  if (c.timer >= 0.0) c.timer -= dt;
  if (c.timer > 0.0 || (!c.current && !c.active)) return;
  c.timer = kBackVoiceCheckPeriod;
  const bool muted = Settings().BackMute != 0;
  if (SpeakerTalks(c)) {
    FadeCurrent(c);
    return;
  }
  if (c.current && IsPlaying(c.current)) {
    if (!muted) return;
    // Leaves `current` null, so the block for a stopped voice is skipped and the reference is not
    // released twice.
    FadeCurrent(c);
  }
  if (c.current) {  // it has stopped
    c.current->Release();
    c.current = nullptr;
    c.current_name.clear();
  }
  // Muting leaves `active` set, so drawing resumes at a check after the mute ends.
  if (c.active && !muted) DrawNext(c);
}

void back_voice_start(const std::int32_t channel, const std::vector<back_voice_entry>& pairs) {
  if (channel == 0) return;
  // Runs even when no pair has a name, so such a call just stops the channel.
  back_voice_stop(channel);
  back_voice_channel& c = back_voice_channel_at(channel);
  for (const back_voice_entry& pair : pairs)
    if (!pair.name.empty()) c.entries.push_back(pair);
  // During fast-forward `active` keeps the false set by back_voice_stop: the entries are stored
  // but none is drawn.
  if (!scene_state().fast_forward) c.active = !c.entries.empty();
}

void back_voice_stop_command(const std::int32_t channel) {
  if (channel != 0) {
    back_voice_stop(channel);
    return;
  }
  // The lookup inside back_voice_stop finds an existing number, so the map does not change during
  // the loop.
  for (auto& [number, c] : voice_players()) back_voice_stop(number);
}

void back_voice_halt_all() {
  for (auto& [number, c] : voice_players()) back_voice_halt(number);
  voice_players().clear();
}

void back_voice_check_at_once() {
  // The value is below zero, so the next step leaves it alone and passes the timer test whatever
  // its dt.
  for (auto& [number, c] : voice_players()) c.timer = kCheckAtOnce;
}

namespace test {
void SetBackVoiceSeed(const xorshift128_t* const seed) {
  TestSeed() = seed ? std::optional<xorshift128_t>(*seed) : std::nullopt;
}
void ResetBackVoices() { back_voice_halt_all(); }
}  // namespace test

}  // namespace tovrane::script
