// The software mix: each playing voice is resampled (linear interpolation, 32.32 fixed-point
// position), scaled by its volume and pan, and summed into a float accumulator that is
// saturated to 16-bit stereo.
#include "platform/sound/dsound_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::sound {
namespace {

constexpr LONG kSilentVolume = -10000;
constexpr float kFractionScale = 1.0f / 4294967296.0f;
// How far ahead of the play cursor the mixer may already have read, as DirectSound's write
// cursor tells it: writing between the two cursors is not heard.
constexpr DWORD kWriteLeadMilliseconds = 15;

template <int Bits, int Channels>
inline void Fetch(const BYTE* data, DWORD frame, float& left, float& right) {
  if constexpr (Bits == 16) {
    std::int16_t s[Channels];
    std::memcpy(s, data + static_cast<std::size_t>(frame) * 2 * Channels, sizeof s);
    left = s[0];
    right = s[Channels - 1];
  } else {
    const BYTE* p = data + static_cast<std::size_t>(frame) * Channels;
    left = static_cast<float>((p[0] - 128) * 256);
    right = static_cast<float>((p[Channels - 1] - 128) * 256);
  }
}

template <int Bits, int Channels>
void MixVoice(Voice& voice, float* acc, DWORD frames, std::uint64_t step, float gain_left, float gain_right) {
  const BYTE* data = voice.data.data();
  const std::uint64_t end = static_cast<std::uint64_t>(voice.frames) << 32;
  const DWORD last = voice.frames - 1;
  std::uint64_t pos = voice.position;
  for (DWORD i = 0; i < frames; ++i) {
    const DWORD index = static_cast<DWORD>(pos >> 32);
    const DWORD next = index < last ? index + 1 : (voice.looping ? 0 : index);
    float l0, r0, l1, r1;
    Fetch<Bits, Channels>(data, index, l0, r0);
    Fetch<Bits, Channels>(data, next, l1, r1);
    const float frac = static_cast<float>(pos & 0xFFFFFFFFu) * kFractionScale;
    acc[2 * i] += (l0 + (l1 - l0) * frac) * gain_left;
    acc[2 * i + 1] += (r0 + (r1 - r0) * frac) * gain_right;
    pos += step;
    if (pos >= end) {
      if (!voice.looping) {
        // A buffer played once stops at its end and starts over from 0 the next time.
        voice.playing = false;
        pos = 0;
        break;
      }
      pos %= end;
    }
  }
  voice.position = pos;
}

void MixOne(Voice& voice, float* acc, DWORD frames, DWORD output_rate) {
  if (voice.frames == 0 || output_rate == 0) return;
  const LONG left_db = voice.volume + std::min<LONG>(0, -voice.pan);
  const LONG right_db = voice.volume + std::min<LONG>(0, voice.pan);
  const float gain_left = AmplitudeOf(left_db);
  const float gain_right = AmplitudeOf(right_db);
  const std::uint64_t step = (static_cast<std::uint64_t>(voice.frequency) << 32) / output_rate;
  const bool wide = voice.format.wBitsPerSample == 16;
  const bool stereo = voice.format.nChannels == 2;
  if (wide && stereo) MixVoice<16, 2>(voice, acc, frames, step, gain_left, gain_right);
  else if (wide) MixVoice<16, 1>(voice, acc, frames, step, gain_left, gain_right);
  else if (stereo) MixVoice<8, 2>(voice, acc, frames, step, gain_left, gain_right);
  else MixVoice<8, 1>(voice, acc, frames, step, gain_left, gain_right);
}

}  // namespace

float AmplitudeOf(LONG hundredths_db) {
  if (hundredths_db <= kSilentVolume) return 0.0f;
  if (hundredths_db >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, hundredths_db / 2000.0));
}

Mixer::Mixer() {
  // DirectSound's primary buffer starts as 22.05 kHz 8-bit stereo until SetFormat; the mix
  // itself always runs at the output rate.
  primary_format = {WAVE_FORMAT_PCM, 2, 22050, 44100, 2, 8, 0};
}

Mixer::~Mixer() = default;

void Mixer::Mix(std::int16_t* out, DWORD frames) {
  accumulator_.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
  for (Voice* voice : voices)
    if (voice->playing && !voice->lost) MixOne(*voice, accumulator_.data(), frames, output_rate);
  const float master = AmplitudeOf(master_volume);
  for (std::size_t i = 0; i < accumulator_.size(); ++i) {
    const float v = std::clamp(accumulator_[i] * master, -32768.0f, 32767.0f);
    out[i] = static_cast<std::int16_t>(v);
  }
}

DWORD Mixer::PlayCursor(const Voice& voice) {
  return static_cast<DWORD>(voice.position >> 32) * voice.format.nBlockAlign;
}

DWORD Mixer::WriteCursor(const Voice& voice) {
  if (!voice.playing || voice.frames == 0) return PlayCursor(voice);
  const DWORD lead = std::min<DWORD>(voice.frequency * kWriteLeadMilliseconds / 1000 + 1, voice.frames - 1);
  const DWORD frame = (static_cast<DWORD>(voice.position >> 32) + lead) % voice.frames;
  return frame * voice.format.nBlockAlign;
}

}  // namespace platform::sound
