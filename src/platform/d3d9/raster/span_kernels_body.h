// The bodies of the span kernels, written once over vectors of pixels as wide as the
// instruction set's registers (four pixels for SSE2, eight for AVX2) and compiled by each set's
// file (span_kernels_sse2.cpp, span_kernels_avx2.cpp). Everything here has internal linkage
// and calls nothing outside this header, so code built for a wider set can never be picked up
// by the baseline's callers.
#pragma once

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/d3d9/raster/span_kernels.h"

#if !defined(__SSE2__)
#error "the span kernels need SSE2"
#endif

namespace platform::d3d9::raster::kernels {
namespace {

#if defined(__AVX2__)
constexpr int kLanes = 8;
#else
constexpr int kLanes = 4;
#endif
typedef std::uint32_t U32 __attribute__((vector_size(4 * kLanes)));
typedef std::int32_t I32 __attribute__((vector_size(4 * kLanes)));
typedef float F32 __attribute__((vector_size(4 * kLanes)));
typedef double F64 __attribute__((vector_size(8 * kLanes)));
typedef std::uint8_t Bytes __attribute__((vector_size(4 * kLanes)));   // the bytes of the pixels
typedef std::uint16_t Words __attribute__((vector_size(8 * kLanes)));  // the same, one channel per lane
typedef std::uint8_t Flags __attribute__((vector_size(kLanes)));       // one byte per pixel
typedef std::uint16_t Halves __attribute__((vector_size(2 * kLanes)));  // one 16-bit word per pixel

// The same bits seen as another vector type of the same size.
template <class To, class From>
inline To As(From v) {
  static_assert(sizeof(To) == sizeof(From));
  return (To)v;
}

inline U32 Load(const std::uint32_t* p) {
  U32 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void Store(std::uint32_t* p, U32 v) { std::memcpy(p, &v, sizeof v); }
inline U32 Splat(std::uint32_t x) { return U32{} + x; }

// 0, 1, 2 ... for the lanes.
inline I32 LaneIndex() {
  static constexpr std::int32_t kIndex[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  I32 v;
  std::memcpy(&v, kIndex, sizeof v);
  return v;
}
// Lanes [0, n) of a run; the rest of the run is padding.
inline U32 LaneMask(int n) {
  static constexpr std::int32_t kMasks[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};
  U32 v;
  std::memcpy(&v, kMasks + 8 - (n < kLanes ? n : kLanes), sizeof v);
  return v;
}

// The coordinates in texels of pixels first, first + 1 ... of a walk over a level.
inline void WalkAt(const TexelWalk& walk, const TexelSource& s, int first, F64& u, F64& v) {
  const F64 i = __builtin_convertvector(LaneIndex() + first, F64);
  const double w = s.width, h = s.height;
  u = static_cast<double>(walk.u) * w + i * (static_cast<double>(walk.du) * w);
  v = static_cast<double>(walk.v) * h + i * (static_cast<double>(walk.dv) * h);
}
// A comparison of doubles as a lane mask of the pixels' width.
inline I32 Mask(decltype(F64{} < 0.0) m) { return __builtin_convertvector(m, I32); }

inline Words Widen(U32 v) { return __builtin_convertvector(As<Bytes>(v), Words); }
inline U32 Narrow(Words w) { return As<U32>(__builtin_convertvector(w, Bytes)); }
// Each pixel's alpha in all four of its channels.
inline U32 AlphaInEveryChannel(U32 c) {
  U32 a = c >> 24;
  a |= a << 8;
  return a | (a << 16);
}
// x * y / 255 for bytes, rounded (exact: no product of bytes lies half-way).
inline Words Mul8(Words x, Words y) {
  const Words t = x * y + 128;
  return (t + (t >> 8)) >> 8;
}

// How many lanes of a comparison's result are set.
inline int CountSet(I32 mask) {
#if defined(__AVX2__)
  return __builtin_popcount(static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(As<__m256i>(mask)))));
#else
  return __builtin_popcount(static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(As<__m128i>(mask)))));
#endif
}

// One byte per lane: 1 where the mask is clear, 0 where it is set.
inline void StoreMissing(std::uint8_t* p, I32 inside) {
#if defined(__AVX2__)
  const __m256i all = As<__m256i>(inside);
  const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(all), _mm256_extracti128_si256(all, 1));
#else
  const __m128i words = _mm_packs_epi32(As<__m128i>(inside), As<__m128i>(inside));
#endif
  const __m128i flags = _mm_add_epi8(_mm_packs_epi16(words, words), _mm_set1_epi8(1));
  std::uint8_t bytes[16];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), flags);
  std::memcpy(p, bytes, kLanes);
}

// ---- Texel formats --------------------------------------------------------------------------

// The bytes a texel of the format takes.
constexpr int TexelBytes(TexelFormat f) {
  switch (f) {
    case TexelFormat::kAlpha8:
    case TexelFormat::kLuminance8: return 1;
    case TexelFormat::kArgb32:
    case TexelFormat::kXrgb32: return 4;
    default: return 2;
  }
}

// Defined with the loops further down that read texels one for one.
constexpr bool NarrowTexels(TexelFormat f);
template <TexelFormat kFormat>
__attribute__((always_inline)) inline U32 WidenTexels(U32 v);
template <class Read>
inline U32 ReadLanes(Read read);

// run.template operator()<kFormat>() for kFormat = f: the loops below for one format each.
template <class Run>
inline auto WithFormat(TexelFormat f, const Run& run) {
  switch (f) {
    case TexelFormat::kArgb32: break;
    case TexelFormat::kXrgb32: return run.template operator()<TexelFormat::kXrgb32>();
    case TexelFormat::kAlpha8: return run.template operator()<TexelFormat::kAlpha8>();
    case TexelFormat::kR5G6B5: return run.template operator()<TexelFormat::kR5G6B5>();
    case TexelFormat::kX1R5G5B5: return run.template operator()<TexelFormat::kX1R5G5B5>();
    case TexelFormat::kA1R5G5B5: return run.template operator()<TexelFormat::kA1R5G5B5>();
    case TexelFormat::kA4R4G4B4: return run.template operator()<TexelFormat::kA4R4G4B4>();
    case TexelFormat::kLuminance8: return run.template operator()<TexelFormat::kLuminance8>();
  }
  return run.template operator()<TexelFormat::kArgb32>();
}

// run.template operator()<kKind>() for kKind = kind: the passes below for one blend each.
// Always inlined, so that what the caller passes in reaches the passes as constants.
template <class Run>
__attribute__((always_inline)) inline auto WithBlend(BlendKind kind, const Run& run) {
  switch (kind) {
    case BlendKind::kOpaque: break;
    case BlendKind::kOver: return run.template operator()<BlendKind::kOver>();
    case BlendKind::kAdd: return run.template operator()<BlendKind::kAdd>();
    case BlendKind::kInvSrcColor: return run.template operator()<BlendKind::kInvSrcColor>();
    case BlendKind::kOneOne: return run.template operator()<BlendKind::kOneOne>();
    case BlendKind::kSrcColor: return run.template operator()<BlendKind::kSrcColor>();
    case BlendKind::kInvDestColor: return run.template operator()<BlendKind::kInvDestColor>();
    case BlendKind::kSubtract: return run.template operator()<BlendKind::kSubtract>();
    case BlendKind::kSubtractSeparate: return run.template operator()<BlendKind::kSubtractSeparate>();
    case BlendKind::kSrcColorSeparate: return run.template operator()<BlendKind::kSrcColorSeparate>();
    case BlendKind::kPremultiplied: return run.template operator()<BlendKind::kPremultiplied>();
    case BlendKind::kOverAlphaOne: return run.template operator()<BlendKind::kOverAlphaOne>();
  }
  return run.template operator()<BlendKind::kOpaque>();
}

// Texels of the format, their stored bits in the low bytes of each lane, as the sampler reads
// them: 0xAARRGGBB.
template <TexelFormat kFormat>
inline U32 WidenAs(U32 v) {
  if constexpr (kFormat == TexelFormat::kArgb32) {
    return v;
  } else if constexpr (kFormat == TexelFormat::kXrgb32) {
    return v | 0xFF000000u;
  } else if constexpr (kFormat == TexelFormat::kAlpha8) {
    return v << 24;
  } else {
    return WidenTexels<kFormat>(v);
  }
}

// Texels x, x + 1 ... x + count - 1 (count <= kLanes) of a level's row, widened; the lanes past
// count are don't-cares.
template <TexelFormat kFormat>
inline U32 ReadRowAs(const std::uint8_t* row, int x, int count) {
  constexpr int kBytes = TexelBytes(kFormat);
  const std::uint8_t* at = row + static_cast<std::ptrdiff_t>(x) * kBytes;
  const std::size_t size = static_cast<std::size_t>(count) * kBytes;
  U32 v;
  if constexpr (kBytes == 4) {
    std::uint32_t t[kLanes] = {};
    std::memcpy(t, at, count == kLanes ? sizeof t : size);
    v = Load(t);
  } else if constexpr (kBytes == 2) {
    Halves h{};
    std::memcpy(&h, at, count == kLanes ? sizeof h : size);
    v = __builtin_convertvector(h, U32);
  } else {
    Flags b{};
    std::memcpy(&b, at, count == kLanes ? sizeof b : size);
    v = __builtin_convertvector(b, U32);
  }
  return WidenAs<kFormat>(v);
}

inline U32 ReadRow(const TexelSource& s, const std::uint8_t* row, int x, int count) {
  return WithFormat(s.format, [&]<TexelFormat kFormat>() { return ReadRowAs<kFormat>(row, x, count); });
}

// count texels of a level's row from column x on, widened, into out (count words exactly).
inline void WidenRow(const TexelSource& s, const std::uint8_t* row, int x, int count, std::uint32_t* out) {
  WithFormat(s.format, [=]<TexelFormat kFormat>() {  // copies: the stores below cannot change them
    int i = 0;
    for (; i + kLanes <= count; i += kLanes) Store(out + i, ReadRowAs<kFormat>(row, x + i, kLanes));
    if (i == count) return;
    std::uint32_t rest[kLanes];
    Store(rest, ReadRowAs<kFormat>(row, x + i, count - i));
    std::memcpy(out + i, rest, static_cast<std::size_t>(count - i) * 4);
  });
}

// One texel per lane, lane k's at byte offset at[k] from base(k), widened.
template <TexelFormat kFormat, class Base>
inline U32 ReadTexelsAs(const Base& base, I32 at) {
  return WidenAs<kFormat>(ReadLanes([&](int k) {
    const std::uint8_t* p = base(k) + at[k];
    if constexpr (TexelBytes(kFormat) == 1) {
      return static_cast<std::int32_t>(*p);
    } else if constexpr (TexelBytes(kFormat) == 2) {
      std::uint16_t h;
      std::memcpy(&h, p, 2);
      return static_cast<std::int32_t>(h);
    } else {
      std::int32_t t;
      std::memcpy(&t, p, 4);
      return t;
    }
  }));
}

template <class Base>
inline U32 ReadTexels(TexelFormat f, const Base& base, I32 at) {
  return WithFormat(f, [&]<TexelFormat kFormat>() { return ReadTexelsAs<kFormat>(base, at); });
}

// ---- Texel fetch ----------------------------------------------------------------------------

// The texels at byte offsets `at` of the level (32-bit formats), where inside is set.
inline U32 GatherWide(const TexelSource& s, I32 at, I32 inside) {
#if defined(__AVX2__)
  return As<U32>(_mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(s.bits), As<__m256i>(at),
                                             As<__m256i>(inside), 1));
#else
  std::uint32_t t[kLanes] = {};
  for (int k = 0; k < kLanes; ++k)
    if (inside[k]) std::memcpy(&t[k], s.bits + at[k], 4);
  return Load(t);
#endif
}

// The texels at column x, row y (inside the level where inside is set), widened. Lanes outside
// may hold any column (wild coordinates convert to INT_MIN): they address texel 0.
inline U32 Gather(const TexelSource& s, I32 x, I32 y, I32 inside) {
  x &= inside;
  y &= inside;
  const int bytes = TexelBytes(s.format);
  if (bytes != 4) return ReadTexels(s.format, [&](int) { return s.bits; }, y * s.pitch + x * bytes);
  const U32 t = GatherWide(s, y * s.pitch + x * 4, inside);
  return s.format == TexelFormat::kXrgb32 ? t | 0xFF000000u : t;
}

// Texels x0, x0 + 1 ... of row y for a run's pixels, read as a block where the whole block
// lies in columns [0, columns) (and the row is inside), else lane by lane; the others are
// missing. Lanes' values where missing are those the gathers give.
int CopyRow(const TexelSource& s, int x0, int y, bool rowInside, int columns, int n, std::uint32_t* out,
            std::uint8_t* missing) {
  const std::uint8_t* row = s.bits + static_cast<std::ptrdiff_t>(rowInside ? y : 0) * s.pitch;
  int absent = 0;
  for (int i = 0; i < n; i += kLanes) {
    const int count = n - i < kLanes ? n - i : kLanes;
    const int x = x0 + i;
    const I32 column = LaneIndex() + x;
    I32 mask = As<I32>(LaneMask(count));
    if (rowInside && x >= 0 && x + kLanes <= columns) {
      Store(out + i, ReadRow(s, row, x, kLanes));
    } else {
      mask &= (column >= 0) & (column < columns) & (I32{} - (rowInside ? 1 : 0));
      Store(out + i, Gather(s, column, I32{} + y, mask));
    }
    StoreMissing(missing + i, mask);
    absent += count - CountSet(mask);
  }
  return absent;
}

// Whether a run along a row steps one texel per pixel with every pixel's position at the same
// offset f into its texel, f in [low, high): then pixel i reads column floor(start) + i. The
// start is the first pixel's coordinate in texels.
inline bool TexelPerPixel(const TexelSource& s, const TexelWalk& walk, int n, double start, double low,
                          double high) {
  if (walk.dv != 0.0f) return false;
  const double drift = std::abs(static_cast<double>(walk.du) * s.width - 1.0) * n;
  const double f = start - std::floor(start);
  return f - drift >= low && f + drift < high;
}

// The point filter: the texel holding (u, v), when it lies inside the level.
int FetchPoint(const TexelSource& s, const TexelWalk& walk, int first, int n, std::uint32_t* out,
               std::uint8_t* missing) {
  const double w = s.width, h = s.height;
  const double fu = static_cast<double>(walk.u) * w + first * (static_cast<double>(walk.du) * w);
  if (TexelPerPixel(s, walk, n, fu, 0.0, 1.0)) {
    const double fv = static_cast<double>(walk.v) * h;
    const bool rowInside = fv >= 0.0 && fv < h;
    return CopyRow(s, static_cast<int>(std::floor(fu)), rowInside ? static_cast<int>(fv) : 0, rowInside, s.width, n,
                   out, missing);
  }
  int absent = 0;
  for (int i = 0; i < n; i += kLanes) {
    const int count = n - i < kLanes ? n - i : kLanes;
    F64 fu, fv;
    WalkAt(walk, s, first + i, fu, fv);
    const I32 inside = Mask((fu >= 0.0) & (fv >= 0.0) & (fu < w) & (fv < h)) & As<I32>(LaneMask(count));
    const I32 x = __builtin_convertvector(fu, I32), y = __builtin_convertvector(fv, I32);
    Store(out + i, Gather(s, x, y, inside));
    StoreMissing(missing + i, inside);
    absent += count - CountSet(inside);
  }
  return absent;
}

// The four texels of a bilinear footprint, one vector per corner.
struct Footprint {
  U32 t00, t10, t01, t11;
};

inline Footprint GatherFootprint(const TexelSource& s, I32 x, I32 y, I32 inside) {
  return {Gather(s, x, y, inside), Gather(s, x + 1, y, inside), Gather(s, x, y + 1, inside),
          Gather(s, x + 1, y + 1, inside)};
}

// The bilinear filter of packed_texels.h on the lanes' pixels: each column's pair blended down in
// 16 bits and halved, then the columns across with a multiply-add of word pairs, rounded.
#if defined(__AVX2__)
inline U32 Filter(const Footprint& f, I32 fx, I32 fy) {
  const __m256i zero = _mm256_setzero_si256(), k256 = _mm256_set1_epi16(256), half = _mm256_set1_epi32(16384);
  // Each pixel's weights repeated over its four channels, in the order the unpacks below give.
  const __m256i fyPair = As<__m256i>(fy | (fy << 16));
  const __m256i fyLo = _mm256_unpacklo_epi32(fyPair, fyPair), fyHi = _mm256_unpackhi_epi32(fyPair, fyPair);
  const auto down = [&](__m256i top, __m256i bottom, __m256i w) {
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(top, _mm256_sub_epi16(k256, w)), _mm256_mullo_epi16(bottom, w)), 1);
  };
  const __m256i t00 = As<__m256i>(f.t00), t10 = As<__m256i>(f.t10), t01 = As<__m256i>(f.t01), t11 = As<__m256i>(f.t11);
  const __m256i leftLo = down(_mm256_unpacklo_epi8(t00, zero), _mm256_unpacklo_epi8(t01, zero), fyLo);
  const __m256i leftHi = down(_mm256_unpackhi_epi8(t00, zero), _mm256_unpackhi_epi8(t01, zero), fyHi);
  const __m256i rightLo = down(_mm256_unpacklo_epi8(t10, zero), _mm256_unpacklo_epi8(t11, zero), fyLo);
  const __m256i rightHi = down(_mm256_unpackhi_epi8(t10, zero), _mm256_unpackhi_epi8(t11, zero), fyHi);
  const __m256i wx = As<__m256i>((256 - fx) | (fx << 16));
  const __m256i wx01 = _mm256_unpacklo_epi32(wx, wx), wx23 = _mm256_unpackhi_epi32(wx, wx);
  const auto across = [&](__m256i pairs, __m256i w) {
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(pairs, w), half), 15);
  };
  const __m256i p0 = across(_mm256_unpacklo_epi16(leftLo, rightLo), _mm256_unpacklo_epi64(wx01, wx01));
  const __m256i p1 = across(_mm256_unpackhi_epi16(leftLo, rightLo), _mm256_unpackhi_epi64(wx01, wx01));
  const __m256i p2 = across(_mm256_unpacklo_epi16(leftHi, rightHi), _mm256_unpacklo_epi64(wx23, wx23));
  const __m256i p3 = across(_mm256_unpackhi_epi16(leftHi, rightHi), _mm256_unpackhi_epi64(wx23, wx23));
  return As<U32>(_mm256_packus_epi16(_mm256_packs_epi32(p0, p1), _mm256_packs_epi32(p2, p3)));
}
#else
inline __m128i FilterFour(__m128i t00, __m128i t10, __m128i t01, __m128i t11, __m128i fx, __m128i fy) {
  const __m128i zero = _mm_setzero_si128(), k256 = _mm_set1_epi16(256), half = _mm_set1_epi32(16384);
  const __m128i fyPair = _mm_or_si128(fy, _mm_slli_epi32(fy, 16));
  const __m128i fyLo = _mm_unpacklo_epi32(fyPair, fyPair), fyHi = _mm_unpackhi_epi32(fyPair, fyPair);
  const auto down = [&](__m128i top, __m128i bottom, __m128i w) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, _mm_sub_epi16(k256, w)), _mm_mullo_epi16(bottom, w)), 1);
  };
  const __m128i leftLo = down(_mm_unpacklo_epi8(t00, zero), _mm_unpacklo_epi8(t01, zero), fyLo);
  const __m128i leftHi = down(_mm_unpackhi_epi8(t00, zero), _mm_unpackhi_epi8(t01, zero), fyHi);
  const __m128i rightLo = down(_mm_unpacklo_epi8(t10, zero), _mm_unpacklo_epi8(t11, zero), fyLo);
  const __m128i rightHi = down(_mm_unpackhi_epi8(t10, zero), _mm_unpackhi_epi8(t11, zero), fyHi);
  const __m128i wx = _mm_or_si128(_mm_sub_epi32(_mm_set1_epi32(256), fx), _mm_slli_epi32(fx, 16));
  const __m128i wx01 = _mm_unpacklo_epi32(wx, wx), wx23 = _mm_unpackhi_epi32(wx, wx);
  const auto across = [&](__m128i pairs, __m128i w) {
    return _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(pairs, w), half), 15);
  };
  const __m128i p0 = across(_mm_unpacklo_epi16(leftLo, rightLo), _mm_unpacklo_epi64(wx01, wx01));
  const __m128i p1 = across(_mm_unpackhi_epi16(leftLo, rightLo), _mm_unpackhi_epi64(wx01, wx01));
  const __m128i p2 = across(_mm_unpacklo_epi16(leftHi, rightHi), _mm_unpacklo_epi64(wx23, wx23));
  const __m128i p3 = across(_mm_unpackhi_epi16(leftHi, rightHi), _mm_unpackhi_epi64(wx23, wx23));
  return _mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3));
}

inline U32 Filter(const Footprint& f, I32 fx, I32 fy) {
  return As<U32>(FilterFour(As<__m128i>(f.t00), As<__m128i>(f.t10), As<__m128i>(f.t01), As<__m128i>(f.t11),
                            As<__m128i>(fx), As<__m128i>(fy)));
}
#endif

// Along a row of the level (v the same for every pixel, as in every axis-aligned quad) the
// filter is done in two steps: every texel column the run touches is blended down once, its
// two texels read side by side from the two rows, and kept beside the next column's as word
// pairs; each pixel then blends its two columns across with one multiply-add. The arithmetic
// is the filter's above.
constexpr int kMostColumns = 4 * kRun;

// Columns [from, to] of rows y and y + 1 blended down with weight fy, column c's pair at
// pairs[c - from]: (c, c + 1) for each channel, as 16-bit words.
inline void BlendColumns(const TexelSource& s, int y, int fy, int from, int to, __m128i* pairs) {
  const std::uint8_t* top = s.bits + static_cast<std::ptrdiff_t>(y) * s.pitch;
  const std::uint8_t* bottom = top + s.pitch;
  if (NarrowTexels(s.format)) {
    // Widened first: the columns read below (to + 4 at most) of both rows, as a 32-bit level
    // that ends where this one does when it ends before them.
    const int end = std::min(s.width, to + 5);
    alignas(16) std::uint32_t wide[2][kMostColumns + 8];
    WidenRow(s, top, from, end - from, wide[0]);
    WidenRow(s, bottom, from, end - from, wide[1]);
    const TexelSource w{reinterpret_cast<const std::uint8_t*>(wide[0]), end - from, 2, sizeof wide[0],
                        TexelFormat::kArgb32};
    return BlendColumns(w, 0, fy, 0, to - from, pairs);
  }
  const __m128i zero = _mm_setzero_si128(), up = _mm_set1_epi16(static_cast<short>(256 - fy));
  const __m128i downWeight = _mm_set1_epi16(static_cast<short>(fy));
  const bool alpha = s.format == TexelFormat::kAlpha8;
  const __m128i opaque = _mm_set1_epi32(s.format == TexelFormat::kXrgb32 ? static_cast<int>(0xFF000000u) : 0);
  // Four texels from column c of a row; the last columns of a row are read one by one.
  const auto four = [&](const std::uint8_t* row, int c) {
    __m128i v;
    if (c + 4 <= s.width) {
      if (alpha) {
        std::int32_t bytes;
        std::memcpy(&bytes, row + c, 4);
        const __m128i b = _mm_unpacklo_epi8(zero, _mm_cvtsi32_si128(bytes));
        return _mm_unpacklo_epi16(zero, b);  // each byte at the top of its texel
      }
      v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + static_cast<std::ptrdiff_t>(c) * 4));
      return _mm_or_si128(v, opaque);
    }
    std::uint32_t t[4];
    for (int k = 0; k < 4; ++k) {
      const int at = c + k < s.width ? c + k : s.width - 1;
      if (alpha) {
        t[k] = static_cast<std::uint32_t>(row[at]) << 24;
      } else {
        std::memcpy(&t[k], row + static_cast<std::ptrdiff_t>(at) * 4, 4);
      }
    }
    std::memcpy(&v, t, 16);
    return _mm_or_si128(v, opaque);
  };
  const auto down = [&](__m128i a, __m128i b) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, up), _mm_mullo_epi16(b, downWeight)), 1);
  };
  for (int c = from; c <= to; c += 4) {
    const __m128i t = four(top, c), b = four(bottom, c), tn = four(top, c + 1), bn = four(bottom, c + 1);
    const __m128i lo = down(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(b, zero));
    const __m128i hi = down(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(b, zero));
    const __m128i nextLo = down(_mm_unpacklo_epi8(tn, zero), _mm_unpacklo_epi8(bn, zero));
    const __m128i nextHi = down(_mm_unpackhi_epi8(tn, zero), _mm_unpackhi_epi8(bn, zero));
    __m128i* out = pairs + (c - from);
    out[0] = _mm_unpacklo_epi16(lo, nextLo);
    out[1] = _mm_unpackhi_epi16(lo, nextLo);
    out[2] = _mm_unpacklo_epi16(hi, nextHi);
    out[3] = _mm_unpackhi_epi16(hi, nextHi);
  }
}

// Each lane's pixel from its column pair (pairOf(lane) points at it) and weight fx.
template <class PairOf>
__attribute__((always_inline)) inline U32 BlendAcrossOf(const PairOf& pairOf, I32 fx) {
#if defined(__AVX2__)
  const auto two = [&](int a, int b) { return _mm256_loadu2_m128i(pairOf(b), pairOf(a)); };
  const __m256i half = _mm256_set1_epi32(16384);
  const __m256i wx = As<__m256i>((256 - fx) | (fx << 16));
  const __m256i wx01 = _mm256_unpacklo_epi32(wx, wx), wx23 = _mm256_unpackhi_epi32(wx, wx);
  const auto across = [&](__m256i p, __m256i w) {
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(p, w), half), 15);
  };
  const __m256i p0 = across(two(0, 4), _mm256_unpacklo_epi64(wx01, wx01));
  const __m256i p1 = across(two(1, 5), _mm256_unpackhi_epi64(wx01, wx01));
  const __m256i p2 = across(two(2, 6), _mm256_unpacklo_epi64(wx23, wx23));
  const __m256i p3 = across(two(3, 7), _mm256_unpackhi_epi64(wx23, wx23));
  return As<U32>(_mm256_packus_epi16(_mm256_packs_epi32(p0, p1), _mm256_packs_epi32(p2, p3)));
#else
  const __m128i half = _mm_set1_epi32(16384);
  const __m128i f = As<__m128i>(fx);
  const __m128i wx = _mm_or_si128(_mm_sub_epi32(_mm_set1_epi32(256), f), _mm_slli_epi32(f, 16));
  const __m128i wx01 = _mm_unpacklo_epi32(wx, wx), wx23 = _mm_unpackhi_epi32(wx, wx);
  const auto across = [&](int lane, __m128i w) {
    return _mm_srli_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_loadu_si128(pairOf(lane)), w), half), 15);
  };
  const __m128i p0 = across(0, _mm_unpacklo_epi64(wx01, wx01)), p1 = across(1, _mm_unpackhi_epi64(wx01, wx01));
  const __m128i p2 = across(2, _mm_unpacklo_epi64(wx23, wx23)), p3 = across(3, _mm_unpackhi_epi64(wx23, wx23));
  return As<U32>(_mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3)));
#endif
}

// Each lane's pixel from its column pair (index into pairs) and weight fx.
__attribute__((always_inline)) inline U32 BlendAcross(const __m128i* pairs, I32 column, I32 fx) {
  return BlendAcrossOf([&](int lane) { return pairs + column[lane]; }, fx);
}

// The same for lanes that read consecutive pairs from pairs[0] on (a walk of one texel a pixel):
// no lane's column is looked up.
__attribute__((always_inline)) inline U32 BlendAcrossInPlace(const __m128i* pairs, I32 fx) {
  return BlendAcrossOf([&](int lane) { return pairs + lane; }, fx);
}

// The walk along a row in fixed point: each pixel's coordinate in texels relative to a base
// column, with kFractionBits bits of fraction, in 32-bit lanes. Over a run's 128 steps the
// rounding of the step moves a coordinate by at most 2^-14 texel, far below the filter's
// 1/256 weights, and the columns a run reaches stay well inside 32 bits.
constexpr int kFractionBits = 21;

// llround for values well inside 32 bits, without the library call (half away from zero).
inline std::int32_t RoundToInt32(double x) { return static_cast<std::int32_t>(x < 0.0 ? x - 0.5 : x + 0.5); }
constexpr double kFixedOne = 1 << kFractionBits;

// A run of pixels along one row of the level (v the same for every pixel) in fixed point: its
// texel row and weight down, and each pixel's coordinate relative to a base column, pixel i
// (padding included) at fixedStart + i * fixedStep. first and last are the columns the run's
// pixels start from (the walk is monotonic: its ends bound it).
struct RowRun {
  bool rowInside;
  int y, fy;
  int baseColumn;
  std::int32_t fixedStart, fixedStep;
  int first, last;
};

// False when the run reaches more columns than kept.
inline bool RowRunOf(const TexelSource& s, const TexelWalk& walk, int first, int n, RowRun& r) {
  const double w = s.width, h = s.height;
  const double sv = static_cast<double>(walk.v) * h - 0.5;
  r.rowInside = sv >= 0.0 && sv < h - 1.0;
  r.y = r.rowInside ? static_cast<int>(sv) : 0;
  r.fy = r.rowInside ? static_cast<int>((sv - r.y) * 256.0 + 0.5) : 0;
  const double step = static_cast<double>(walk.du) * w;
  const double start = static_cast<double>(walk.u) * w + first * step - 0.5;
  const double reach = std::abs(step) * (n + kLanes);
  if (!(reach < kMostColumns - 2) || !(std::abs(start) < 1.0e8)) return false;
  const double base = std::floor(step < 0.0 ? start + step * (n - 1) : start);
  r.fixedStart = RoundToInt32((start - base) * kFixedOne);
  r.fixedStep = RoundToInt32(step * kFixedOne);
  const std::int32_t ends[2] = {r.fixedStart >> kFractionBits, (r.fixedStart + (n - 1) * r.fixedStep) >> kFractionBits};
  r.baseColumn = static_cast<int>(base);
  r.first = r.baseColumn + std::min(ends[0], ends[1]);
  r.last = r.baseColumn + std::max(ends[0], ends[1]);
  return true;
}

// The filter along one row of the level; false when the run needs more columns than kept.
bool FetchAlongRow(const TexelSource& s, const TexelWalk& walk, int first, int n, std::uint32_t* out,
                   std::uint8_t* missing, int& absent) {
  RowRun run;
  if (!RowRunOf(s, walk, first, n, run)) return false;
  const bool rowInside = run.rowInside;
  const int y = run.y, fy = run.fy, baseColumn = run.baseColumn;
  const std::int32_t fixedStart = run.fixedStart, fixedStep = run.fixedStep;
  // The columns clamped to those whose pair lies in the level.
  const int from = std::max(0, run.first);
  const int to = std::min(s.width - 2, run.last);
  alignas(16) __m128i pairs[kMostColumns + 4];
  if (rowInside && from <= to) BlendColumns(s, y, fy, from, to, pairs);
  // Lanes whose column lies in [0, width - 2] read their pair; the others are missing.
  const I32 lowest = I32{} - baseColumn, highest = I32{} + (s.width - 2 - baseColumn);
  const I32 toPair = I32{} + (baseColumn - from), lastPair = I32{} + std::max(0, to - from);
  const I32 fractionMask = I32{} + ((1 << kFractionBits) - 1), half = I32{} + (1 << (kFractionBits - 9));
  I32 at = fixedStart + LaneIndex() * fixedStep;
  const I32 stride = I32{} + kLanes * fixedStep;
  absent = 0;
  for (int i = 0; i < n; i += kLanes, at += stride) {
    const int count = n - i < kLanes ? n - i : kLanes;
    const I32 column = at >> kFractionBits;
    I32 inside = (column >= lowest) & (column <= highest) & As<I32>(LaneMask(count));
    if (!rowInside) inside = I32{};
    const I32 fx = ((at & fractionMask) + half) >> (kFractionBits - 8);
    // Lanes outside read pair 0 (any pair: their texel is left to the caller); the clamp only
    // guards the array.
    I32 pair = inside & (column + toPair);
    pair = pair < 0 ? I32{} : pair;
    pair = pair > lastPair ? lastPair : pair;
    const int inCount = CountSet(inside);
    Store(out + i, inCount ? BlendAcross(pairs, pair, fx) : U32{});
    StoreMissing(missing + i, inside);
    absent += count - inCount;
  }
  return true;
}

constexpr double kUnseen = 0.5 / 256;  // an offset into a texel below this rounds to a zero weight

// Each lane's two texels side by side (column x and x + 1 of one row, byte offsets `at` of a
// 32-bit level), where inside is set: the left ones and the right ones in lane order.
inline void GatherPairs(const TexelSource& s, I32 at, I32 inside, U32& left, U32& right) {
#if defined(__AVX2__)
  const auto* const base = reinterpret_cast<const long long*>(s.bits);
  const __m256i offsets = As<__m256i>(at), mask = As<__m256i>(inside);
  const __m256i low = _mm256_cvtepi32_epi64(_mm256_castsi256_si128(mask));
  const __m256i high = _mm256_cvtepi32_epi64(_mm256_extracti128_si256(mask, 1));
  const __m256i zero = _mm256_setzero_si256();
  const __m256 first = _mm256_castsi256_ps(
      _mm256_mask_i32gather_epi64(zero, base, _mm256_castsi256_si128(offsets), low, 1));
  const __m256 second = _mm256_castsi256_ps(
      _mm256_mask_i32gather_epi64(zero, base, _mm256_extracti128_si256(offsets, 1), high, 1));
  // Lanes 0 1 4 5 | 2 3 6 7 after the shuffles; the permutes put them back in order.
  left = As<U32>(_mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(first, second, 0x88)), 0xD8));
  right = As<U32>(_mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(first, second, 0xDD)), 0xD8));
#else
  std::uint32_t l[kLanes] = {}, r[kLanes] = {};
  for (int k = 0; k < kLanes; ++k) {
    if (!inside[k]) continue;
    std::memcpy(&l[k], s.bits + at[k], 4);
    std::memcpy(&r[k], s.bits + at[k] + 4, 4);
  }
  left = Load(l);
  right = Load(r);
#endif
}

// The bilinear filter of a walk in any direction over a level, in fixed point: each pixel's
// coordinates relative to the run's first texel (kFractionBits of fraction, stepped from it, so
// every pixel of a run gets the same whatever the vector width), the column pairs of 32-bit
// levels read side by side. False, with nothing written, when the run reaches too far.
int FetchAffinePart(const TexelSource& s, const TexelWalk& walk, int first, int n, std::uint32_t* out,
                    std::uint8_t* missing);

bool FetchAffine(const TexelSource& s, const TexelWalk& walk, int first, int n, std::uint32_t* out,
                 std::uint8_t* missing, int& absent) {
  // A run reaching farther than the fixed point holds (a picture drawn much smaller) goes in
  // parts of a whole number of vectors of eight, the same parts whatever the vector width.
  constexpr double kReach = (1 << (31 - kFractionBits)) - 2.0;
  const double most = std::max(std::abs(static_cast<double>(walk.du) * s.width), std::abs(static_cast<double>(walk.dv) * s.height));
  int part = n;
  while (part > 8 && !(most * (part + 8) < kReach)) part = (part / 2 + 7) & ~7;
  if (!(most * (part + 8) < kReach)) return false;
  absent = 0;
  for (int i = 0; i < n; i += part) absent += FetchAffinePart(s, walk, first + i, std::min(part, n - i), out + i, missing + i);
  return true;
}

// Pixels first .. first + n - 1 of FetchAffine, whose reach fits the fixed point; answers how
// many are missing.
int FetchAffinePart(const TexelSource& s, const TexelWalk& walk, int first, int n, std::uint32_t* out,
                    std::uint8_t* missing) {
  const double w = s.width, h = s.height;
  const double du = static_cast<double>(walk.du) * w, dv = static_cast<double>(walk.dv) * h;
  const double u0 = static_cast<double>(walk.u) * w + first * du - 0.5;
  const double v0 = static_cast<double>(walk.v) * h + first * dv - 0.5;
  if (!(std::abs(u0) < 1.0e8 && std::abs(v0) < 1.0e8)) {
    std::memset(missing, 1, static_cast<std::size_t>(n));
    return n;
  }
  const double baseU = std::floor(u0), baseV = std::floor(v0);
  const std::int32_t startU = RoundToInt32((u0 - baseU) * kFixedOne);
  const std::int32_t startV = RoundToInt32((v0 - baseV) * kFixedOne);
  const std::int32_t stepU = RoundToInt32(du * kFixedOne);
  const std::int32_t stepV = RoundToInt32(dv * kFixedOne);
  const I32 fractionMask = I32{} + ((1 << kFractionBits) - 1), half = I32{} + (1 << (kFractionBits - 9));
  // Columns and rows relative to the bases; those whose footprint lies in the level are inside.
  const I32 lowColumn = I32{} - static_cast<std::int32_t>(baseU), highColumn = I32{} + (s.width - 2 - static_cast<std::int32_t>(baseU));
  const I32 lowRow = I32{} - static_cast<std::int32_t>(baseV), highRow = I32{} + (s.height - 2 - static_cast<std::int32_t>(baseV));
  const std::int32_t pitch = s.pitch, bytes = TexelBytes(s.format);
  const I32 columnBase = I32{} + static_cast<std::int32_t>(baseU), rowBase = I32{} + static_cast<std::int32_t>(baseV);
  const U32 opaque = Splat(s.format == TexelFormat::kXrgb32 ? 0xFF000000u : 0u);
  int absent = 0;
  I32 u = startU + LaneIndex() * stepU, v = startV + LaneIndex() * stepV;
  const I32 strideU = I32{} + kLanes * stepU, strideV = I32{} + kLanes * stepV;
  for (int i = 0; i < n; i += kLanes, u += strideU, v += strideV) {
    const int count = n - i < kLanes ? n - i : kLanes;
    const I32 x = u >> kFractionBits, y = v >> kFractionBits;
    const I32 inside = (x >= lowColumn) & (x <= highColumn) & (y >= lowRow) & (y <= highRow) & As<I32>(LaneMask(count));
    const I32 fx = ((u & fractionMask) + half) >> (kFractionBits - 8);
    const I32 fy = ((v & fractionMask) + half) >> (kFractionBits - 8);
    // Lanes outside read texel 0 (their pixels are left to the caller).
    const I32 at = ((y + rowBase) * pitch + (x + columnBase) * bytes) & inside;
    Footprint f;
    if (bytes == 4) {
      GatherPairs(s, at, inside, f.t00, f.t10);
      GatherPairs(s, at + pitch, inside, f.t01, f.t11);
      f.t00 |= opaque;
      f.t10 |= opaque;
      f.t01 |= opaque;
      f.t11 |= opaque;
    } else {
      const auto base = [&](int) { return s.bits; };
      const I32 below = (at + pitch) & inside, next = (at + bytes) & inside, corner = (at + pitch + bytes) & inside;
      f = {ReadTexels(s.format, base, at), ReadTexels(s.format, base, next), ReadTexels(s.format, base, below),
           ReadTexels(s.format, base, corner)};
    }
    Store(out + i, Filter(f, fx, fy));
    StoreMissing(missing + i, inside);
    absent += count - CountSet(inside);
  }
  return absent;
}

// The bilinear filter where its footprint lies inside the level.
int FetchLinear(const TexelSource& s, const TexelWalk& walk, int first, int n, std::uint32_t* out,
                std::uint8_t* missing) {
  // Texel for pixel (text, windows drawn 1:1): every weight rounds to zero, so the filter
  // gives the texels themselves.
  const double su = static_cast<double>(walk.u) * s.width + first * (static_cast<double>(walk.du) * s.width) - 0.5;
  const double sv = static_cast<double>(walk.v) * s.height - 0.5;
  if (TexelPerPixel(s, walk, n, su, 0.0, kUnseen) && sv - std::floor(sv) < kUnseen) {
    const bool rowInside = sv >= 0.0 && sv < s.height - 1.0;
    return CopyRow(s, static_cast<int>(std::floor(su)), rowInside ? static_cast<int>(sv) : 0, rowInside, s.width - 1,
                   n, out, missing);
  }
  int absent = 0;
  if (walk.dv == 0.0f && FetchAlongRow(s, walk, first, n, out, missing, absent)) return absent;
  if (FetchAffine(s, walk, first, n, out, missing, absent)) return absent;
  const double w = s.width, h = s.height;
  for (int i = 0; i < n; i += kLanes) {
    const int count = n - i < kLanes ? n - i : kLanes;
    F64 fu, fv;
    WalkAt(walk, s, first + i, fu, fv);
    const F64 su = fu - 0.5, sv = fv - 0.5;
    const I32 inside = Mask((su >= 0.0) & (sv >= 0.0) & (su < w - 1.0) & (sv < h - 1.0)) & As<I32>(LaneMask(count));
    const I32 x = __builtin_convertvector(su, I32), y = __builtin_convertvector(sv, I32);
    const I32 fx = __builtin_convertvector((su - __builtin_convertvector(x, F64)) * 256.0 + 0.5, I32);
    const I32 fy = __builtin_convertvector((sv - __builtin_convertvector(y, F64)) * 256.0 + 0.5, I32);
    // Texel-for-pixel rows and columns (common in 2D) need fewer texels: a zero weight makes
    // its texel irrelevant, so the filter gives the same with a copy in its place.
    const I32 outside = ~inside;
    const bool level = CountSet((fy == 0) | outside) == kLanes;
    U32 texels;
    if (level && CountSet((fx == 0) | outside) == kLanes) {
      texels = Gather(s, x, y, inside);
    } else if (level) {
      const U32 left = Gather(s, x, y, inside), right = Gather(s, x + 1, y, inside);
      texels = Filter({left, right, left, right}, fx, fy);
    } else {
      texels = Filter(GatherFootprint(s, x, y, inside), fx, fy);
    }
    Store(out + i, texels);
    StoreMissing(missing + i, inside);
    absent += count - CountSet(inside);
  }
  return absent;
}

// ---- Vertex colour, combine, alpha test -----------------------------------------------------

void StepColor(const std::int32_t start[4], const std::int32_t step[4], int n, std::uint32_t* out) {
  const I32 lanes = LaneIndex();
  const auto byte = [](I32 f) {
    I32 b = f >> 16;
    b = b < 0 ? I32{} : b;
    b = b > 255 ? I32{} + 255 : b;
    return As<U32>(b);
  };
  for (int i = 0; i < n; i += kLanes) {
    const I32 at = lanes + i;
    const U32 c = (byte(start[3] + at * step[3]) << 24) | (byte(start[0] + at * step[0]) << 16) |
                  (byte(start[1] + at * step[1]) << 8) | byte(start[2] + at * step[2]);
    Store(out + i, c);
  }
}

inline U32 Operation(CombineOp op, U32 x, U32 y) {
  if (op == kTakeArg1) return x;
  if (op == kTakeArg2) return y;
  return Narrow(Mul8(Widen(x), Widen(y)));
}

// Each colour moved toward factor by the inverse of its alpha, rounded; its alpha kept.
inline U32 TowardFactor(U32 c, std::uint32_t factor) {
  const Words a = Widen(AlphaInEveryChannel(c));
  const Words mixed = Widen(Splat(factor)) * (255 - a) + Widen(c) * a + 128;
  return (Narrow((mixed + (mixed >> 8)) >> 8) & 0x00FFFFFFu) | (c & 0xFF000000u);
}

// The combine of one vector of each source (0 vertex colour, 1 texel, 2 constant).
inline U32 CombineOne(const Combine& c, const U32 sources[3]) {
  const U32 rgb = Splat(0x00FFFFFFu), alpha = Splat(0xFF000000u);
  const U32 x = (sources[c.colorArg[0]] & rgb) | (sources[c.alphaArg[0]] & alpha);
  const U32 y = (sources[c.colorArg[1]] & rgb) | (sources[c.alphaArg[1]] & alpha);
  const U32 out = c.colorOp == c.alphaOp ? Operation(c.colorOp, x, y)
                                         : (Operation(c.colorOp, x, y) & rgb) | (Operation(c.alphaOp, x, y) & alpha);
  return c.towardFactor ? TowardFactor(out, c.factor) : out;
}

void CombineSources(const Combine& c, const std::uint32_t* vertexColors, std::uint32_t vertexColor,
                    const std::uint32_t* texels, std::uint32_t constant, int n, std::uint32_t* out) {
  const U32 color = Splat(vertexColor), white = Splat(0xFFFFFFFFu), fixed = Splat(constant);
  for (int i = 0; i < n; i += kLanes) {
    const U32 sources[3] = {vertexColors ? Load(vertexColors + i) : color, texels ? Load(texels + i) : white, fixed};
    Store(out + i, CombineOne(c, sources));
  }
}

// Direct3D's comparison numbers: 1 never, 2 less, 3 equal, 4 less or equal, 5 greater,
// 6 not equal, 7 greater or equal, 8 always; set lanes where a compares so with b.
inline I32 Passes(std::uint32_t func, I32 a, I32 b) {
  switch (func) {
    case 1: return I32{};
    case 2: return a < b;
    case 3: return a == b;
    case 4: return a <= b;
    case 5: return a > b;
    case 6: return a != b;
    case 7: return a >= b;
    default: return I32{} - 1;
  }
}

inline I32 AlphaPasses(std::uint32_t func, I32 ref, U32 colors) { return Passes(func, As<I32>(colors >> 24), ref); }

// ---- Blending into the row ------------------------------------------------------------------

// "Source over": d + (s - d) * a / 255, rounded, on every channel; the alpha channel blends
// with the same factors (its source is a).
inline U32 Over(U32 dst, U32 src, bool keepAlpha) {
  const Words a = Widen(AlphaInEveryChannel(src));
  const Words mixed = Widen(dst) * (255 - a) + Widen(src) * a + 128;
  const U32 out = Narrow((mixed + (mixed >> 8)) >> 8);
  return keepAlpha ? out : out | 0xFF000000u;
}

// Source times its alpha plus destination, saturating.
inline U32 Add(U32 dst, U32 src, bool keepAlpha) {
  Words sum = Widen(dst) + Mul8(Widen(src), Widen(AlphaInEveryChannel(src)));
  sum = sum > 255 ? Words{} + 255 : sum;
  const U32 out = Narrow(sum);
  return keepAlpha ? out : out | 0xFF000000u;
}

inline U32 Opaque(U32 src, bool keepAlpha) { return keepAlpha ? src : src | 0xFF000000u; }

// ONE / INVSRCALPHA: a premultiplied source plus the destination times one minus its alpha,
// saturating, every channel.
inline U32 Premultiplied(U32 dst, U32 src, bool keepAlpha) {
  Words sum = Widen(src) + Mul8(Widen(dst), 255 - Widen(AlphaInEveryChannel(src)));
  sum = sum > 255 ? Words{} + 255 : sum;
  const U32 out = Narrow(sum);
  return keepAlpha ? out : out | 0xFF000000u;
}

// "Source over" on the colour; the alpha by ONE / INVSRCALPHA (the coverage of what lies on a
// transparent picture adds up as a premultiplied picture's does).
inline U32 OverAlphaOne(U32 dst, U32 src, bool keepAlpha) {
  const U32 rgb = Over(dst, src, false) & 0x00FFFFFFu;
  if (!keepAlpha) return rgb | 0xFF000000u;
  const Words a = Widen(src >> 24);
  Words sum = a + Mul8(Widen(dst >> 24), 255 - a);
  sum = sum > 255 ? Words{} + 255 : sum;
  return rgb | (Narrow(sum) << 24);
}

// ZERO / INVSRCCOLOR: the destination times one minus the source, every channel (text shadows
// and masks darken through it).
inline U32 InvSrcColor(U32 dst, U32 src, bool keepAlpha) {
  const U32 out = Narrow(Mul8(Widen(dst), 255 - Widen(src)));
  return keepAlpha ? out : out | 0xFF000000u;
}

// ONE / ONE: source plus destination, saturating.
inline U32 OneOne(U32 dst, U32 src, bool keepAlpha) {
  Words sum = Widen(dst) + Widen(src);
  sum = sum > 255 ? Words{} + 255 : sum;
  const U32 out = Narrow(sum);
  return keepAlpha ? out : out | 0xFF000000u;
}

// ZERO / SRCCOLOR: the destination times the source, every channel.
inline U32 SrcColor(U32 dst, U32 src, bool keepAlpha) {
  const U32 out = Narrow(Mul8(Widen(dst), Widen(src)));
  return keepAlpha ? out : out | 0xFF000000u;
}

// ZERO / SRCCOLOR with its alpha by INVSRCALPHA / ONE: the colour multiplied, the alpha the
// destination's plus a * (1 - a) of the source's, saturating.
inline U32 SrcColorSeparate(U32 dst, U32 src, bool keepAlpha) {
  const Words d = Widen(dst), a = Widen(AlphaInEveryChannel(src));
  const U32 rgb = Narrow(Mul8(d, Widen(src))) & 0x00FFFFFFu;
  if (!keepAlpha) return rgb | 0xFF000000u;
  Words sum = d + Mul8(a, 255 - a);
  sum = sum > 255 ? Words{} + 255 : sum;
  return rgb | (Narrow(sum) & 0xFF000000u);
}

// ZERO / INVDESTCOLOR: the destination times one minus itself, every channel.
inline U32 InvDestColor(U32 dst, bool keepAlpha) {
  const Words d = Widen(dst);
  const U32 out = Narrow(Mul8(d, 255 - d));
  return keepAlpha ? out : out | 0xFF000000u;
}

// SRCALPHA / ONE under REVSUBTRACT: the destination less the source times its alpha, down to
// zero; with separate, the alpha channel is the destination's alpha squared instead.
inline U32 Subtract(U32 dst, U32 src, bool separate, bool keepAlpha) {
  const Words d = Widen(dst), taken = Mul8(Widen(src), Widen(AlphaInEveryChannel(src)));
  U32 out = Narrow(d > taken ? d - taken : Words{});
  if (separate) out = (out & 0x00FFFFFFu) | (Narrow(Mul8(d, d)) & 0xFF000000u);
  return keepAlpha ? out : out | 0xFF000000u;
}

// Whether a source of alpha 0 leaves the destination as it is.
constexpr bool ClearKeeps(BlendKind kind) {
  return kind == BlendKind::kOver || kind == BlendKind::kAdd || kind == BlendKind::kOverAlphaOne;
}

// The first count pixels of a vector from p, and back; the row may end after them.
// With AVX2 the lanes past count are masked off in the one instruction (no branches on count).
inline U32 LoadFirst(const std::uint32_t* p, int count) {
  if (count == kLanes) return Load(p);
#if defined(__AVX2__)
  return As<U32>(_mm256_maskload_epi32(reinterpret_cast<const int*>(p), As<__m256i>(LaneMask(count))));
#else
  std::uint32_t d[kLanes] = {};
  std::memcpy(d, p, sizeof(std::uint32_t) * static_cast<std::size_t>(count));
  return Load(d);
#endif
}
inline void StoreFirst(std::uint32_t* p, U32 v, int count) {
  if (count == kLanes) return Store(p, v);
#if defined(__AVX2__)
  _mm256_maskstore_epi32(reinterpret_cast<int*>(p), As<__m256i>(LaneMask(count)), As<__m256i>(v));
#else
  std::uint32_t o[kLanes];
  Store(o, v);
  std::memcpy(p, o, sizeof(std::uint32_t) * static_cast<std::size_t>(count));
#endif
}

// src blended onto dst.
template <BlendKind kKind>
inline U32 BlendOnto(U32 dst, U32 src, bool keepAlpha) {
  if constexpr (kKind == BlendKind::kOver) {
    return Over(dst, src, keepAlpha);
  } else if constexpr (kKind == BlendKind::kAdd) {
    return Add(dst, src, keepAlpha);
  } else if constexpr (kKind == BlendKind::kInvSrcColor) {
    return InvSrcColor(dst, src, keepAlpha);
  } else if constexpr (kKind == BlendKind::kOneOne) {
    return OneOne(dst, src, keepAlpha);
  } else if constexpr (kKind == BlendKind::kSrcColor) {
    return SrcColor(dst, src, keepAlpha);
  } else if constexpr (kKind == BlendKind::kSrcColorSeparate) {
    return SrcColorSeparate(dst, src, keepAlpha);
  } else if constexpr (kKind == BlendKind::kInvDestColor) {
    return InvDestColor(dst, keepAlpha);
  } else if constexpr (kKind == BlendKind::kSubtract || kKind == BlendKind::kSubtractSeparate) {
    return Subtract(dst, src, kKind == BlendKind::kSubtractSeparate, keepAlpha);
  } else if constexpr (kKind == BlendKind::kPremultiplied) {
    return Premultiplied(dst, src, keepAlpha);
  } else if constexpr (kKind == BlendKind::kOverAlphaOne) {
    return OverAlphaOne(dst, src, keepAlpha);
  } else {
    return Opaque(src, keepAlpha);
  }
}

// src blended onto dst where mask is set.
template <BlendKind kKind>
inline U32 BlendVector(U32 dst, U32 src, U32 mask, bool keepAlpha) {
  return (BlendOnto<kKind>(dst, src, keepAlpha) & mask) | (dst & ~mask);
}

// ---- Perspective spans ----------------------------------------------------------------------
// Every value is computed with the float operations of the general path, in the same order, so
// that lane i gives what the per-pixel code gives for the same pixel.

inline F32 LoadFloats(const float* p) {
  F32 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void StoreFloats(float* p, F32 v) { std::memcpy(p, &v, sizeof v); }
inline void StoreInts(std::int32_t* p, I32 v) { std::memcpy(p, &v, sizeof v); }

// Clamped to [0, 1] as Saturate is (not a number reads as 0).
inline F32 Saturate(F32 f) {
  f = f > 0.0f ? f : F32{};
  return f < 1.0f ? f : F32{} + 1.0f;
}
// floor() as a whole number, for |f| < 2^31.
inline I32 FloorToInt(F32 f) {
  const I32 i = __builtin_convertvector(f, I32);
  return i + (__builtin_convertvector(i, F32) > f);  // a true comparison is -1
}
// The filters' weight of a fraction: 0 .. 256, as packed::FilterWeight rounds it.
inline I32 Weight(F32 t) { return __builtin_convertvector(t * 256.0f + 0.5f, I32); }

// log2 of positive normal numbers: the exponent plus the logarithm of the mantissa, taken into
// [sqrt(1/2), sqrt(2)) and expanded as a polynomial (a few units in the last place).
inline F32 Log2(F32 x) {
  const I32 bits = As<I32>(x);
  I32 e = ((bits >> 23) & 0xFF) - 127;
  F32 m = As<F32>((bits & 0x007FFFFF) | 0x3F800000);
  const I32 high = m > 1.41421356f;
  m = high ? m * 0.5f : m;
  e -= high;
  const F32 t = m - 1.0f, t2 = t * t;
  static constexpr float kTerms[9] = {7.0376836292e-2f,  -1.1514610310e-1f, 1.1676998740e-1f,
                                      -1.2420140846e-1f, 1.4249322787e-1f,  -1.6668057665e-1f,
                                      2.0000714765e-1f,  -2.4999993993e-1f, 3.3333331174e-1f};
  F32 p = F32{} + kTerms[0];
  for (int i = 1; i < 9; ++i) p = p * t + kTerms[i];
  const F32 ln = t + (p * t * t2 - 0.5f * t2);
  return ln * 1.44269504088896341f + __builtin_convertvector(e, F32);
}

inline U32 ColorBytes(F32 r, F32 g, F32 b, F32 a) {
  const auto byte = [](F32 f) { return As<U32>(__builtin_convertvector(Saturate(f) * 255.0f + 0.5f, I32)); };
  return (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

// The 24-bit depth of pixels first, first + 1 ... from the depth z at pixel 0 and its step, as
// the general path rounds it.
inline U32 DepthAt(float z, float dz, F32 at) {
  const F64 zc = __builtin_convertvector(Saturate(z + at * dz), F64);
  return As<U32>(__builtin_convertvector(zc * 16777215.0 + 0.5, I32));
}

// One axis of Sampler::FilterLevel for each lane, in two parts: the direct read of wrapped
// coordinates (inside: the footprint lies in the level) and the addressing mode's read, needed
// only at the edges. Lanes outside ok compute from 0 and are thrown away.
struct DirectAxis {
  I32 first, weight, inside;
};

// A coordinate as the direct read takes it: brought into the first period under wrap (the same
// for every level, so the levels of one pixel share it).
inline F32 DirectCoordinate(F32 c, Addressing mode, I32 ok) {
  const F32 safe = ok ? c : F32{};
  return mode == Addressing::kWrap ? safe - __builtin_convertvector(FloorToInt(safe), F32) : safe;
}

inline DirectAxis ReadDirect(F32 wrapped, F32 size, I32 linear) {
  const F32 fc = wrapped * size, sc = fc - 0.5f;
  DirectAxis r;
  r.inside = linear ? (sc >= 0.0f) & (sc < size - 1.0f) : (fc >= 0.0f) & (fc < size);
  const F32 d = linear ? sc : fc;
  r.first = r.inside & __builtin_convertvector(d, I32);
  r.weight = linear & Weight(d - __builtin_convertvector(r.first, F32));
  return r;
}

struct AddressedAxis {
  I32 first, second, weight;
};

inline AddressedAxis ReadAddressed(F32 c, F32 size, I32 isize, Addressing mode, I32 linear, I32 ok) {
  const F32 g = ok ? c * size : F32{};
  const F32 gs = linear ? g - 0.5f : g;
  const I32 gx = FloorToInt(gs);
  I32 a0 = gx, a1 = gx - linear;  // the next texel for the bilinear filter
  if (mode == Addressing::kWrap) {
    a0 &= isize - 1;  // power-of-two sizes only (checked when the source is made)
    a1 &= isize - 1;
  } else {
    a0 = a0 < 0 ? I32{} : (a0 > isize - 1 ? isize - 1 : a0);
    a1 = a1 < 0 ? I32{} : (a1 > isize - 1 ? isize - 1 : a1);
  }
  return {a0, a1, linear & Weight(gs - __builtin_convertvector(gx, F32))};
}

// Coordinates the sampler keeps within its range (it limits them to a million texels).
inline I32 InRange(F32 c, F32 size) {
  const F32 g = c * size;
  return (g > -1.0e6f) & (g < 1.0e6f);
}

// One 32-bit word per lane, read(k) giving lane k's: built in registers, not stored lane by lane
// and loaded back (which stalls), and faster than vector gathers on the processors measured.
template <class Read>
inline U32 ReadLanes(Read read) {
#if defined(__AVX2__)
  return As<U32>(_mm256_setr_epi32(read(0), read(1), read(2), read(3), read(4), read(5), read(6), read(7)));
#else
  return As<U32>(_mm_setr_epi32(read(0), read(1), read(2), read(3)));
#endif
}

// The texel pairs (columns x and x + 1 of one row) of a level of 32-bit texels at byte offsets
// `at` from bits, each pair read as one 64-bit word: the left texels in left, the right ones in
// right, widened.
template <TexelFormat kFormat>
inline void ReadPairsAs(const std::uint8_t* bits, I32 at, U32& left, U32& right) {
  static_assert(TexelBytes(kFormat) == 4);
  const auto pair = [&](int k) {
    long long t;
    std::memcpy(&t, bits + at[k], 8);
    return t;
  };
#if defined(__AVX2__)
  // Lanes 0-3 and 4-7 as words l0 r0 l1 r1 ..., their lefts and rights picked in 128-bit halves
  // (l0 l1 l4 l5 | l2 l3 l6 l7) and put in order.
  const __m256 low = _mm256_castsi256_ps(_mm256_setr_epi64x(pair(0), pair(1), pair(2), pair(3)));
  const __m256 high = _mm256_castsi256_ps(_mm256_setr_epi64x(pair(4), pair(5), pair(6), pair(7)));
  const __m256i l = _mm256_castps_si256(_mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
  const __m256i r = _mm256_castps_si256(_mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1)));
  left = WidenAs<kFormat>(As<U32>(_mm256_permute4x64_epi64(l, _MM_SHUFFLE(3, 1, 2, 0))));
  right = WidenAs<kFormat>(As<U32>(_mm256_permute4x64_epi64(r, _MM_SHUFFLE(3, 1, 2, 0))));
#else
  const __m128 low = _mm_castsi128_ps(_mm_set_epi64x(pair(1), pair(0)));
  const __m128 high = _mm_castsi128_ps(_mm_set_epi64x(pair(3), pair(2)));
  left = WidenAs<kFormat>(As<U32>(_mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)))));
  right = WidenAs<kFormat>(As<U32>(_mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1)))));
#endif
}

// The coordinates of one vector of pixels, with their direct-read forms (DirectCoordinate).
struct MipCoordinates {
  F32 u, v, directU, directV;
};

inline MipCoordinates MipCoordinatesOf(const MipSource& s, F32 u, F32 v, I32 ok) {
  // The sampler brings wrapped coordinates into the first period before reading 32-bit texels
  // directly; it addresses other texels from the coordinates as they are.
  const bool wide = TexelBytes(s.levels[0].format) == 4;
  return {u, v, DirectCoordinate(u, wide ? s.addressU : Addressing::kClamp, ok),
          DirectCoordinate(v, wide ? s.addressV : Addressing::kClamp, ok)};
}

// The filter of the level each lane names, for the lanes in ok (which loses the lanes this
// cannot read), for kN vectors of pixels at once: each vector's steps form one long chain, and
// the chains of several vectors side by side keep the processor busy where one leaves it waiting.
template <int kN>
inline void FetchLevels(const MipSource& s, const I32 (&level)[kN], const MipCoordinates (&c)[kN],
                        const I32 (&linear)[kN], I32 (&ok)[kN], U32 (&out)[kN]) {
  I32 x0[kN], x1[kN], y0[kN], y1[kN], fx[kN], fy[kN], top[kN], bottom[kN];
  // Whether every lane reads one level (its texels from one base), and whether every lane's
  // bilinear footprint lies inside it (columns x0 and x0 + 1 side by side in memory).
  bool oneLevel[kN], inside[kN];
#pragma GCC unroll 4
  for (int j = 0; j < kN; ++j) {
    I32 w, h, pitch;
    oneLevel[j] = CountSet(level[j] == level[j][0]) == kLanes;
    if (oneLevel[j]) {  // the usual case
      const TexelSource& l = s.levels[level[j][0]];
      w = I32{} + l.width;
      h = I32{} + l.height;
      pitch = I32{} + l.pitch;
    } else {
      std::int32_t sizes[3][kLanes];
      for (int k = 0; k < kLanes; ++k) {
        const TexelSource& l = s.levels[level[j][k]];
        sizes[0][k] = l.width;
        sizes[1][k] = l.height;
        sizes[2][k] = l.pitch;
      }
      std::memcpy(&w, sizes[0], sizeof w);
      std::memcpy(&h, sizes[1], sizeof h);
      std::memcpy(&pitch, sizes[2], sizeof pitch);
    }
    const F32 wf = __builtin_convertvector(w, F32), hf = __builtin_convertvector(h, F32);
    const F32 u = c[j].u, v = c[j].v;
    ok[j] &= InRange(u, wf) & InRange(v, hf);
    // Lanes that left ok read from 0, as the lanes already outside do.
    const DirectAxis dx = ReadDirect(ok[j] ? c[j].directU : F32{}, wf, linear[j]);
    const DirectAxis dy = ReadDirect(ok[j] ? c[j].directV : F32{}, hf, linear[j]);
    const I32 direct = dx.inside & dy.inside, step = linear[j] & 1;
    x0[j] = dx.first, x1[j] = dx.first + step, y0[j] = dy.first, y1[j] = dy.first + step, fx[j] = dx.weight,
    fy[j] = dy.weight;
    if (CountSet(direct | ~ok[j]) != kLanes) {  // some footprints reach past the edges
      if (s.addressU == Addressing::kOther || s.addressV == Addressing::kOther) {
        ok[j] &= direct;  // left to the sampler
      } else {
        const AddressedAxis ax = ReadAddressed(u, wf, w, s.addressU, linear[j], ok[j]);
        const AddressedAxis ay = ReadAddressed(v, hf, h, s.addressV, linear[j], ok[j]);
        x0[j] = direct ? x0[j] : ax.first;
        x1[j] = direct ? x1[j] : ax.second;
        y0[j] = direct ? y0[j] : ay.first;
        y1[j] = direct ? y1[j] : ay.second;
        fx[j] = direct ? fx[j] : ax.weight;
        fy[j] = direct ? fy[j] : ay.weight;
      }
    }
    inside[j] = oneLevel[j] && CountSet(ok[j] & direct & linear[j]) == kLanes;
    // Lanes not read take their level's first texel, thrown away by the caller.
    x0[j] &= ok[j];
    x1[j] &= ok[j];
    top[j] = (y0[j] & ok[j]) * pitch;
    bottom[j] = (y1[j] & ok[j]) * pitch;
  }
  Footprint footprint[kN];
  WithFormat(s.levels[0].format, [&]<TexelFormat kFormat>() {
#pragma GCC unroll 4
    for (int j = 0; j < kN; ++j) {
      const I32 left = x0[j] * TexelBytes(kFormat), right = x1[j] * TexelBytes(kFormat);
      if constexpr (TexelBytes(kFormat) == 4) {
        if (inside[j]) {
          const std::uint8_t* const bits = s.levels[level[j][0]].bits;
          ReadPairsAs<kFormat>(bits, top[j] + left, footprint[j].t00, footprint[j].t10);
          ReadPairsAs<kFormat>(bits, bottom[j] + left, footprint[j].t01, footprint[j].t11);
          continue;
        }
      }
      const auto texelsFrom = [&](const auto& base) {
        const auto texels = [&](I32 at) { return ReadTexelsAs<kFormat>(base, at); };
        footprint[j] = Footprint{texels(top[j] + left), texels(top[j] + right), texels(bottom[j] + left),
                                 texels(bottom[j] + right)};
      };
      if (oneLevel[j]) {
        const std::uint8_t* const bits = s.levels[level[j][0]].bits;
        texelsFrom([bits](int) { return bits; });
      } else {
        texelsFrom([&](int k) { return s.levels[level[j][k]].bits; });
      }
    }
  });
#pragma GCC unroll 4
  for (int j = 0; j < kN; ++j) out[j] = Filter(footprint[j], fx[j], fy[j]);
}

// Each lane's value in the four 16-bit words of its pixel's channels (values below 2^16).
inline Words PixelWords(I32 t) {
  const I32 pair = t | (t << 16);
#if defined(__AVX2__)
  const __m256i p = As<__m256i>(pair);
  const __m256i lo = _mm256_unpacklo_epi32(p, p), hi = _mm256_unpackhi_epi32(p, p);
  const __m256i first = _mm256_permute2x128_si256(lo, hi, 0x20), second = _mm256_permute2x128_si256(lo, hi, 0x31);
#else
  const __m128i p = As<__m128i>(pair);
  const __m128i first = _mm_unpacklo_epi32(p, p), second = _mm_unpackhi_epi32(p, p);
#endif
  Words out;
  std::memcpy(&out, &first, sizeof first);
  std::memcpy(reinterpret_cast<char*>(&out) + sizeof first, &second, sizeof second);
  return out;
}

// packed::Lerp lane by lane: (a * (256 - t) + b * t + 128) >> 8 on every channel.
inline U32 LerpColors(U32 a, U32 b, I32 t) {
  const Words f = PixelWords(t);
  return Narrow((Widen(a) * (256 - f) + Widen(b) * f + 128) >> 8);
}

// The texels of kN vectors of pixels by Sampler::SamplePacked's choice of levels, filter and
// blend between levels, for the lanes in ok (which loses the lanes this cannot read). A vector
// none of whose lanes blend two levels reads one level only (and keeps its ok from the second).
template <int kN>
inline void MipTexelsOf(const MipSource& s, const F32 (&u)[kN], const F32 (&v)[kN], const F32 (&lodIn)[kN],
                        I32 (&ok)[kN], U32 (&out)[kN]) {
  const int last = s.levelCount - 1;
  I32 l0[kN], l1[kN], t[kN], linear[kN];
  MipCoordinates c[kN];
#pragma GCC unroll 4
  for (int j = 0; j < kN; ++j) {
    l0[j] = I32{} + s.baseLevel, l1[j] = l0[j], t[j] = I32{};
    linear[j] = I32{} - (s.magLinear ? 1 : 0);
    if (s.lod) {
      F32 lod = lodIn[j] + s.lodBias;
      const I32 minified = lod > 0.0f;
      lod = minified ? (lod < 100.0f ? lod : F32{} + 100.0f) : F32{};
      linear[j] = minified ? I32{} - (s.minLinear ? 1 : 0) : linear[j];
      if (s.mipFilter == 1 && last > s.baseLevel) {
        const I32 l = s.baseLevel + __builtin_convertvector(lod + 0.5f, I32);
        l0[j] = minified ? (l < last ? l : I32{} + last) : l0[j];
        l1[j] = l0[j];
      } else if (s.mipFilter == 2 && last > s.baseLevel) {
        const I32 whole = __builtin_convertvector(lod, I32);
        I32 lo = s.baseLevel + whole;
        lo = lo < last ? lo : I32{} + last;
        const I32 hi = lo + 1 < last ? lo + 1 : I32{} + last;
        l0[j] = minified ? lo : l0[j];
        l1[j] = minified ? hi : l1[j];
        t[j] = (minified & (lo != hi)) & Weight(lod - __builtin_convertvector(whole, F32));
      }
    }
    c[j] = MipCoordinatesOf(s, u[j], v[j], ok[j]);
  }
  FetchLevels<kN>(s, l0, c, linear, ok, out);
  bool blends[kN], any = false;
#pragma GCC unroll 4
  for (int j = 0; j < kN; ++j) {
    t[j] &= ok[j];
    blends[j] = CountSet(t[j] != 0) != 0;
    any |= blends[j];
  }
  if (!any) return;
  I32 second[kN];
  U32 b[kN];
#pragma GCC unroll 4
  for (int j = 0; j < kN; ++j) second[j] = ok[j];
  FetchLevels<kN>(s, l1, c, linear, second, b);
#pragma GCC unroll 4
  for (int j = 0; j < kN; ++j) {
    if (!blends[j]) continue;
    ok[j] = second[j];
    out[j] = t[j] != 0 ? LerpColors(out[j], b[j], t[j]) : out[j];
  }
}

// Columns x0, x0 + 1 ... of row y of a level wrapped on both axes, copied (texels of other
// sizes widened) a stretch of the level at a time (n rounded up to whole vectors). Sizes are powers of two (see
// Addressing::kWrap), so the masks are the sampler's wrap.
void CopyWrappedRow(const TexelSource& s, int x0, int y, int n, std::uint32_t* out) {
  const std::uint8_t* row = s.bits + static_cast<std::ptrdiff_t>(y & (s.height - 1)) * s.pitch;
  const int padded = (n + kLanes - 1) / kLanes * kLanes;
  const bool wide = TexelBytes(s.format) == 4;
  for (int i = 0; i < padded;) {
    const int x = (x0 + i) & (s.width - 1);
    const int count = std::min(padded - i, s.width - x);
    if (wide) {
      std::memcpy(out + i, row + static_cast<std::ptrdiff_t>(x) * 4, static_cast<std::size_t>(count) * 4);
    } else {
      WidenRow(s, row, x, count, out + i);
    }
    i += count;
  }
  if (s.format == TexelFormat::kXrgb32)
    for (int i = 0; i < padded; i += kLanes) Store(out + i, Load(out + i) | 0xFF000000u);
}

// A run that steps one texel a pixel along a row of a level wrapped on both axes (a frame piece
// tiled over a menu) read as whole stretches of the level's row: with power-of-two sizes the
// wrap is exact, so pixel i reads column (floor(start) + i) mod width as the sampler does.
// False, with nothing read, for other runs.
bool FetchWrappedRow(const MipSource& s, const TexelWalk& walk, int first, int n, std::uint32_t* out) {
  if (s.addressU != Addressing::kWrap || s.addressV != Addressing::kWrap) return false;
  if (s.lod && s.lodBias > 0.0f) return false;  // minified: another level and filter
  const TexelSource& l = s.levels[s.baseLevel];
  const double w = l.width, h = l.height;
  const double half = s.magLinear ? 0.5 : 0.0, high = s.magLinear ? kUnseen : 1.0;
  const double su = static_cast<double>(walk.u) * w + first * (static_cast<double>(walk.du) * w) - half;
  const double sv = static_cast<double>(walk.v) * h - half;
  // The sampler leaves coordinates past a million texels to itself.
  if (!(std::abs(su) < 1.0e6 - 2.0 * kRun) || !(std::abs(sv) < 1.0e6 - 1.0)) return false;
  if (!TexelPerPixel(l, walk, n, su, 0.0, high) || !(sv - std::floor(sv) < high)) return false;
  CopyWrappedRow(l, static_cast<int>(std::floor(su)), static_cast<int>(std::floor(sv)), n, out);
  return true;
}

// The texels fetchPoint or fetchLinear left missing (past the level's edges), through the
// addressing modes of the mip source as the sampler reads them at level of detail 0, each
// pixel's coordinates stepped as PixelPipeline::WalkTexel steps them. Returns how many are
// still missing (other addressing modes).
// The vectors that miss texels are read two at a time (a span's two ends, mostly), their
// chains side by side.
int FetchMissing(const MipSource& s, const TexelWalk& walk, int first, int n, std::uint32_t* out,
                 std::uint8_t* missing) {
  int absent = 0;
  int at[2];
  I32 wanted[2];
  int held = 0;
  const auto read = [&]<int kN>() {
    F32 u[kN], v[kN], lod[kN];
    I32 ok[kN];
    U32 texels[kN];
    for (int j = 0; j < kN; ++j) {
      const F64 i = __builtin_convertvector(LaneIndex() + (first + at[j]), F64);
      u[j] = __builtin_convertvector(static_cast<double>(walk.u) + i * static_cast<double>(walk.du), F32);
      v[j] = __builtin_convertvector(static_cast<double>(walk.v) + i * static_cast<double>(walk.dv), F32);
      lod[j] = F32{};
      ok[j] = wanted[j];
    }
    MipTexelsOf<kN>(s, u, v, lod, ok, texels);
    for (int j = 0; j < kN; ++j) {
      Store(out + at[j], ok[j] ? texels[j] : Load(out + at[j]));
      StoreMissing(missing + at[j], ~(wanted[j] & ~ok[j]));
      absent += CountSet(wanted[j] & ~ok[j]);
    }
  };
  for (int i = 0; i < n; i += kLanes) {
    Flags flags;
    std::memcpy(&flags, missing + i, sizeof flags);
    wanted[held] = (__builtin_convertvector(flags, I32) != 0) & As<I32>(LaneMask(n - i));
    if (!CountSet(wanted[held])) continue;
    at[held] = i;
    if (++held == 2) {
      read.template operator()<2>();
      held = 0;
    }
  }
  if (held == 1) read.template operator()<1>();
  return absent;
}

// The texels of the lanes of mask of kN vectors of perspective spans (vector j of the span of
// walk p[j]) at pixels at (their 1/w inverted in w): by the vector fetch where it reads them,
// else by the sampler.
template <int kN>
inline void PerspectiveTexels(const PerspectiveWalk* const (&p)[kN], const PerspectiveRun& run, const MipSource* mip,
                              const void* sampler, const F32 (&at)[kN], const F32 (&w)[kN], const I32 (&mask)[kN],
                              U32 (&texels)[kN]) {
  F32 u[kN], v[kN], lod[kN];
  I32 ok[kN];
#pragma GCC unroll 4
  for (int j = 0; j < kN; ++j) {
    const PerspectiveWalk& pj = *p[j];
    u[j] = (pj.u + at[j] * pj.dudx) * w[j], v[j] = (pj.v + at[j] * pj.dvdx) * w[j];
    lod[j] = F32{};
    if (pj.lod) {
      // The level of detail from the exact screen derivatives of the coordinates.
      const F32 sw = pj.baseWidth * w[j], sh = pj.baseHeight * w[j];
      const F32 dudx = (pj.dudx - u[j] * pj.doowdx) * sw, dudy = (pj.dudy - u[j] * pj.doowdy) * sw;
      const F32 dvdx = (pj.dvdx - v[j] * pj.doowdx) * sh, dvdy = (pj.dvdy - v[j] * pj.doowdy) * sh;
      const F32 across = dudx * dudx + dvdx * dvdx, down = dudy * dudy + dvdy * dvdy;
      const F32 rho2 = across < down ? down : across;
      lod[j] = rho2 > 0.0f ? 0.5f * Log2(rho2) : F32{} - 100.0f;
    }
    ok[j] = mip ? mask[j] : I32{};
    texels[j] = U32{};
  }
  if (mip) MipTexelsOf<kN>(*mip, u, v, lod, ok, texels);
#pragma GCC unroll 4
  for (int j = 0; j < kN; ++j) {
    const I32 missing = mask[j] & ~ok[j];
    if (!CountSet(missing)) continue;
    std::uint32_t t[kLanes];
    Store(t, texels[j]);
    for (int k = 0; k < kLanes; ++k)
      if (missing[k]) t[k] = run.sample(sampler, u[j][k], v[j][k], lod[j][k]);
    texels[j] = Load(t);
  }
}

// The passes of an affine span after its texels, a vector of pixels at a time: combine, alpha
// test, depth test (a pixel's depth tested and written only if the alpha test keeps it), blend.
template <BlendKind kKind>
void ShadeSpanAs(const AffineShade& shade, const std::uint32_t* vertexColors, std::uint32_t vertexColor,
                 const std::uint32_t* texels, int first, int n, std::uint32_t* row, std::uint32_t* depthRow) {
  const U32 color = Splat(vertexColor), white = Splat(0xFFFFFFFFu), fixed = Splat(shade.constant);
  const I32 ref = I32{} + static_cast<std::int32_t>(shade.alphaRef);
  // One colour for every pixel (no texels, one vertex colour) is combined once.
  const bool uniform = !vertexColors && !texels;
  const U32 constants[3] = {color, white, fixed};
  const U32 same = uniform ? CombineOne(shade.combine, constants) : U32{};
  // Without tests (2D pictures), colours combined for the whole run first and then blended run
  // faster than one pass (measured on stretched pictures).
  if (!uniform && !depthRow && !shade.alphaFunc) {
    alignas(32) std::uint32_t out[kRun];
    for (int i = 0; i < n; i += kLanes) {
      const U32 sources[3] = {vertexColors ? Load(vertexColors + i) : color, texels ? Load(texels + i) : white, fixed};
      Store(out + i, CombineOne(shade.combine, sources));
    }
    for (int i = 0; i < n; i += kLanes) {
      const int count = n - i < kLanes ? n - i : kLanes;
      const U32 dst = LoadFirst(row + i, count);
      StoreFirst(row + i, BlendVector<kKind>(dst, Load(out + i), LaneMask(count), shade.keepAlpha), count);
    }
    return;
  }
  for (int i = 0; i < n; i += kLanes) {
    const int count = n - i < kLanes ? n - i : kLanes;
    U32 src = same;
    if (!uniform) {
      const U32 sources[3] = {vertexColors ? Load(vertexColors + i) : color, texels ? Load(texels + i) : white, fixed};
      src = CombineOne(shade.combine, sources);
    }
    I32 mask = As<I32>(LaneMask(count));
    if (shade.alphaFunc) mask &= AlphaPasses(shade.alphaFunc, ref, src);
    if (depthRow) {
      const U32 z = DepthAt(shade.z, shade.dz, __builtin_convertvector(LaneIndex() + (first + i), F32));
      const U32 old = LoadFirst(depthRow + i, count);
      mask &= Passes(shade.depthFunc, As<I32>(z), As<I32>(old >> 8));
      if (shade.depthWrite) StoreFirst(depthRow + i, mask ? (z << 8) | (old & 0xFFu) : old, count);
    }
    const U32 dst = LoadFirst(row + i, count);
    StoreFirst(row + i, BlendVector<kKind>(dst, src, As<U32>(mask), shade.keepAlpha), count);
  }
}

void ShadeSpan(const AffineShade& shade, const std::uint32_t* vertexColors, std::uint32_t vertexColor,
               const std::uint32_t* texels, int first, int n, std::uint32_t* row, std::uint32_t* depthRow) {
  WithBlend(shade.blend, [&]<BlendKind kKind>() {
    ShadeSpanAs<kKind>(shade, vertexColors, vertexColor, texels, first, n, row, depthRow);
  });
}

// Vertex fog: each colour's RGB moved towards the fog colour, f (0..65536) being its own part,
// rounded (fine steps, so that the result is the general path's within one).
inline U32 FogVector(I32 f, std::uint32_t fogColor, U32 colors) {
  const I32 fr = I32{} + static_cast<std::int32_t>((fogColor >> 16) & 0xFF);
  const I32 fg = I32{} + static_cast<std::int32_t>((fogColor >> 8) & 0xFF);
  const I32 fb = I32{} + static_cast<std::int32_t>(fogColor & 0xFF);
  const I32 c = As<I32>(colors);
  const auto mix = [&](I32 channel, I32 fogChannel) { return fogChannel + (((channel - fogChannel) * f + 32768) >> 16); };
  const I32 r = mix((c >> 16) & 0xFF, fr), g = mix((c >> 8) & 0xFF, fg), b = mix(c & 0xFF, fb);
  return As<U32>((c & static_cast<std::int32_t>(0xFF000000u)) | (r << 16) | (g << 8) | b);
}

// count words from p, or a whole vector where the row has room for one (a row belongs to one
// thread, which may write the words past count back as they were).
inline U32 LoadRoom(const std::uint32_t* p, int count, bool room) { return room ? Load(p) : LoadFirst(p, count); }
inline void StoreRoom(std::uint32_t* p, U32 v, int count, bool room) {
  if (room) return Store(p, v);
  StoreFirst(p, v, count);
}

// The depth test of a vector: the lanes of mask that pass, their depth written when asked.
inline I32 TestDepth(const PerspectiveRun& run, U32 z, I32 mask, std::uint32_t* depthRow, int count, bool room) {
  const U32 old = LoadRoom(depthRow, count, room);
  const I32 pass = mask & Passes(run.depthFunc, As<I32>(z), As<I32>(old >> 8));
  if (run.depthWrite && CountSet(pass)) StoreRoom(depthRow, pass ? (z << 8) | (old & 0xFFu) : old, count, room);
  return pass;
}

// A vector of pixels of a perspective span: its walk, its pixels in the row (and depth row),
// how many of its lanes the span has and whether the row has room for all of them, the lanes
// still drawn, their positions along the span and their depths.
struct SpanVector {
  const PerspectiveWalk* walk;
  std::uint32_t* row;
  std::uint32_t* depthRow;
  int count;
  bool whole;
  I32 mask;
  F32 at;
  U32 z;
};

// The passes after the early depth test on kN vectors of pixels, in registers: per-pixel 1/w,
// colour, texels, combine, alpha test (and the depth test after it), fog, blend. Each value is
// computed with the float operations of the general path, in the same order.
template <BlendKind kKind, int kN>
inline void ShadeVectors(const PerspectiveRun& run, const MipSource* mip, const void* sampler, SpanVector* const (&v)[kN]) {
  const bool early = run.alphaFunc == 0;
  const PerspectiveWalk* p[kN];
  F32 at[kN], w[kN];
  I32 mask[kN];
  U32 color[kN], texels[kN];
#pragma GCC unroll 4
  for (int j = 0; j < kN; ++j) {
    p[j] = v[j]->walk;
    at[j] = v[j]->at;
    mask[j] = v[j]->mask;
    const PerspectiveWalk& pj = *p[j];
    const F32 oow = pj.oow + at[j] * pj.doowdx;
    w[j] = oow != 0.0f ? 1.0f / oow : F32{};
    const auto attr = [&](float start, float step) { return (start + at[j] * step) * w[j]; };
    color[j] = ColorBytes(attr(pj.diffuse[0], pj.diffuseStep[0]), attr(pj.diffuse[1], pj.diffuseStep[1]),
                          attr(pj.diffuse[2], pj.diffuseStep[2]), attr(pj.diffuse[3], pj.diffuseStep[3]));
    texels[j] = Splat(0xFFFFFFFFu);
  }
  if (p[0]->texture) PerspectiveTexels<kN>(p, run, mip, sampler, at, w, mask, texels);
#pragma GCC unroll 4
  for (int j = 0; j < kN; ++j) {
    const PerspectiveWalk& pj = *p[j];
    const U32 sources[3] = {color[j], texels[j], Splat(run.constant)};
    U32 src = CombineOne(run.combine, sources);
    if (!early) {
      mask[j] &= AlphaPasses(run.alphaFunc, I32{} + static_cast<std::int32_t>(run.alphaRef), src);
      if (pj.depth) mask[j] = TestDepth(run, v[j]->z, mask[j], v[j]->depthRow, v[j]->count, v[j]->whole);
      if (!CountSet(mask[j])) continue;
    }
    if (pj.vertexFog) {
      const F32 fog = (pj.fog + at[j] * pj.fogStep) * w[j];
      src = FogVector(__builtin_convertvector(Saturate(fog) * 65536.0f + 0.5f, I32), run.fogColor, src);
    }
    const U32 dst = LoadRoom(v[j]->row, v[j]->count, v[j]->whole);
    StoreRoom(v[j]->row, BlendVector<kKind>(dst, src, As<U32>(mask[j]), run.keepAlpha), v[j]->count, v[j]->whole);
  }
}

// The vectors shaded side by side (more spill registers for little gain).
constexpr int kGroup = 3;

// Every pass of perspective spans on vectors of pixels: depth (first unless the alpha test
// decides), then the rest (ShadeVectors) on the vectors that kept a pixel, kGroup at a time
// whatever rows they come from (a row of a few pixels is one vector), the last few together.
template <BlendKind kKind>
void PerspectiveSpansOf(const PerspectiveRow* rows, int rowCount, const PerspectiveRun& run, const MipSource* mip,
                        const void* sampler) {
  const bool early = run.alphaFunc == 0;
  SpanVector pending[kGroup];
  int held = 0;
  const auto shade = [&](int count) {
    if (count == kGroup) {
      SpanVector* const v[kGroup] = {&pending[0], &pending[1], &pending[2]};
      ShadeVectors<kKind, kGroup>(run, mip, sampler, v);
    } else if (count == 2) {
      SpanVector* const v[2] = {&pending[0], &pending[1]};
      ShadeVectors<kKind, 2>(run, mip, sampler, v);
    } else if (count == 1) {
      SpanVector* const v[1] = {&pending[0]};
      ShadeVectors<kKind, 1>(run, mip, sampler, v);
    }
  };
  static_assert(kGroup == 3);
  for (int r = 0; r < rowCount; ++r) {
    const PerspectiveRow& row = rows[r];
    const PerspectiveWalk& p = row.walk;
    for (int i = 0; i < row.n; i += kLanes) {
      SpanVector& v = pending[held];
      v.walk = &p;
      v.row = row.row + i;
      v.depthRow = p.depth ? row.depthRow + i : nullptr;
      v.count = row.n - i < kLanes ? row.n - i : kLanes;
      v.whole = i + kLanes <= row.room;
      v.mask = As<I32>(LaneMask(v.count));
      v.at = __builtin_convertvector(LaneIndex() + i, F32);
      v.z = p.depth ? DepthAt(p.z, p.dz, v.at) : U32{};
      if (p.depth && early && !CountSet(v.mask = TestDepth(run, v.z, v.mask, v.depthRow, v.count, v.whole))) continue;
      if (++held == kGroup) {
        shade(kGroup);
        held = 0;
      }
    }
  }
  shade(held);
}

void PerspectiveSpans(const PerspectiveRow* rows, int count, const PerspectiveRun& run, const MipSource* mip,
                      const void* sampler) {
  WithBlend(run.blend, [&]<BlendKind kKind>() { PerspectiveSpansOf<kKind>(rows, count, run, mip, sampler); });
}

// ---- One colour, one texel a pixel ---------------------------------------------------------

// The column half of TexelRowStart: the first texel's column of a walk that steps one texel a
// pixel along a row with its n texels inside the level's columns, as FetchPoint and FetchLinear
// find it; false when the run is not such a walk. For the bilinear filter every position lies
// within kUnseen of a texel centre: its weights round to zero or to a whole texel, which reads
// the nearest texel alone (the other, of weight zero, counts for nothing wherever the
// addressing modes would find it).
inline bool TexelColumnStart(const TexelSource& s, const TexelWalk& walk, bool linear, int n, int& x) {
  const double su = static_cast<double>(walk.u) * s.width - (linear ? 0.5 - kUnseen : 0.0);
  if (!TexelPerPixel(s, walk, n, su, 0.0, linear ? 2 * kUnseen : 1.0)) return false;
  if (!(su >= 0.0 && su < s.width)) return false;
  x = static_cast<int>(su);
  return x + n <= s.width;
}

// The row half: the texel row of a walk at v, inside the level (for the bilinear filter, the
// nearest row when v lies within kUnseen of its centre).
inline bool TexelRowOf(const TexelSource& s, float v, bool linear, int& y) {
  const double sv = static_cast<double>(v) * s.height - (linear ? 0.5 - kUnseen : 0.0);
  if (!(sv >= 0.0 && sv < s.height)) return false;
  y = static_cast<int>(sv);
  return !linear || sv - y < 2 * kUnseen;
}

// The texel row and first column of a walk (see the two halves above).
inline bool TexelRowStart(const TexelSource& s, const TexelWalk& walk, bool linear, int n, int& x, int& y) {
  return TexelColumnStart(s, walk, linear, n, x) && TexelRowOf(s, walk.v, linear, y);
}

// Lanes [kLanes - n, kLanes): the last n pixels of a vector.
inline U32 LastLanes(int n) {
  static constexpr std::int32_t kMasks[16] = {0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1};
  U32 v;
  std::memcpy(&v, kMasks + 8 - kLanes + n, sizeof v);
  return v;
}

// A8 texels as packed colours (the byte at the top of each lane), from bytes in the low lanes.
inline U32 AlphaTexels(std::uint64_t bytes) {
#if defined(__AVX2__)
  return As<U32>(_mm256_slli_epi32(_mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(bytes))), 24));
#else
  const __m128i zero = _mm_setzero_si128();
  const __m128i b = _mm_cvtsi32_si128(static_cast<int>(bytes));
  return As<U32>(_mm_unpacklo_epi16(zero, _mm_unpacklo_epi8(zero, b)));  // each byte to the top of its lane
#endif
}

// Lane j of v + n (lanes past the end are don't-cares): the lanes moved down by n, 0 < n < kLanes.
inline U32 LanesFrom(U32 v, int n) {
#if defined(__AVX2__)
  return As<U32>(_mm256_permutevar8x32_epi32(As<__m256i>(v), As<__m256i>(LaneIndex() + n)));
#else
  const __m128i x = As<__m128i>(v);
  switch (n) {
    case 1: return As<U32>(_mm_srli_si128(x, 4));
    case 2: return As<U32>(_mm_srli_si128(x, 8));
    default: return As<U32>(_mm_srli_si128(x, 12));
  }
#endif
}

// Texels of 16 and 8 bits, widened to 0xAARRGGBB as the sampler reads them: each field
// rounded to 8 bits ((v * 255 + max / 2) / max, here by multiplication), luminance repeated.
constexpr bool NarrowTexels(TexelFormat f) { return f > TexelFormat::kAlpha8; }

template <TexelFormat kFormat>
inline U32 NarrowTexelsAt(const std::uint8_t* texelRow, int x, int count) {
  if constexpr (kFormat == TexelFormat::kLuminance8) {
    Flags b{};
    std::memcpy(&b, texelRow + x, static_cast<std::size_t>(count));
    return __builtin_convertvector(b, U32);
  } else {
    Halves h{};
    std::memcpy(&h, texelRow + 2 * static_cast<std::ptrdiff_t>(x), 2 * static_cast<std::size_t>(count));
    return __builtin_convertvector(h, U32);
  }
}

inline U32 Widen5(U32 v) { return ((v & 31u) * 527u + 23u) >> 6; }
inline U32 Widen6(U32 v) { return ((v & 63u) * 259u + 33u) >> 6; }

template <TexelFormat kFormat>
inline U32 WidenTexels(U32 v) {
  if constexpr (kFormat == TexelFormat::kLuminance8) {
    return (v * 0x010101u) | 0xFF000000u;
  } else if constexpr (kFormat == TexelFormat::kR5G6B5) {
    return 0xFF000000u | (Widen5(v >> 11) << 16) | (Widen6(v >> 5) << 8) | Widen5(v);
  } else if constexpr (kFormat == TexelFormat::kA4R4G4B4) {
    const U32 nibbles = ((v & 0xF000u) << 12) | ((v & 0x0F00u) << 8) | ((v & 0x00F0u) << 4) | (v & 0x000Fu);
    return nibbles * 17u;
  } else {
    const U32 alpha = kFormat == TexelFormat::kA1R5G5B5 ? ((v >> 15) * 255u) << 24 : Splat(0xFF000000u);
    return alpha | (Widen5(v >> 10) << 16) | (Widen5(v >> 5) << 8) | Widen5(v);
  }
}

// The rows of a run of one colour over texels read one for one (of format kFormat): what every
// vector shares.
template <BlendKind kKind, TexelFormat kFormat>
class TexelBlender {
 public:
  TexelBlender(const UniformTexels& run)
      : run_(run), m_(Splat(run.m)), k_(Splat(run.k)), fromTexel_(Splat(run.fromTexel)),
        ref_(I32{} + static_cast<std::int32_t>(run.alphaRef)) {
    // A8 texels of alpha 0 give clear sources when the source's alpha is the texel's.
    clearWhenZero_ = ClearKeeps(kKind) && kFormat == TexelFormat::kAlpha8 && (run.fromTexel >> 24) == 0xFF &&
                     (run.k >> 24) == 0;
    // Blending a clear source leaves the colour as it is; a target without alpha still turns
    // opaque where the alpha test lets alpha 0 through.
    const bool clearPasses = run.alphaFunc == 0 || CountSet(AlphaPasses(run.alphaFunc, ref_, U32{})) == kLanes;
    clearAlpha_ = Splat(!run.keepAlpha && clearPasses ? 0xFF000000u : 0u);
  }

  // n pixels into row from the texels of texelRow from column x on (all inside the level).
  __attribute__((always_inline)) void Row(const std::uint8_t* texelRow, int x, int n, std::uint32_t* row) const {
    if (n < kLanes) {  // a row shorter than a vector: its ends are masked
      const U32 dst = LoadFirst(row, n);
      StoreFirst(row, Blended<false>(RowTexels(texelRow, x, n), dst, LaneMask(n)), n);
      return;
    }
    const int rest = n % kLanes;
    const int whole = rest ? n - rest - kLanes : n;  // the vectors drawn one by one
    const U32 all = U32{} - 1;
    for (int i = 0; i < whole; i += kLanes) Store(row + i, Vector<true>(texelRow, x + i, Load(row + i), all));
    if (!rest) return;
    // The last whole vector and the row's last kLanes pixels, which overlap it: both read the
    // row before either is written (a load of pixels just stored would wait for the store), and
    // the overlap takes the first one's result.
    const int i = whole, end = n - kLanes;
    const U32 tail = LastLanes(rest);
    const U32 dstLast = Load(row + i), dstEnd = Load(row + end);
    const U32 last = Vector<true>(texelRow, x + i, dstLast, all);
    const U32 ending = Vector<false>(texelRow, x + end, dstEnd, tail);
    Store(row + i, last);
    Store(row + end, tail ? ending : LanesFrom(last, rest));
  }

 private:
  // The first count texels of a row from column x; a whole vector is read where the level's
  // row has that many texels left (the others are don't-cares).
  static U32 RowTexels(const std::uint8_t* texelRow, int x, int count) {
    if constexpr (NarrowTexels(kFormat)) {
      return WidenTexels<kFormat>(NarrowTexelsAt<kFormat>(texelRow, x, count));
    } else if constexpr (kFormat == TexelFormat::kAlpha8) {
      std::uint64_t bytes = 0;
      std::memcpy(&bytes, texelRow + x, static_cast<std::size_t>(count));
      return AlphaTexels(bytes);
    } else {
      const U32 t = LoadFirst(reinterpret_cast<const std::uint32_t*>(texelRow) + x, count);
      return kFormat == TexelFormat::kXrgb32 ? t | 0xFF000000u : t;
    }
  }

  // The pixels dst with a vector of texels from column x blended on in the lanes of mask
  // (kAll: every lane).
  template <bool kAll>
  __attribute__((always_inline)) U32 Vector(const std::uint8_t* texelRow, int x, U32 dst, U32 mask) const {
    U32 texels;
    if constexpr (NarrowTexels(kFormat)) {
      texels = WidenTexels<kFormat>(NarrowTexelsAt<kFormat>(texelRow, x, kLanes));
    } else if constexpr (kFormat == TexelFormat::kAlpha8) {
      std::uint64_t bytes = 0;
      std::memcpy(&bytes, texelRow + x, kLanes);
      if (clearWhenZero_ && bytes == 0) return dst | (mask & clearAlpha_);
      texels = AlphaTexels(bytes);
    } else {
      texels = Load(reinterpret_cast<const std::uint32_t*>(texelRow) + x);
      if (kFormat == TexelFormat::kXrgb32) texels |= 0xFF000000u;
    }
    return Blended<kAll>(texels, dst, mask);
  }

  // The texels combined, tested and blended onto dst in the lanes of mask (kAll: every lane,
  // so that without an alpha test nothing needs to be kept).
  template <bool kAll>
  __attribute__((always_inline)) U32 Blended(U32 texels, U32 dst, U32 mask) const {
    U32 src = run_.multiply ? Narrow(Mul8(Widen(texels), Widen(m_))) : texels;
    src = (src & fromTexel_) | k_;
    if (run_.towardFactor) src = TowardFactor(src, run_.factor);
    if (kAll && run_.alphaFunc == 0) {
      if (ClearKeeps(kKind) && !(clearWhenZero_ && !run_.multiply) &&
          CountSet(As<I32>((src >> 24) == 0)) == kLanes)
        return run_.keepAlpha ? dst : dst | 0xFF000000u;
      // "Over" an opaque source is the source (a picture without clear parts, a backdrop).
      if (kKind == BlendKind::kOver && CountSet(As<I32>((src >> 24) == 0xFF)) == kLanes) return src;
      return BlendOnto<kKind>(dst, src, run_.keepAlpha);
    }
    if (run_.alphaFunc != 0) mask &= As<U32>(AlphaPasses(run_.alphaFunc, ref_, src));
    // A clear source (common between a glyph's strokes) leaves the colour as it is. (Texels
    // whose alpha is the source's are clear only where their bytes are, tested before.)
    if (ClearKeeps(kKind) && !(clearWhenZero_ && !run_.multiply) &&
        CountSet(As<I32>((src >> 24) == 0)) == kLanes)
      return run_.keepAlpha ? dst : dst | (mask & 0xFF000000u);
    return BlendVector<kKind>(dst, src, mask, run_.keepAlpha);
  }

  const UniformTexels& run_;
  U32 m_, k_, fromTexel_;
  I32 ref_;
  bool clearWhenZero_;
  U32 clearAlpha_;
};

// Rows of n pixels, the first at row, each from the texel row rowOf(r, x, y) finds (false: the
// row's walk does not read one texel a pixel inside the level, which ends the rectangle) from
// its column x on. Returns the rows drawn.
template <BlendKind kKind, TexelFormat kFormat, class RowOf>
int BlendTexelRowsOf(const TexelSource& s, const RowOf& rowOf, int rows, const UniformTexels& run, int n,
                     std::uint8_t* row, std::ptrdiff_t pitch) {
  const TexelBlender<kKind, kFormat> blender(run);
  for (int r = 0; r < rows; ++r, row += pitch) {
    int x = 0, y = 0;
    if (!rowOf(r, x, y)) return r;
    blender.Row(s.bits + static_cast<std::ptrdiff_t>(y) * s.pitch, x, n, reinterpret_cast<std::uint32_t*>(row));
  }
  return rows;
}

template <BlendKind kKind, class RowOf>
int BlendTexelRowsIn(const TexelSource& s, const RowOf& rowOf, int rows, const UniformTexels& run, int n,
                     std::uint8_t* row, std::ptrdiff_t pitch) {
  switch (s.format) {
    case TexelFormat::kAlpha8: return BlendTexelRowsOf<kKind, TexelFormat::kAlpha8>(s, rowOf, rows, run, n, row, pitch);
    case TexelFormat::kXrgb32: return BlendTexelRowsOf<kKind, TexelFormat::kXrgb32>(s, rowOf, rows, run, n, row, pitch);
    case TexelFormat::kArgb32: return BlendTexelRowsOf<kKind, TexelFormat::kArgb32>(s, rowOf, rows, run, n, row, pitch);
    case TexelFormat::kR5G6B5: return BlendTexelRowsOf<kKind, TexelFormat::kR5G6B5>(s, rowOf, rows, run, n, row, pitch);
    case TexelFormat::kX1R5G5B5:
      return BlendTexelRowsOf<kKind, TexelFormat::kX1R5G5B5>(s, rowOf, rows, run, n, row, pitch);
    case TexelFormat::kA1R5G5B5:
      return BlendTexelRowsOf<kKind, TexelFormat::kA1R5G5B5>(s, rowOf, rows, run, n, row, pitch);
    case TexelFormat::kA4R4G4B4:
      return BlendTexelRowsOf<kKind, TexelFormat::kA4R4G4B4>(s, rowOf, rows, run, n, row, pitch);
    case TexelFormat::kLuminance8:
      return BlendTexelRowsOf<kKind, TexelFormat::kLuminance8>(s, rowOf, rows, run, n, row, pitch);
  }
  return 0;
}

template <class RowOf>
int BlendTexelRows(const TexelSource& s, const RowOf& rowOf, int rows, const UniformTexels& run, int n,
                   std::uint8_t* row, std::ptrdiff_t pitch) {
  if (n <= 0) return 0;
  // Inlined, so that a single row's count and pitch reach the loops as constants (measured).
  return WithBlend(run.blend, [&]<BlendKind kKind>() __attribute__((always_inline)) {
    return BlendTexelRowsIn<kKind>(s, rowOf, rows, run, n, row, pitch);
  });
}

bool BlendTexelRow(const TexelSource& s, const TexelWalk& walk, bool linear, const UniformTexels& run, int n,
                   std::uint32_t* row) {
  const auto rowOf = [&](int, int& x, int& y) { return TexelRowStart(s, walk, linear, n, x, y); };
  return BlendTexelRows(s, rowOf, 1, run, n, reinterpret_cast<std::uint8_t*>(row), 0) == 1;
}

int BlendTexelRect(const TexelSource& s, const RectWalk& walk, bool linear, const UniformTexels& run, int x0, int n,
                   int y0, int y1, std::uint8_t* target, std::ptrdiff_t pitch) {
  const float du = walk.uDx * walk.w, dv = walk.vDx * walk.w;
  const float u = walk.uAt + walk.uDx * walk.fx, v = walk.vAt + walk.vDx * walk.fx;
  // Row r's walk, as the row walk of the rasteriser computes it.
  const auto walkOf = [&](int r) {
    const float fy = static_cast<float>(y0 + r) - walk.refY;
    return TexelWalk{(u + walk.uDy * fy) * walk.w, du, (v + walk.vDy * fy) * walk.w, dv};
  };
  std::uint8_t* first = target + static_cast<std::ptrdiff_t>(y0) * pitch + static_cast<std::ptrdiff_t>(x0) * 4;
  if (walk.uDy != 0.0f) {  // every row starts at a column of its own
    const auto rowOf = [&](int r, int& x, int& y) { return TexelRowStart(s, walkOf(r), linear, n, x, y); };
    return BlendTexelRows(s, rowOf, y1 - y0 + 1, run, n, first, pitch);
  }
  // u + 0 * fy is u: every row reads from the same column (+0 and -0 find the same one).
  int column = 0;
  if (!TexelColumnStart(s, walkOf(0), linear, n, column)) return 0;
  const auto rowOf = [&](int r, int& x, int& y) {
    x = column;
    return TexelRowOf(s, walkOf(r).v, linear, y);
  };
  return BlendTexelRows(s, rowOf, y1 - y0 + 1, run, n, first, pitch);
}

// ---- One colour, filtered along a row -----------------------------------------------------

// The two rows' texels of columns [from, from + count) blended down with weight fy, as
// BlendColumns blends them: each column's four channels as 16-bit words, one column after
// another (32-bit levels only; every column inside the level).
inline void BlendDownColumns(const TexelSource& s, int y, int fy, int from, int count, std::uint16_t* out) {
  const std::uint8_t* top = s.bits + static_cast<std::ptrdiff_t>(y) * s.pitch + static_cast<std::ptrdiff_t>(from) * 4;
  const std::uint8_t* bottom = top + s.pitch;
  const std::uint32_t opaque = s.format == TexelFormat::kXrgb32 ? 0xFF000000u : 0u;
  // The last columns, when fewer than a vector's texels are left in the row, through a copy.
  const int whole = std::min(count, s.width - from) & ~(kLanes - 1);
  int c = 0;
#if defined(__AVX2__)
  const __m256i zero = _mm256_setzero_si256(), orOpaque = _mm256_set1_epi32(static_cast<int>(opaque));
  const __m256i up = _mm256_set1_epi16(static_cast<short>(256 - fy)), down = _mm256_set1_epi16(static_cast<short>(fy));
  const auto blend = [&](__m256i t, __m256i b) {
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(t, up), _mm256_mullo_epi16(b, down)), 1);
  };
  const auto eight = [&](const __m256i t, const __m256i b, std::uint16_t* to) {
    // unpack works within each 128-bit half: columns 0 1 | 4 5 and 2 3 | 6 7, put back in order.
    const __m256i lo = blend(_mm256_unpacklo_epi8(t, zero), _mm256_unpacklo_epi8(b, zero));
    const __m256i hi = blend(_mm256_unpackhi_epi8(t, zero), _mm256_unpackhi_epi8(b, zero));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_permute2x128_si256(lo, hi, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 16), _mm256_permute2x128_si256(lo, hi, 0x31));
  };
  for (; c < whole; c += 8) {
    const __m256i t = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + 4 * c)), orOpaque);
    const __m256i b = _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + 4 * c)), orOpaque);
    eight(t, b, out + 4 * c);
  }
  if (c < count) {
    alignas(32) std::uint32_t t[8] = {}, b[8] = {};
    std::memcpy(t, top + 4 * c, static_cast<std::size_t>(std::min(8, count - c)) * 4);
    std::memcpy(b, bottom + 4 * c, static_cast<std::size_t>(std::min(8, count - c)) * 4);
    alignas(32) std::uint16_t rest[32];
    eight(_mm256_or_si256(_mm256_load_si256(reinterpret_cast<const __m256i*>(t)), orOpaque),
          _mm256_or_si256(_mm256_load_si256(reinterpret_cast<const __m256i*>(b)), orOpaque), rest);
    std::memcpy(out + 4 * c, rest, static_cast<std::size_t>(count - c) * 8);
  }
#else
  const __m128i zero = _mm_setzero_si128(), orOpaque = _mm_set1_epi32(static_cast<int>(opaque));
  const __m128i up = _mm_set1_epi16(static_cast<short>(256 - fy)), down = _mm_set1_epi16(static_cast<short>(fy));
  const auto blend = [&](__m128i t, __m128i b) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(t, up), _mm_mullo_epi16(b, down)), 1);
  };
  const auto four = [&](const __m128i t, const __m128i b, std::uint16_t* to) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), blend(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(b, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 8), blend(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(b, zero)));
  };
  for (; c < whole; c += 4) {
    const __m128i t = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 4 * c)), orOpaque);
    const __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + 4 * c)), orOpaque);
    four(t, b, out + 4 * c);
  }
  for (; c < count; c += 4) {
    alignas(16) std::uint32_t t[4] = {}, b[4] = {};
    std::memcpy(t, top + 4 * c, static_cast<std::size_t>(std::min(4, count - c)) * 4);
    std::memcpy(b, bottom + 4 * c, static_cast<std::size_t>(std::min(4, count - c)) * 4);
    alignas(16) std::uint16_t rest[16];
    four(_mm_or_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(t)), orOpaque),
         _mm_or_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(b)), orOpaque), rest);
    std::memcpy(out + 4 * c, rest, static_cast<std::size_t>(std::min(4, count - c)) * 8);
  }
#endif
}

// The filter along one row (v the same for every pixel) of pixels first .. first + n - 1 into
// out (n at most kRun, out padded to whole vectors), every pixel's footprint inside the level:
// FetchAlongRow's arithmetic, with every column blended down once and, when the walk steps one
// texel a pixel, every pixel's column pair read in place. False, with nothing written, when a
// footprint leaves the level or the run reaches more columns than kept.
bool FilterRowInside(const TexelSource& s, const TexelWalk& walk, int first, int n, std::uint32_t* out) {
  if (s.format != TexelFormat::kArgb32 && s.format != TexelFormat::kXrgb32) return false;
  RowRun run;
  if (!RowRunOf(s, walk, first, n, run) || !run.rowInside) return false;
  const int from = run.first, to = run.last, baseColumn = run.baseColumn;
  const std::int32_t fixedStart = run.fixedStart, fixedStep = run.fixedStep;
  if (from < 0 || to > s.width - 2) return false;
  // Each column's words, then each column's pair (c, c + 1) per channel as BlendColumns keeps them.
  alignas(32) std::uint16_t down[(kMostColumns + 8) * 4];
  alignas(32) __m128i pairs[kMostColumns + 8];
  const int columns = to - from + 2;
  BlendDownColumns(s, run.y, run.fy, from, columns, down);
  std::memset(down + 4 * columns, 0, 16);  // read, never used, by the last pair's neighbour
  for (int k = 0; k < columns - 1; k += 2) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(down + 4 * k));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(down + 4 * k + 4));
    pairs[k] = _mm_unpacklo_epi16(here, next);
    pairs[k + 1] = _mm_unpackhi_epi16(here, next);
  }
  std::fill(pairs + columns, pairs + columns + kLanes, _mm_setzero_si128());  // read by padding lanes
  const I32 toPair = I32{} + (baseColumn - from), lastPair = I32{} + (to - from);
  const I32 fractionMask = I32{} + ((1 << kFractionBits) - 1), half = I32{} + (1 << (kFractionBits - 9));
  if (fixedStep == 1 << kFractionBits) {  // one texel a pixel: consecutive pairs, one weight
    const I32 fx = (((I32{} + fixedStart) & fractionMask) + half) >> (kFractionBits - 8);
    const int firstPair = (fixedStart >> kFractionBits) + baseColumn - from;
    // The padding lanes past n read the pairs after the last one used.
    for (int i = 0; i < n; i += kLanes) Store(out + i, BlendAcrossInPlace(pairs + firstPair + i, fx));
    return true;
  }
  I32 at = fixedStart + LaneIndex() * fixedStep;
  const I32 stride = I32{} + kLanes * fixedStep;
  for (int i = 0; i < n; i += kLanes, at += stride) {
    const I32 fx = ((at & fractionMask) + half) >> (kFractionBits - 8);
    I32 pair = (at >> kFractionBits) + toPair;
    pair = pair < 0 ? I32{} : pair;  // the padding lanes past n
    pair = pair > lastPair ? lastPair : pair;
    Store(out + i, BlendAcross(pairs, pair, fx));
  }
  return true;
}

bool BlendFilteredRun(const TexelSource& s, const TexelWalk& walk, int first, int n, const UniformTexels& run,
                      std::uint32_t* row) {
  if (walk.dv != 0.0f || n <= 0 || n > kRun) return false;
  alignas(32) std::uint32_t texels[kRun + kLanes];
  if (!FilterRowInside(s, walk, first, n, texels)) return false;
  const TexelSource filtered{reinterpret_cast<const std::uint8_t*>(texels), n, 1, 0, TexelFormat::kArgb32};
  const auto rowOf = [](int, int& x, int& y) {
    x = y = 0;
    return true;
  };
  return BlendTexelRows(filtered, rowOf, 1, run, n, reinterpret_cast<std::uint8_t*>(row), 0) == 1;
}

// ---- Stacked taps: filtered rows, summed ------------------------------------------------------

// One pixel of a row filtered across, lane by lane.
inline void FilterTapPixel(const std::uint32_t* texels, std::int32_t left, std::int32_t right, std::uint32_t weight,
                           std::uint16_t* out) {
  const std::uint32_t a = texels[left], b = texels[right];
  for (int c = 0; c < 4; ++c)
    out[c] = static_cast<std::uint16_t>(((a >> (8 * c)) & 0xFF) * (256 - weight) + ((b >> (8 * c)) & 0xFF) * weight);
}

void FilterTapRow(const TexelSource& s, int y, const TapColumns& columns, int n, std::uint16_t* out) {
  const auto* const texels = reinterpret_cast<const std::uint32_t*>(s.bits + static_cast<std::ptrdiff_t>(y) * s.pitch);
  int i = 0;
#if defined(__AVX2__)
  if (columns.steady) {
    const __m256i right = _mm256_set1_epi16(static_cast<short>(columns.weight[0]));
    const __m256i left = _mm256_set1_epi16(static_cast<short>(256 - columns.weight[0]));
    const std::uint32_t* const at = texels + columns.left[0];
    for (; i + 4 <= n; i += 4) {
      const __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i)));
      const __m256i b = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i + 1)));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i),
                          _mm256_add_epi16(_mm256_mullo_epi16(a, left), _mm256_mullo_epi16(b, right)));
    }
  } else {
    const __m256i k256 = _mm256_set1_epi16(256);
    for (; i + 4 <= n; i += 4) {
      if (columns.blocks && columns.blocks[i / 4].picked) {
        const TapBlock& block = columns.blocks[i / 4];
        const __m256i both = _mm256_permutevar8x32_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + block.base)),
            _mm256_load_si256(reinterpret_cast<const __m256i*>(block.pick)));
        const __m256i a = _mm256_cvtepu8_epi16(_mm256_castsi256_si128(both));
        const __m256i b = _mm256_cvtepu8_epi16(_mm256_extracti128_si256(both, 1));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i),
                            _mm256_add_epi16(_mm256_mullo_epi16(a, _mm256_load_si256(reinterpret_cast<const __m256i*>(block.left))),
                                             _mm256_mullo_epi16(b, _mm256_load_si256(reinterpret_cast<const __m256i*>(block.right)))));
        continue;
      }
      const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns.left + i));
      const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns.right + i));
      // Four pixels' columns within eight texels from the first one's (a picture drawn at most a
      // little larger or smaller) are picked from one load of them; others are gathered.
      const std::int32_t base = columns.left[i];
      __m128i l, r;
      if (static_cast<std::uint32_t>(columns.right[i + 3] - base) <= 7 &&
          static_cast<std::uint32_t>(columns.left[i + 3] - base) <= 7 && base + 8 <= s.width) {
        const __m128i from = _mm_set1_epi32(base);
        const __m256i pick = _mm256_set_m128i(_mm_sub_epi32(right, from), _mm_sub_epi32(left, from));
        const __m256i both = _mm256_permutevar8x32_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + base)), pick);
        l = _mm256_castsi256_si128(both);
        r = _mm256_extracti128_si256(both, 1);
      } else {
        l = _mm_i32gather_epi32(reinterpret_cast<const int*>(texels), left, 4);
        r = _mm_i32gather_epi32(reinterpret_cast<const int*>(texels), right, 4);
      }
      // Each pixel's weight over its four channels.
      const __m128i w = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(columns.weight + i));
      const __m128i pairs = _mm_unpacklo_epi16(w, w);
      const __m256i fx = _mm256_set_m128i(_mm_unpackhi_epi32(pairs, pairs), _mm_unpacklo_epi32(pairs, pairs));
      const __m256i a = _mm256_cvtepu8_epi16(l), b = _mm256_cvtepu8_epi16(r);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i),
                          _mm256_add_epi16(_mm256_mullo_epi16(a, _mm256_sub_epi16(k256, fx)), _mm256_mullo_epi16(b, fx)));
    }
  }
#else
  if (columns.steady) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i right = _mm_set1_epi16(static_cast<short>(columns.weight[0]));
    const __m128i left = _mm_set1_epi16(static_cast<short>(256 - columns.weight[0]));
    const std::uint32_t* const at = texels + columns.left[0];
    for (; i + 2 <= n; i += 2) {
      const __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at + i)), zero);
      const __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at + i + 1)), zero);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * i),
                       _mm_add_epi16(_mm_mullo_epi16(a, left), _mm_mullo_epi16(b, right)));
    }
    for (; i < n; ++i) FilterTapPixel(texels, columns.left[0] + i, columns.left[0] + i + 1, columns.weight[0], out + 4 * i);
    return;
  }
#endif
  for (; i < n; ++i) {
    if (columns.steady) {
      FilterTapPixel(texels, columns.left[0] + i, columns.left[0] + i + 1, columns.weight[0], out + 4 * i);
    } else {
      FilterTapPixel(texels, columns.left[i], columns.right[i], columns.weight[i], out + 4 * i);
    }
  }
}

// The four channels' words of a term as one 64-bit pattern.
inline long long TapWords(const std::uint16_t (&w)[4]) {
  return static_cast<long long>(w[0] | (static_cast<std::uint64_t>(w[1]) << 16) | (static_cast<std::uint64_t>(w[2]) << 32) |
                                (static_cast<std::uint64_t>(w[3]) << 48));
}

// One pixel of a sum, channel by channel as the vector loop has it.
inline std::uint32_t SumTapPixel(const TapTerm* terms, int count, const TapFinish& f, int i, std::uint32_t old) {
  std::uint32_t out = 0;
  for (int c = 0; c < 4; ++c) {
    std::uint32_t acc = f.constant[c] + 128u;
    for (int t = 0; t < count; ++t) acc += (static_cast<std::uint32_t>(terms[t].row[4 * i + c]) * terms[t].coef[c]) >> 16;
    acc += ((((old >> (8 * c)) & 0xFF) << 8) * f.dest[c]) >> 16;
    out |= std::min<std::uint32_t>(acc >> 8, 255u) << (8 * c);
  }
  return f.keepAlpha ? out : out | 0xFF000000u;
}

constexpr int kMostTapTerms = 64;

void SumTapRows(const TapTerm* terms, int count, const TapFinish& f, int n, std::uint32_t* row) {
  count = std::min(count, kMostTapTerms);
  const bool dest = (f.dest[0] | f.dest[1] | f.dest[2] | f.dest[3]) != 0;
  std::uint16_t start[4];
  for (int c = 0; c < 4; ++c) start[c] = static_cast<std::uint16_t>(f.constant[c] + 128u);
  int i = 0;
#if defined(__AVX2__)
  __m256i coef[kMostTapTerms];
  for (int t = 0; t < count; ++t) coef[t] = _mm256_set1_epi64x(TapWords(terms[t].coef));
  const __m256i first = _mm256_set1_epi64x(TapWords(start)), own = _mm256_set1_epi64x(TapWords(f.dest));
  const __m128i opaque = _mm_set1_epi32(f.keepAlpha ? 0 : static_cast<int>(0xFF000000u));
  for (; i + 4 <= n; i += 4) {
    __m256i acc = first;
    for (int t = 0; t < count; ++t) {
      const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(terms[t].row + 4 * i));
      acc = _mm256_adds_epu16(acc, _mm256_mulhi_epu16(words, coef[t]));
    }
    __m128i* const at = reinterpret_cast<__m128i*>(row + i);
    if (dest) {
      const __m256i old = _mm256_slli_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(at)), 8);
      acc = _mm256_adds_epu16(acc, _mm256_mulhi_epu16(old, own));
    }
    const __m256i bytes = _mm256_packus_epi16(_mm256_srli_epi16(acc, 8), _mm256_setzero_si256());
    _mm_storeu_si128(at, _mm_or_si128(_mm256_castsi256_si128(_mm256_permute4x64_epi64(bytes, 0x08)), opaque));
  }
#else
  __m128i coef[kMostTapTerms];
  for (int t = 0; t < count; ++t) coef[t] = _mm_set1_epi64x(TapWords(terms[t].coef));
  const __m128i first = _mm_set1_epi64x(TapWords(start)), own = _mm_set1_epi64x(TapWords(f.dest));
  const __m128i opaque = _mm_set1_epi32(f.keepAlpha ? 0 : static_cast<int>(0xFF000000u)), zero = _mm_setzero_si128();
  for (; i + 2 <= n; i += 2) {
    __m128i acc = first;
    for (int t = 0; t < count; ++t) {
      const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(terms[t].row + 4 * i));
      acc = _mm_adds_epu16(acc, _mm_mulhi_epu16(words, coef[t]));
    }
    __m128i* const at = reinterpret_cast<__m128i*>(row + i);
    if (dest) {
      const __m128i old = _mm_slli_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(at), zero), 8);
      acc = _mm_adds_epu16(acc, _mm_mulhi_epu16(old, own));
    }
    _mm_storel_epi64(at, _mm_or_si128(_mm_packus_epi16(_mm_srli_epi16(acc, 8), zero), opaque));
  }
#endif
  for (; i < n; ++i) row[i] = SumTapPixel(terms, count, f, i, row[i]);
}

bool BlendAffineRun(const TexelSource& s, const TexelWalk& walk, int first, int n, const UniformTexels& run,
                    std::uint32_t* row) {
  if (n <= 0 || n > kRun) return false;
  alignas(32) std::uint32_t texels[kRun + kLanes];
  alignas(32) std::uint8_t missing[kRun + kLanes];
  int absent = 0;
  if (!FetchAffine(s, walk, first, n, texels, missing, absent) || absent > 0) return false;
  const TexelSource filtered{reinterpret_cast<const std::uint8_t*>(texels), n, 1, 0, TexelFormat::kArgb32};
  const auto rowOf = [](int, int& x, int& y) {
    x = y = 0;
    return true;
  };
  return BlendTexelRows(filtered, rowOf, 1, run, n, reinterpret_cast<std::uint8_t*>(row), 0) == 1;
}

constexpr SpanKernels kKernels = {&FetchPoint,     &FetchLinear, &FetchMissing,     &FetchWrappedRow,
                                  &StepColor,      &CombineSources, &ShadeSpan,     &PerspectiveSpans,
                                  &BlendTexelRow,  &BlendTexelRect, &BlendFilteredRun, &BlendAffineRun,
                                  &FilterTapRow,   &SumTapRows};

}  // namespace
}  // namespace platform::d3d9::raster::kernels
