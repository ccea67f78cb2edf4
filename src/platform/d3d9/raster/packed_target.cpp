// Conversions between the 16-bit target layouts and 32 bits, and the working copy of a 16-bit
// target (see packed_target.h).
#include "platform/d3d9/raster/packed_target.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>

namespace platform::d3d9::raster {
namespace {

struct Fields {
  int rShift, rBits, gShift, gBits, bShift, bBits, aShift, aBits;  // aBits 0: no alpha
};

constexpr Fields FieldsOf(TargetFormat f) {
  switch (f) {
    case TargetFormat::kR5G6B5: return {11, 5, 5, 6, 0, 5, 0, 0};
    case TargetFormat::kX1R5G5B5: return {10, 5, 5, 5, 0, 5, 0, 0};
    case TargetFormat::kA1R5G5B5: return {10, 5, 5, 5, 0, 5, 15, 1};
    default: return {8, 4, 4, 4, 0, 4, 12, 4};  // A4R4G4B4
  }
}

// An n-bit field to 8 bits and back, rounded; exact inverses on n-bit values.
std::uint32_t Widen(std::uint32_t v, int bits) {
  const std::uint32_t max = (1u << bits) - 1;
  return (v * 255 + max / 2) / max;
}
std::uint32_t Narrow(std::uint32_t c8, int bits) {
  const std::uint32_t max = (1u << bits) - 1;
  return (c8 * max + 127) / 255;
}

// PackArgb for one layout known when compiling (its shifts constants).
template <TargetFormat kFormat>
inline std::uint16_t PackAs(std::uint32_t argb) {
  constexpr Fields c = FieldsOf(kFormat);
  std::uint32_t v = Narrow((argb >> 16) & 0xFF, c.rBits) << c.rShift;
  v |= Narrow((argb >> 8) & 0xFF, c.gBits) << c.gShift;
  v |= Narrow(argb & 0xFF, c.bBits) << c.bShift;
  if constexpr (c.aBits != 0) v |= Narrow(argb >> 24, c.aBits) << c.aShift;
  return static_cast<std::uint16_t>(v);
}

std::uint32_t ExpandSlow(TargetFormat f, std::uint16_t v) {
  const Fields c = FieldsOf(f);
  const auto field = [v](int shift, int bits) { return Widen((v >> shift) & ((1u << bits) - 1), bits); };
  const std::uint32_t a = c.aBits ? field(c.aShift, c.aBits) : 0xFFu;
  return (a << 24) | (field(c.rShift, c.rBits) << 16) | (field(c.gShift, c.gBits) << 8) | field(c.bShift, c.bBits);
}

// Every 16-bit value of a layout widened, made once on first use.
const std::uint32_t* Table(TargetFormat f) {
  struct Tables {
    std::unique_ptr<std::uint32_t[]> t[5];
    Tables() {
      for (int k = 1; k < 5; ++k) {
        t[k].reset(new std::uint32_t[65536]);
        for (std::uint32_t v = 0; v < 65536; ++v) t[k][v] = ExpandSlow(static_cast<TargetFormat>(k), static_cast<std::uint16_t>(v));
      }
    }
  };
  static const Tables tables;
  return tables.t[static_cast<int>(f)].get();
}

constexpr int kOpenBlock = 64;  // columns, a power of two

// Pixels touched by the calling thread's current draw, as rectangles.
struct Touched {
  int y0, y1, x0, x1;
};
thread_local std::vector<Touched> touched;

}  // namespace

std::uint32_t ExpandPacked(TargetFormat format, std::uint16_t pixel) { return Table(format)[pixel]; }

std::uint16_t PackArgb(TargetFormat format, std::uint32_t argb) {
  switch (format) {
    case TargetFormat::kR5G6B5: return PackAs<TargetFormat::kR5G6B5>(argb);
    case TargetFormat::kX1R5G5B5: return PackAs<TargetFormat::kX1R5G5B5>(argb);
    case TargetFormat::kA1R5G5B5: return PackAs<TargetFormat::kA1R5G5B5>(argb);
    default: return PackAs<TargetFormat::kA4R4G4B4>(argb);
  }
}

// Eight pixels at a time in 16-bit lanes, with the results of the scalar forms above: a field's
// rounded division by its maximum (and by 255) through a multiply keeping the high half, exact
// over every value the conversions reach.
namespace {
namespace lanes {

// 0..255 in each lane to a field of kBits, as Narrow.
template <int kBits>
__m128i NarrowTo(__m128i c8) {
  constexpr int kMax = (1 << kBits) - 1;
  const __m128i x = _mm_add_epi16(_mm_mullo_epi16(c8, _mm_set1_epi16(kMax)), _mm_set1_epi16(127));
  return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7);  // x / 255
}

// A field of kBits in each lane to 0..255, as Widen.
template <int kBits>
__m128i WidenFrom(__m128i v) {
  constexpr int kMax = (1 << kBits) - 1;
  if constexpr (kBits == 1) {
    return _mm_mullo_epi16(v, _mm_set1_epi16(255));
  } else {
    const __m128i x = _mm_add_epi16(_mm_mullo_epi16(v, _mm_set1_epi16(255)), _mm_set1_epi16(kMax / 2));
    // x / kMax for x <= kMax * 255 + kMax / 2: the multiplier and the shift after the high half.
    constexpr int kMultiplier = kBits == 4 ? 4370 : kBits == 5 ? 8457 : 16645;
    constexpr int kShift = kBits == 4 ? 0 : kBits == 5 ? 2 : 4;
    static_assert(kBits >= 4 && kBits <= 6);
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(kMultiplier))), kShift);
  }
}

// The byte at kShift of eight 0xAARRGGBB pixels (four in each half) in 16-bit lanes.
template <int kShift>
__m128i Channel(__m128i lo, __m128i hi) {
  const __m128i mask = _mm_set1_epi32(0xFF);
  return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(lo, kShift), mask), _mm_and_si128(_mm_srli_epi32(hi, kShift), mask));
}

// Eight pixels as the layout's 16-bit values.
template <TargetFormat kFormat>
__m128i Pack(__m128i lo, __m128i hi) {
  constexpr Fields c = FieldsOf(kFormat);
  __m128i v = _mm_slli_epi16(NarrowTo<c.rBits>(Channel<16>(lo, hi)), c.rShift);
  v = _mm_or_si128(v, _mm_slli_epi16(NarrowTo<c.gBits>(Channel<8>(lo, hi)), c.gShift));
  v = _mm_or_si128(v, NarrowTo<c.bBits>(Channel<0>(lo, hi)));
  if constexpr (c.aBits != 0) v = _mm_or_si128(v, _mm_slli_epi16(NarrowTo<c.aBits>(Channel<24>(lo, hi)), c.aShift));
  return v;
}

// 0..255 channels in 16-bit lanes as eight 0xAARRGGBB pixels.
inline void Join(__m128i r, __m128i g, __m128i b, __m128i a, __m128i& lo, __m128i& hi) {
  const __m128i low = _mm_or_si128(b, _mm_slli_epi16(g, 8)), high = _mm_or_si128(r, _mm_slli_epi16(a, 8));
  lo = _mm_unpacklo_epi16(low, high);
  hi = _mm_unpackhi_epi16(low, high);
}

// Eight 16-bit values of the layout widened, as ExpandPacked.
template <TargetFormat kFormat>
void Expand(__m128i v, __m128i& lo, __m128i& hi) {
  constexpr Fields c = FieldsOf(kFormat);
  const auto field = [v](int shift, int bits) {
    return _mm_and_si128(_mm_srl_epi16(v, _mm_cvtsi32_si128(shift)), _mm_set1_epi16(static_cast<short>((1 << bits) - 1)));
  };
  __m128i a = _mm_set1_epi16(0xFF);
  if constexpr (c.aBits != 0) a = WidenFrom<c.aBits>(field(c.aShift, c.aBits));
  Join(WidenFrom<c.rBits>(field(c.rShift, c.rBits)), WidenFrom<c.gBits>(field(c.gShift, c.gBits)),
       WidenFrom<c.bBits>(field(c.bShift, c.bBits)), a, lo, hi);
}

// Eight pixels rounded to the layout's bits and widened again, as ExpandPacked(PackArgb(p)).
template <TargetFormat kFormat>
void Round(__m128i& lo, __m128i& hi) {
  constexpr Fields c = FieldsOf(kFormat);
  const auto round = [](__m128i channel, auto bits) {
    constexpr int kBits = decltype(bits)::value;
    return WidenFrom<kBits>(NarrowTo<kBits>(channel));
  };
  __m128i a = _mm_set1_epi16(0xFF);
  if constexpr (c.aBits != 0) a = round(Channel<24>(lo, hi), std::integral_constant<int, c.aBits>{});
  Join(round(Channel<16>(lo, hi), std::integral_constant<int, c.rBits>{}),
       round(Channel<8>(lo, hi), std::integral_constant<int, c.gBits>{}),
       round(Channel<0>(lo, hi), std::integral_constant<int, c.bBits>{}), a, lo, hi);
}

template <TargetFormat kFormat>
void ExpandRow(const std::uint16_t* in, int n, std::uint32_t* out) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m128i lo, hi;
    Expand<kFormat>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), lo, hi);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), lo);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4), hi);
  }
  if (i < n && n >= 8) {  // the last eight again: the same values go to the same places
    __m128i lo, hi;
    Expand<kFormat>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + n - 8)), lo, hi);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n - 8), lo);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n - 4), hi);
    return;
  }
  const std::uint32_t* table = Table(kFormat);
  for (; i < n; ++i) out[i] = table[in[i]];
}

template <TargetFormat kFormat>
void PackRow(const std::uint32_t* in, int n, std::uint16_t* out) {
  int i = 0;
  for (; i + 8 <= n; i += 8)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     Pack<kFormat>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 4))));
  if (i < n && n >= 8) {  // the last eight again
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n - 8),
                     Pack<kFormat>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + n - 8)),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + n - 4))));
    return;
  }
  for (; i < n; ++i) out[i] = PackAs<kFormat>(in[i]);
}

template <TargetFormat kFormat>
void RoundEight(std::uint32_t* at) {
  __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 4));
  Round<kFormat>(lo, hi);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), lo);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 4), hi);
}

template <TargetFormat kFormat>
void RoundRow(std::uint32_t* row, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8) RoundEight<kFormat>(row + i);
  if (i < n && n >= 8) {  // the last eight again: a rounded pixel rounds to itself
    RoundEight<kFormat>(row + n - 8);
    return;
  }
  const std::uint32_t* table = Table(kFormat);
  for (; i < n; ++i) row[i] = table[PackAs<kFormat>(row[i])];
}

}  // namespace lanes

// Calls body.template operator()<kFormat>() with the 16-bit layout known when compiling.
template <class Body>
void ForLayout(TargetFormat format, Body&& body) {
  switch (format) {
    case TargetFormat::kR5G6B5: body.template operator()<TargetFormat::kR5G6B5>(); break;
    case TargetFormat::kX1R5G5B5: body.template operator()<TargetFormat::kX1R5G5B5>(); break;
    case TargetFormat::kA1R5G5B5: body.template operator()<TargetFormat::kA1R5G5B5>(); break;
    default: body.template operator()<TargetFormat::kA4R4G4B4>(); break;
  }
}

}  // namespace

void ExpandRow(TargetFormat format, const std::uint16_t* in, int n, std::uint32_t* out) {
  ForLayout(format, [&]<TargetFormat kFormat>() { lanes::ExpandRow<kFormat>(in, n, out); });
}

void PackRow(TargetFormat format, const std::uint32_t* in, int n, std::uint16_t* out) {
  ForLayout(format, [&]<TargetFormat kFormat>() { lanes::PackRow<kFormat>(in, n, out); });
}

void RoundRow(TargetFormat format, std::uint32_t* row, int n) {
  ForLayout(format, [&]<TargetFormat kFormat>() { lanes::RoundRow<kFormat>(row, n); });
}

void TargetWork::Begin(ColorTarget& target) {
  format_ = target.format;
  packed_ = target.bits;
  packedPitch_ = target.pitch;
  width_ = target.width;
  height_ = target.height;
  // Room past the last pixel of the last row: the span loops may read a whole vector there.
  work_.resize(static_cast<std::size_t>(width_) * height_ + 16);
  openFrom_.assign(static_cast<std::size_t>(height_), 1);
  openTo_.assign(static_cast<std::size_t>(height_), 0);
  dirtyFrom_.assign(static_cast<std::size_t>(height_), 1);
  dirtyTo_.assign(static_cast<std::size_t>(height_), 0);
  target.bits = reinterpret_cast<std::uint8_t*>(work_.data());
  target.pitch = width_ * 4;
  target.work = this;
}

void TargetWork::End(ColorTarget& target) {
  target.bits = packed_;
  target.pitch = packedPitch_;
  target.work = nullptr;
}

void TargetWork::Expand(int y, int x0, int x1) {
  ExpandRow(format_,
            reinterpret_cast<const std::uint16_t*>(packed_ + static_cast<std::size_t>(y) * packedPitch_) + x0,
            x1 - x0 + 1, work_.data() + static_cast<std::size_t>(y) * width_ + x0);
}

// The row's open columns grow to take in [x0, x1] (and any gap between), each column expanded
// once: pixels drawn since they opened stay. Columns open in aligned blocks: draws of a few
// pixels each (glyphs) grow a row in few long expansions, not many short ones (an open pixel
// no draw reaches packs back to its own bits).
void TargetWork::OpenColumns(int y, int x0, int x1) {
  x0 &= ~(kOpenBlock - 1);
  x1 = std::min(x1 | (kOpenBlock - 1), width_ - 1);
  int& from = openFrom_[static_cast<std::size_t>(y)];
  int& to = openTo_[static_cast<std::size_t>(y)];
  if (from > to) {
    Expand(y, x0, x1);
    from = x0;
    to = x1;
    return;
  }
  if (x0 < from) Expand(y, x0, from - 1), from = x0;
  if (x1 > to) Expand(y, to + 1, x1), to = x1;
}

void TargetWork::Open(int y0, int y1) {
  // Packing clears X1R5G5B5's unused bit: its rows open whole, as converting them did.
  if (format_ != TargetFormat::kX1R5G5B5) return;
  for (int y = std::max(y0, 0); y <= std::min(y1, height_ - 1); ++y) OpenColumns(y, 0, width_ - 1);
}

void TargetWork::Touch(int y0, int y1, int x0, int x1) {
  y0 = std::max(y0, 0), y1 = std::min(y1, height_ - 1);
  x0 = std::max(x0, 0), x1 = std::min(x1, width_ - 1);
  if (y0 > y1 || x0 > x1) return;
  for (int y = y0; y <= y1; ++y) {
    OpenColumns(y, x0, x1);
    // Pixels earlier draws left unrounded are rounded before this draw blends with them (none of
    // this draw's own pixels lie among them: they would have rounded at its first touch).
    int& from = dirtyFrom_[static_cast<std::size_t>(y)];
    int& to = dirtyTo_[static_cast<std::size_t>(y)];
    if (from <= to && from <= x1 && x0 <= to) {
      RoundRow(format_, work_.data() + static_cast<std::size_t>(y) * width_ + from, to - from + 1);
      from = 1;
      to = 0;
    }
  }
  // A span continuing the last rectangle's rows over the same columns joins it.
  if (!touched.empty()) {
    Touched& last = touched.back();
    if (last.x0 == x0 && last.x1 == x1 && last.y1 + 1 == y0) {
      last.y1 = y1;
      return;
    }
  }
  touched.push_back({y0, y1, x0, x1});
}

void TargetWork::Fill(int y0, int y1, int x0, int x1, std::uint16_t texel) {
  y0 = std::max(y0, 0), y1 = std::min(y1, height_ - 1);
  x0 = std::max(x0, 0), x1 = std::min(x1, width_ - 1);
  if (y0 > y1 || x0 > x1) return;
  const std::uint32_t argb = ExpandPacked(format_, texel);
  for (int y = y0; y <= y1; ++y) {
    auto* packed = reinterpret_cast<std::uint16_t*>(packed_ + static_cast<std::size_t>(y) * packedPitch_);
    const int from = openFrom_[static_cast<std::size_t>(y)], to = openTo_[static_cast<std::size_t>(y)];
    const int a = std::max(x0, from), b = std::min(x1, to);
    if (a > b) {
      FillRun(packed + x0, static_cast<std::size_t>(x1 - x0 + 1), texel);
      continue;
    }
    FillRun(work_.data() + static_cast<std::size_t>(y) * width_ + a, static_cast<std::size_t>(b - a + 1), argb);
    if (x0 < a) FillRun(packed + x0, static_cast<std::size_t>(a - x0), texel);
    if (b < x1) FillRun(packed + b + 1, static_cast<std::size_t>(x1 - b), texel);
  }
}

// The calling thread's touched pixels join their rows' unrounded runs: packing a pixel gives
// the bits packing it rounded gives, so only a later draw that blends with them needs them
// rounded (Touch). A run takes in the gap between its pixels: open pixels not drawn hold the
// target's own values, which round to themselves.
void TargetWork::EndDraw() {
  for (const Touched& t : touched)
    for (int y = t.y0; y <= t.y1; ++y) {
      int& from = dirtyFrom_[static_cast<std::size_t>(y)];
      int& to = dirtyTo_[static_cast<std::size_t>(y)];
      if (from > to) {
        from = t.x0;
        to = t.x1;
      } else {
        from = std::min(from, t.x0);
        to = std::max(to, t.x1);
      }
    }
  touched.clear();
}

void TargetWork::Close(int y0, int y1) {
  for (int y = std::max(y0, 0); y <= std::min(y1, height_ - 1); ++y) {
    int& from = openFrom_[static_cast<std::size_t>(y)];
    int& to = openTo_[static_cast<std::size_t>(y)];
    dirtyFrom_[static_cast<std::size_t>(y)] = 1;
    dirtyTo_[static_cast<std::size_t>(y)] = 0;
    if (from > to) continue;
    PackRow(format_, work_.data() + static_cast<std::size_t>(y) * width_ + from, to - from + 1,
            reinterpret_cast<std::uint16_t*>(packed_ + static_cast<std::size_t>(y) * packedPitch_) + from);
    from = 1;
    to = 0;
  }
}

}  // namespace platform::d3d9::raster
