// Rectangle copies with conversion and scaling. Same format and size copies bytes; colour
// conversion goes through four floats (exact for every integer format); scaling samples at
// pixel centres, by nearest texel or bilinear weights with edges clamped. Scaled bilinear copies
// between 8-bit ARGB/XRGB surfaces take a row-wise fixed-point path over the rasteriser's workers,
// each pixel's four channels at once.
#include "platform/d3d9/copy.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include <emmintrin.h>

#include "platform/d3d9/raster/draw_job.h"

namespace platform::d3d9 {
namespace {

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }

void CopyBytes(const SurfaceView& s, const RECT& sr, const SurfaceView& d, const RECT& dr) {
  const UINT bpp = BytesPerPixel(s.format);
  const std::size_t row_bytes = static_cast<std::size_t>(Width(sr)) * bpp;
  for (LONG y = 0; y < Height(sr); ++y) {
    std::memmove(d.Row(dr.top + y) + static_cast<std::size_t>(dr.left) * bpp,
                 s.Row(sr.top + y) + static_cast<std::size_t>(sr.left) * bpp, row_bytes);
  }
}

Color4 Fetch(const SurfaceView& s, LONG x, LONG y) {
  return ReadTexel(s.format, s.Row(y) + static_cast<std::size_t>(x) * BytesPerPixel(s.format));
}

Color4 Lerp(const Color4& a, const Color4& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color4 SampleLinear(const SurfaceView& s, const RECT& sr, float fx, float fy) {
  const float x = fx - 0.5f, y = fy - 0.5f;
  const LONG x0f = static_cast<LONG>(std::floor(x)), y0f = static_cast<LONG>(std::floor(y));
  const float tx = x - static_cast<float>(x0f), ty = y - static_cast<float>(y0f);
  auto cx = [&](LONG v) { return std::clamp(v, sr.left, sr.right - 1); };
  auto cy = [&](LONG v) { return std::clamp(v, sr.top, sr.bottom - 1); };
  const Color4 top = Lerp(Fetch(s, cx(x0f), cy(y0f)), Fetch(s, cx(x0f + 1), cy(y0f)), tx);
  const Color4 bottom = Lerp(Fetch(s, cx(x0f), cy(y0f + 1)), Fetch(s, cx(x0f + 1), cy(y0f + 1)), tx);
  return Lerp(top, bottom, ty);
}

bool IsByteArgb(const D3DFORMAT format) { return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8; }

// One axis of a bilinear scale: for every destination position the two source texels (edges
// clamped) and the second one's weight in 1/4096, from the same float positions as SampleLinear.
struct axis_tap_t {
  LONG first, second;
  std::uint32_t weight;
};

constexpr int kWeightBits = 12;
constexpr std::uint32_t kWeightOne = 1u << kWeightBits;

std::vector<axis_tap_t> AxisTaps(const LONG source_start, const LONG source_end, const LONG count, const float step) {
  std::vector<axis_tap_t> taps(static_cast<std::size_t>(count));
  for (LONG i = 0; i < count; ++i) {
    const float at = static_cast<float>(source_start) + (static_cast<float>(i) + 0.5f) * step - 0.5f;
    const LONG floor_at = static_cast<LONG>(std::floor(at));
    const float t = at - static_cast<float>(floor_at);
    taps[static_cast<std::size_t>(i)] = {std::clamp(floor_at, source_start, source_end - 1),
                                         std::clamp(floor_at + 1, source_start, source_end - 1),
                                         static_cast<std::uint32_t>(std::lround(t * static_cast<float>(kWeightOne)))};
  }
  return taps;
}

// One pixel of a bilinear scale between 8-bit four-channel rows: the texels at columns a and b
// of the upper and lower rows, weighted in 1/4096 (wx, wy; each pair of weights sums to 4096),
// rounded once from the exact sum. pmaddwd takes each pair of texels across with one weight
// pair (a row's sum is below 2^20); down, that sum is split at bit 8 so that both halves fit
// the 16-bit multiplier, and the whole stays below 2^32.
inline __m128i ScaledPixel(const BYTE* upper, const BYTE* lower, std::size_t a, std::size_t b, __m128i across,
                           __m128i down, bool rows_differ) {
  const __m128i zero = _mm_setzero_si128();
  const auto pairs = [&](const BYTE* row) {
    std::int32_t left, right;
    std::memcpy(&left, row + a, 4);
    std::memcpy(&right, row + b, 4);
    return _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(left), _mm_cvtsi32_si128(right)), zero);
  };
  const __m128i top = _mm_madd_epi16(pairs(upper), across);
  if (!rows_differ) return _mm_srli_epi32(_mm_add_epi32(top, _mm_set1_epi32(1 << 11)), 12);  // weight 4096 down
  const __m128i bottom = _mm_madd_epi16(pairs(lower), across);
  const __m128i low = _mm_set1_epi32(0xFF);
  const __m128i high_pairs = _mm_or_si128(_mm_srli_epi32(top, 8), _mm_slli_epi32(_mm_srli_epi32(bottom, 8), 16));
  const __m128i low_pairs = _mm_or_si128(_mm_and_si128(top, low), _mm_slli_epi32(_mm_and_si128(bottom, low), 16));
  const __m128i sum = _mm_add_epi32(_mm_slli_epi32(_mm_madd_epi16(high_pairs, down), 8), _mm_madd_epi16(low_pairs, down));
  return _mm_srli_epi32(_mm_add_epi32(sum, _mm_set1_epi32(1 << (2 * kWeightBits - 1))), 2 * kWeightBits);
}

// Bilinear scaling between 8-bit four-channel surfaces in integers; each channel is within one
// step of the float path. An X8 source reads opaque, an X8 destination stores opaque.
void ScaleLinearBytes(const SurfaceView& s, const RECT& sr, const SurfaceView& d, const RECT& dr) {
  const float sx = static_cast<float>(Width(sr)) / static_cast<float>(Width(dr));
  const float sy = static_cast<float>(Height(sr)) / static_cast<float>(Height(dr));
  const std::vector<axis_tap_t> columns = AxisTaps(sr.left, sr.right, Width(dr), sx);
  const std::vector<axis_tap_t> rows = AxisTaps(sr.top, sr.bottom, Height(dr), sy);
  const __m128i opaque = _mm_set1_epi32(s.format == D3DFMT_X8R8G8B8 || d.format == D3DFMT_X8R8G8B8 ? -0x1000000 : 0);
  const auto row_band = [&](const int first, const int last) {
    for (int y = first; y <= last; ++y) {
      const axis_tap_t& row = rows[static_cast<std::size_t>(y)];
      const BYTE* const upper = s.Row(row.first);
      const BYTE* const lower = s.Row(row.second);
      const bool rows_differ = row.weight != 0 && row.first != row.second;
      const __m128i down = _mm_set1_epi32(static_cast<int>((kWeightOne - row.weight) | (row.weight << 16)));
      BYTE* out = d.Row(dr.top + y) + static_cast<std::size_t>(dr.left) * 4;
      for (const axis_tap_t& column : columns) {
        const __m128i across = _mm_set1_epi32(static_cast<int>((kWeightOne - column.weight) | (column.weight << 16)));
        const __m128i pixel = ScaledPixel(upper, lower, static_cast<std::size_t>(column.first) * 4,
                                          static_cast<std::size_t>(column.second) * 4, across, down, rows_differ);
        const __m128i words = _mm_packs_epi32(pixel, pixel);
        const __m128i bytes = _mm_or_si128(_mm_packus_epi16(words, words), opaque);
        const std::int32_t packed = _mm_cvtsi128_si32(bytes);
        std::memcpy(out, &packed, 4);
        out += 4;
      }
    }
  };
  const long long pixels = static_cast<long long>(Width(dr)) * Height(dr);
  raster::DrawInBands(0, static_cast<int>(Height(dr)) - 1, pixels, row_band);
}

// The per-byte tables of a point copy between two formats, made once each from the texel
// conversions themselves: every channel converts on its own, so a texel's four entries ORed give
// its converted value.
const raster::PointCopyTables* TablesFor(const D3DFORMAT source, const D3DFORMAT dest) {
  static constexpr D3DFORMAT kDestinations[] = {D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_R5G6B5, D3DFMT_X4R4G4B4,
                                                D3DFMT_A4R4G4B4, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8};
  static constexpr int kCount = static_cast<int>(std::size(kDestinations));
  const auto at = std::find(std::begin(kDestinations), std::end(kDestinations), dest);
  if (!IsByteArgb(source) || at == std::end(kDestinations)) return nullptr;
  static const auto tables = [] {
    auto made = std::make_unique<raster::PointCopyTables[]>(2 * kCount);
    for (int from = 0; from < 2; ++from)
      for (int to = 0; to < kCount; ++to)
        for (int byte = 0; byte < 4; ++byte)
          for (std::uint32_t value = 0; value < 256; ++value) {
            const std::uint32_t texel = value << (8 * byte);
            BYTE in[4], out[4] = {};
            std::memcpy(in, &texel, 4);
            WriteTexel(kDestinations[to], out, ReadTexel(from == 0 ? D3DFMT_X8R8G8B8 : D3DFMT_A8R8G8B8, in));
            std::uint32_t converted = 0;
            std::memcpy(&converted, out, BytesPerPixel(kDestinations[to]));
            made[from * kCount + to].byte[byte][value] = converted;
          }
    return made;
  }();
  return &tables[(source == D3DFMT_X8R8G8B8 ? 0 : kCount) + (at - std::begin(kDestinations))];
}

// `count` copies of the texel in `texel` from `out` on, one word each (the compiler stores
// whole vectors of them).
template <typename Word>
void FillWords(BYTE* const out, const std::size_t count, const BYTE* const texel) {
  Word word;
  std::memcpy(&word, texel, sizeof word);
  for (std::size_t i = 0; i < count; ++i) std::memcpy(out + i * sizeof word, &word, sizeof word);
}

}  // namespace

bool PointCopyOf(const SurfaceView& s, const RECT& sr, const SurfaceView& d, const RECT& dr,
                 raster::PointCopyCall& copy) {
  const raster::PointCopyTables* const tables = TablesFor(s.format, d.format);
  if (!tables || Width(dr) <= 0 || Height(dr) <= 0) return false;
  // The sampling positions of CopyRect's point filter.
  const float sx = static_cast<float>(Width(sr)) / static_cast<float>(Width(dr));
  const float sy = static_cast<float>(Height(sr)) / static_cast<float>(Height(dr));
  copy.columns.resize(static_cast<std::size_t>(Width(dr)));
  for (LONG x = 0; x < Width(dr); ++x) {
    const float fx = static_cast<float>(sr.left) + (static_cast<float>(x) + 0.5f) * sx;
    copy.columns[static_cast<std::size_t>(x)] = static_cast<int>(std::min(static_cast<LONG>(fx), sr.right - 1));
  }
  copy.rows.resize(static_cast<std::size_t>(Height(dr)));
  for (LONG y = 0; y < Height(dr); ++y) {
    const float fy = static_cast<float>(sr.top) + (static_cast<float>(y) + 0.5f) * sy;
    copy.rows[static_cast<std::size_t>(y)] = static_cast<int>(std::min(static_cast<LONG>(fy), sr.bottom - 1));
  }
  copy.source = s.bits;
  copy.sourcePitch = s.pitch;
  copy.dest = d.bits;
  copy.destPitch = d.pitch;
  copy.destBytes = static_cast<int>(BytesPerPixel(d.format));
  copy.left = static_cast<int>(dr.left);
  copy.top = static_cast<int>(dr.top);
  copy.tables = tables;
  copy.plain = s.format == d.format && copy.destBytes == 4;
  for (std::size_t x = 1; copy.plain && x < copy.columns.size(); ++x) copy.plain = copy.columns[x] == copy.columns[x - 1] + 1;
  copy.inPlace = true;
  for (std::size_t y = 0; copy.inPlace && y < copy.rows.size(); ++y)
    copy.inPlace = copy.rows[y] == copy.top + static_cast<int>(y);
  return true;
}

bool Intersect(const RECT& a, const RECT& b, RECT& out) {
  out = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  return out.left < out.right && out.top < out.bottom;
}

bool CopyRect(const SurfaceView& s, const RECT& sr, const SurfaceView& d, const RECT& dr, CopyFilter filter) {
  const bool same_size = Width(sr) == Width(dr) && Height(sr) == Height(dr);
  if (s.format == d.format && same_size) {
    CopyBytes(s, sr, d, dr);
    return true;
  }
  if (!IsColorFormat(s.format) || !IsColorFormat(d.format)) return false;
  if (raster::PointCopyCall copy; (same_size || filter == CopyFilter::kPoint) && PointCopyOf(s, sr, d, dr, copy)) {
    raster::CopyPointRows(copy, sr.top, sr.bottom - 1);
    return true;
  }
  if (!same_size && filter == CopyFilter::kLinear && IsByteArgb(s.format) && IsByteArgb(d.format)) {
    ScaleLinearBytes(s, sr, d, dr);
    return true;
  }
  const UINT dbpp = BytesPerPixel(d.format);
  const float sx = static_cast<float>(Width(sr)) / static_cast<float>(Width(dr));
  const float sy = static_cast<float>(Height(sr)) / static_cast<float>(Height(dr));
  for (LONG y = 0; y < Height(dr); ++y) {
    BYTE* out = d.Row(dr.top + y) + static_cast<std::size_t>(dr.left) * dbpp;
    const float fy = static_cast<float>(sr.top) + (static_cast<float>(y) + 0.5f) * sy;
    for (LONG x = 0; x < Width(dr); ++x, out += dbpp) {
      Color4 c;
      if (same_size) {
        c = Fetch(s, sr.left + x, sr.top + y);
      } else if (filter == CopyFilter::kPoint) {
        const float fx = static_cast<float>(sr.left) + (static_cast<float>(x) + 0.5f) * sx;
        c = Fetch(s, std::min(static_cast<LONG>(fx), sr.right - 1), std::min(static_cast<LONG>(fy), sr.bottom - 1));
      } else {
        c = SampleLinear(s, sr, static_cast<float>(sr.left) + (static_cast<float>(x) + 0.5f) * sx, fy);
      }
      WriteTexel(d.format, out, c);
    }
  }
  return true;
}

void FillRect(const SurfaceView& d, const RECT& rect, D3DCOLOR color) {
  const UINT bpp = BytesPerPixel(d.format);
  if (bpp == 0 || bpp > 16 || rect.left >= rect.right || rect.top >= rect.bottom) return;
  BYTE texel[16] = {};
  WriteArgb(d.format, texel, color);
  // The first row is filled texel by texel (a texel of 2 or 4 bytes as one word), the others copy it.
  const auto count = static_cast<std::size_t>(rect.right - rect.left);
  const std::size_t bytes = count * bpp;
  BYTE* const first = d.Row(rect.top) + static_cast<std::size_t>(rect.left) * bpp;
  if (bpp == 2) {
    FillWords<std::uint16_t>(first, count, texel);
  } else if (bpp == 4) {
    FillWords<std::uint32_t>(first, count, texel);
  } else {
    for (std::size_t at = 0; at < bytes; at += bpp) std::memcpy(first + at, texel, bpp);
  }
  for (LONG y = rect.top + 1; y < rect.bottom; ++y)
    std::memcpy(d.Row(y) + static_cast<std::size_t>(rect.left) * bpp, first, bytes);
}

}  // namespace platform::d3d9
