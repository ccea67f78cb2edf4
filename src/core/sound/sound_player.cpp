// The sound player: instances from cached buffers with their gain, pan and volume, effects by
// name and voice lines from the voice table.
#include "core/sound/sound_player.h"

#include <algorithm>
#include <cmath>

#include "core/lua/story_engine.h"
#include "core/sound/channel_volumes.h"
#include "core/sound/sound_recorder.h"
#include "device/sound/direct_sound.h"
#include "device/sound/sound_decode.h"
#include "device/sound/sound_volume.h"
#include "tlib/sys/random.h"

namespace tovrane::sound {
namespace {

// Turns a name or a set of voice requests into started DirectSound instances. Both entry points
// tell a living recorder first, refuse empty or silent requests and fetch a decoded buffer through
// get_buffer, after which buffer_t::play settles the gain and starts the instances. Several voice
// requests are looked up, shuffled, sorted by speaker priority and tried until one plays, and each
// record draws among its own names. All draws advance one shared generator state.
constexpr LONG kSilent = -10000;

// The voice shuffle generator: xorshift 13/17/5, seeded before main from the process's seed.
std::uint32_t& ShuffleState() {
  static std::uint32_t state = [] {
    random_seed_t seed{};
    const std::uint32_t word = make_random_seed(seed).words[0];
    // Xorshift maps 0 to 0 for ever, so a zero seed word is replaced by 1.
    return word != 0 ? word : 1u;
  }();
  return state;
}
const std::uint32_t g_seeded_before_main = ShuffleState();

std::uint32_t NextShuffle() {
  std::uint32_t& x = ShuffleState();
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  return x;
}

// A uniform integer in 0..last, by rejection of the uneven top of the 32-bit range.
std::uint32_t UniformDraw(const std::uint32_t last) {
  if (last == 0xFFFFFFFFu) return NextShuffle();
  const std::uint64_t range = std::uint64_t{last} + 1;
  // For last = 2 the range is 3 and 2^32 % 3 is 1, so the limit is 4294967295: that one value is
  // drawn again, and the rest divide evenly among 0, 1 and 2.
  const std::uint64_t limit = (std::uint64_t{1} << 32) - (std::uint64_t{1} << 32) % range;
  std::uint64_t draw;
  do draw = NextShuffle();
  while (draw >= limit);
  return static_cast<std::uint32_t>(draw % range);
}

// The DirectSound pan of a pan from -1 to 1, limited in floating point before the conversion;
// NaN is centred.
LONG PanOf(const float pan) {
  if (std::isnan(pan)) return 0;
  if (pan >= 1.0f) return 10000;
  if (pan <= -1.0f) return -10000;
  // A pan of 0.5 gives -3320 * log10(0.5), about 999.4, cut to 999: the left side is lowered by
  // roughly 10 dB.
  if (pan > 0.0f) return static_cast<LONG>(std::clamp(-3320.0 * std::log10(1.0 - pan), 0.0, 10000.0));
  return static_cast<LONG>(std::clamp(3320.0 * std::log10(1.0 + pan), -10000.0, 0.0));
}

// One started instance of the buffer, or null.
DSSound* StartInstance(const buffer_t& buffer, const int channel_volume, const float gain, const float requested_pan) {
  // NaN compares unequal to 0, so left in place it would request pan control and a SetPan call for
  // a centred sound.
  const float pan = std::isnan(requested_pan) ? 0.0f : requested_pan;  // centred
  DirectSound* const device = DirectSound::Get();
  if (!device) return nullptr;
  DSSound* sound = nullptr;
  const DWORD flags = DSBCAPS_CTRLVOLUME | (pan != 0.0f ? DSBCAPS_CTRLPAN : 0);
  if (FAILED(device->CreateBuffer(&sound, flags, &buffer.format, buffer.data, buffer.size)) || !sound) return nullptr;
  sound->kind = buffer.kind;
  if (pan != 0.0f) sound->buffer()->SetPan(PanOf(pan));
  // Moves a level of 0 to 10000 onto DirectSound's scale of hundredths of a decibel, -10000 to 0:
  // a level of 8000 becomes -2000.
  LONG volume = channel_volume - 10000;
  if (gain != 1.0f) volume = volume_to_gain(volume, gain);
  if (volume != sound->volume()) sound->SetVolume(std::max(volume, device->min_volume()));
  return sound;
}

// Plays one name of a voice record: "*" names are effect files, the others voice files.
std::shared_ptr<buffer_t> PlayName(const std::u16string& name, const voiceinf_t& record, const float volume,
                                   const float pan) {
  if (name.empty()) return nullptr;
  // The star has the opposite meaning in play() below, where it marks a voice. An effect reached
  // from a record still plays at the voice channel's level.
  const bool effect = name.front() == u'*';
  const std::shared_ptr<buffer_t> buffer =
      get_buffer(effect ? kEffectKind : kVoiceKind, effect ? name.substr(1) : name, record.flags() & 1);
  if (!buffer) return nullptr;
  // A record at 80 percent, asked for at volume 0.5, plays at 0.4.
  const float record_volume = static_cast<float>(record.volume_percent()) * volume / 100.0f;
  return buffer->play(scaled_voice_volume(), nullptr, record_volume, pan) ? buffer : nullptr;
}

std::shared_ptr<buffer_t> PlayRecord(const voiceinf_t& record, const float volume, const float pan) {
  const std::u16string first = record.name(1);
  if (first.empty() || volume <= 0.0f || scaled_voice_volume() <= 0) return nullptr;
  // When the first name is a voice file whose character volume is 0, the whole record stays
  // silent, its alternatives included.
  if (first.front() != u'*' && volume * static_cast<float>(story::character_voice_volume(first, record.flags() & 1)) / 100.0f <= 0.0f)
    return nullptr;
  const std::u16string second = record.name(2), third = record.name(3);
  const std::uint32_t choices = !third.empty() ? 3 : !second.empty() ? 2 : 1;
  // The third name is tried first, then the second, and each is passed over when the draw is 0. If
  // all three names can play, the third is heard 2 times in 3, the second 2 in 9 and the first 1
  // in 9. An alternative that fails to play falls through to the next, with the first name as the
  // last resort.
  for (const std::u16string* alternative : {&third, &second}) {
    if (alternative->empty() || UniformDraw(choices - 1) == 0) continue;
    if (auto played = PlayName(*alternative, record, volume, pan)) return played;
  }
  return PlayName(first, record, volume, pan);
}

voice_played_t Played(const voiceinf_t& record, std::shared_ptr<buffer_t> buffer) {
  // speaker() is sign-extended from 8 bits, so the mask turns -1 back into 255.
  return {std::move(buffer), record.voice_id(), record.variant(), static_cast<std::uint32_t>(record.speaker()) & 0xFF};
}

}  // namespace

buffer_t::~buffer_t() { FreeSoundSamples(data); }

// The channel level acts only as an on/off switch here, since its amount enters through
// channel_volume in StartInstance. A voice also takes its character's volume: 1.5 at 80 percent
// gives 1.2, which play() renders with two instances.
float buffer_t::compute_gain(const float volume) const {
  if (volume <= 0.0f || name.empty()) return 0.0f;
  if (kind == kEffectKind) return scaled_effect_volume() > 0 ? volume : 0.0f;
  if (kind != kVoiceKind || scaled_voice_volume() <= 0) return 0.0f;
  const int speaker = story::character_voice_volume(name, flag != 0);
  return speaker > 0 ? volume * static_cast<float>(speaker) / 100.0f : 0.0f;
}

bool buffer_t::play(const int channel_volume, std::vector<DSSound*>* const instances, const float volume,
                    const float pan) {
  if (!data || size == 0) return false;
  // A gain never computed is computed whatever the volume (it starts as NaN for 1.0).
  if (std::isnan(gain) || volume != gain_for) {
    gain = compute_gain(volume);
    // The gain is remembered for this volume alone. A change of channel or character level does
    // not refresh it; a buffer decoded anew after the cache is emptied starts without one.
    gain_for = volume;
  }
  // Written as a negation so that a NaN gain is refused too.
  if (!(gain > 0.0f)) return false;
  const int count = gain > 1.0f ? 2 : 1;
  bool started = false;
  for (int instance = 0; instance < count; ++instance) {
    DSSound* const sound = StartInstance(*this, channel_volume, gain, pan);
    if (!sound) continue;
    // With a list, the reference passes to the list once Play succeeds and is released here if it
    // fails. A failed instance does not stop the other from being tried.
    if (instances) {
      if (FAILED(sound->Play(0))) {
        sound->Release();
        continue;
      }
      instances->push_back(sound);
    } else if (FAILED(sound->PlayAndRelease())) {
      continue;
    }
    started = true;
  }
  return started;
}

// Decibels cannot be scaled by an amplitude factor directly, so the volume is converted to a gain,
// multiplied and converted back. Silence counts as gain 0, which no factor makes audible, and 0 or
// above counts as gain 1, leaving just the factor.
LONG volume_to_gain(const LONG volume, const float factor) {
  if (volume <= kSilent) return GainToVolume(0.0);
  if (volume >= 0) return GainToVolume(factor);
  return GainToVolume(VolumeToGain(volume) * factor);
}

std::shared_ptr<buffer_t> play(const std::u16string& name, const float volume, const float pan,
                               std::vector<DSSound*>* const instances) {
  if (core::test::RecordSoundPlays* const recorder = core::test::RecordSoundPlays::current()) {
    // Noted before the checks below, so a call that ends up playing nothing is recorded as well.
    recorder->plays.push_back({name, {}, volume, scaled_effect_volume(), scaled_voice_volume()});
  }
  const int channel = scaled_effect_volume();
  if (!(volume > 0.0f) || channel <= 0 || name.empty()) return nullptr;
  const bool voice = name.front() == u'*';
  const std::u16string file = voice ? name.substr(1) : name;
  const std::shared_ptr<buffer_t> buffer = get_buffer(voice ? kVoiceKind : kEffectKind, file, 0);
  if (!buffer || !buffer->play(channel, instances, volume, pan)) return nullptr;
  return buffer;
}

voice_played_t play_voice(const std::vector<voice_t>& requests, const float volume, const float pan) {
  if (core::test::RecordSoundPlays* const recorder = core::test::RecordSoundPlays::current()) {
    recorder->plays.push_back({u"", requests, volume, scaled_effect_volume(), scaled_voice_volume()});
  }
  if (requests.empty()) return {};
  if (requests.size() == 1) {
    const voice_t& request = requests.front();
    // Voice id 0 is a speaker's base record, which carries the priority, so a single request for
    // it is turned down.
    if ((request.id & 0xFFFF) == 0 || (request.speaker & 0xFF) == 0 || !(volume > 0.0f) || scaled_voice_volume() <= 0)
      return {};
    const voiceinf_t* const record = find_voice(request);
    if (!record) return {};
    std::shared_ptr<buffer_t> buffer = PlayRecord(*record, volume, pan);
    if (!buffer) return {};
    return Played(*record, std::move(buffer));
  }
  if (!(volume > 0.0f) || scaled_voice_volume() < 1) return {};
  std::vector<const voiceinf_t*> candidates;
  for (const voice_t& request : requests) {
    if (const voiceinf_t* const record = find_voice(request)) candidates.push_back(record);
  }
  // A Fisher-Yates shuffle: j is drawn from 0 to i inclusive, so an element may also stay where it
  // is.
  for (std::size_t i = 1; i < candidates.size(); ++i) {
    const std::size_t j = UniformDraw(static_cast<std::uint32_t>(i));
    if (j != i) std::swap(candidates[i], candidates[j]);
  }
  // Unstable on purpose: equal priorities stay in their random order.
  std::sort(candidates.begin(), candidates.end(), [](const voiceinf_t* a, const voiceinf_t* b) {
    // The lowest number is tried first. A speaker without a base record counts as 0 and so comes
    // before those with positive priorities.
    return speaker_priority(a->speaker()) < speaker_priority(b->speaker());
  });
  for (const voiceinf_t* const record : candidates) {
    if (auto buffer = PlayRecord(*record, volume, pan)) return Played(*record, std::move(buffer));
  }
  return {};
}

}  // namespace tovrane::sound

namespace tovrane::core::test {

void SeedVoiceShuffle(const std::uint32_t seed) { sound::ShuffleState() = seed != 0 ? seed : 1u; }

}  // namespace tovrane::core::test
