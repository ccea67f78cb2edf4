// The gain applied to decoded samples: 16 samples at a time with saturating SSE2 arithmetic,
// the rest one by one; both paths give trunc(sample x gain) clamped, computed in float.
#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "device/sound/sound_decode.h"

namespace tovrane {
namespace {

inline std::int16_t Scale16(std::int16_t sample, float gain) {
  const float product = std::clamp(static_cast<float>(sample) * gain, -32768.0f, 32767.0f);
  return static_cast<std::int16_t>(product);
}

inline BYTE Scale8(BYTE sample, float gain) {
  const float product = std::clamp(static_cast<float>(sample - 128) * gain, -128.0f, 127.0f);
  return static_cast<BYTE>(static_cast<int>(product) + 128);
}

// Four int32 lanes times the gain, clamped to [low, high] before truncation so that a product
// beyond the int32 range saturates instead of wrapping.
inline __m128i ScaleLanes(__m128i lanes, __m128 gain, __m128 low, __m128 high) {
  const __m128 product = _mm_mul_ps(_mm_cvtepi32_ps(lanes), gain);
  return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(product, low), high));
}

void Gain16(std::int16_t* samples, std::size_t count, float gain) {
  const __m128 g = _mm_set1_ps(gain), low = _mm_set1_ps(-32768.0f), high = _mm_set1_ps(32767.0f);
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    for (int half = 0; half < 2; ++half) {
      auto* p = reinterpret_cast<__m128i*>(samples + i + 8 * half);
      const __m128i v = _mm_loadu_si128(p);
      const __m128i lo = _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
      const __m128i hi = _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16);
      _mm_storeu_si128(p, _mm_packs_epi32(ScaleLanes(lo, g, low, high), ScaleLanes(hi, g, low, high)));
    }
  }
  for (; i < count; ++i) samples[i] = Scale16(samples[i], gain);
}

void Gain8(BYTE* samples, std::size_t count, float gain) {
  const __m128 g = _mm_set1_ps(gain), low = _mm_set1_ps(-128.0f), high = _mm_set1_ps(127.0f);
  const __m128i zero = _mm_setzero_si128(), bias = _mm_set1_epi16(128);
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    auto* p = reinterpret_cast<__m128i*>(samples + i);
    const __m128i v = _mm_loadu_si128(p);
    __m128i words[2] = {_mm_sub_epi16(_mm_unpacklo_epi8(v, zero), bias), _mm_sub_epi16(_mm_unpackhi_epi8(v, zero), bias)};
    for (__m128i& w : words) {
      const __m128i lo = _mm_srai_epi32(_mm_unpacklo_epi16(w, w), 16);
      const __m128i hi = _mm_srai_epi32(_mm_unpackhi_epi16(w, w), 16);
      w = _mm_add_epi16(_mm_packs_epi32(ScaleLanes(lo, g, low, high), ScaleLanes(hi, g, low, high)), bias);
    }
    _mm_storeu_si128(p, _mm_packus_epi16(words[0], words[1]));
  }
  for (; i < count; ++i) samples[i] = Scale8(samples[i], gain);
}

}  // namespace

void ApplySoundGain(BYTE* samples, DWORD bytes, WORD bits_per_sample, float gain) {
  // A NaN gain has no meaning as a scale: the samples stay as they are.
  if (!samples || gain == 1.0f || gain != gain) return;
  if (bits_per_sample == 16) Gain16(reinterpret_cast<std::int16_t*>(samples), bytes / 2, gain);
  else if (bits_per_sample == 8) Gain8(samples, bytes, gain);
}

}  // namespace tovrane
