// The loudness of a sound around its play cursor.
#include "device/sound/voice_amplitude.h"

#include <algorithm>
#include <cstdlib>

#include "device/sound/direct_sound.h"
#include "platform/sound/wave_format.h"

namespace tovrane {

namespace {

constexpr DWORD kHalfWindowDivisor = 20;  // 50 ms on either side of the cursor

// The sum of absolute sample values of `bytes` bytes, on the 16-bit scale.
std::uint64_t AbsoluteSum(const void* audio, const DWORD bytes, const WORD bits) {
  std::uint64_t sum = 0;
  if (bits == 16) {
    const auto* samples = static_cast<const std::int16_t*>(audio);
    // Widening before abs lets -32768 give 32768, which a 16-bit value cannot hold.
    for (DWORD i = 0; i < bytes / 2; ++i) sum += static_cast<std::uint64_t>(std::abs(std::int32_t{samples[i]}));
  } else {
    const auto* samples = static_cast<const std::uint8_t*>(audio);
    for (DWORD i = 0; i < bytes; ++i)
      sum += static_cast<std::uint64_t>(std::abs((std::int32_t{samples[i]} - 128) * 256));
  }
  return sum;
}

}  // namespace

std::int32_t voice_amplitude(const DSSound& sound) {
  IDirectSoundBuffer8* const buffer = sound.buffer();
  if (!buffer) return 0;
  WAVEFORMATEX format{};
  if (FAILED(buffer->GetFormat(&format, sizeof format, nullptr))) return 0;
  if (format.wFormatTag != WAVE_FORMAT_PCM || (format.wBitsPerSample != 8 && format.wBitsPerSample != 16) ||
      format.nChannels == 0 || format.nBlockAlign == 0)
    return 0;
  DSBCAPS caps{};
  caps.dwSize = sizeof caps;
  DWORD play = 0, write = 0;
  if (FAILED(buffer->GetCaps(&caps)) || FAILED(buffer->GetCurrentPosition(&play, &write))) return 0;
  const DWORD block = format.nBlockAlign;
  // Rounded down to whole frames so the window never splits one: 22050 Hz mono 16-bit gives 44100
  // / 20 = 2205, then 2204 bytes.
  const DWORD half = format.nAvgBytesPerSec / kHalfWindowDivisor / block * block;
  const DWORD cursor = play / block * block;
  // The offsets are unsigned, so a cursor nearer the start than half a window is cut to 0 instead
  // of wrapping round.
  const DWORD start = cursor > half ? cursor - half : 0;
  const auto end = static_cast<DWORD>(
      std::min<std::uint64_t>(caps.dwBufferBytes / block * block, std::uint64_t{cursor} + half));
  if (end <= start || end - start < block) return 0;
  void *audio1 = nullptr, *audio2 = nullptr;
  DWORD bytes1 = 0, bytes2 = 0;
  // The range ends inside the buffer, so the lock does not wrap and the first part covers it; the
  // second is only handed back to Unlock.
  if (FAILED(buffer->Lock(start, end - start, &audio1, &bytes1, &audio2, &bytes2, 0))) return 0;
  const DWORD bytes = bytes1 / block * block;
  std::int32_t amplitude = 0;
  if (audio1 && bytes >= block) {
    // Samples of all channels count separately, so the result is a mean per sample, not per frame,
    // and at most 32768.
    const std::uint64_t samples = bytes / (format.wBitsPerSample / 8);
    amplitude = static_cast<std::int32_t>(AbsoluteSum(audio1, bytes, format.wBitsPerSample) / samples);
  }
  buffer->Unlock(audio1, bytes1, audio2, bytes2);
  return amplitude;
}

}  // namespace tovrane
