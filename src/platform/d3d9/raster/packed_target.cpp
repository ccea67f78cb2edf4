// Conversions between the 16-bit target layouts and 32 bits, and the working copy of a 16-bit
// target (see packed_target.h).
#include "platform/d3d9/raster/packed_target.h"

#include <algorithm>
#include <cstring>
#include <memory>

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

void ExpandRow(TargetFormat format, const std::uint16_t* in, int n, std::uint32_t* out) {
  const std::uint32_t* table = Table(format);
  for (int i = 0; i < n; ++i) out[i] = table[in[i]];
}

void PackRow(TargetFormat format, const std::uint32_t* in, int n, std::uint16_t* out) {
  switch (format) {  // one loop per layout, so that the shifts are constants
    case TargetFormat::kR5G6B5:
      for (int i = 0; i < n; ++i) out[i] = PackAs<TargetFormat::kR5G6B5>(in[i]);
      break;
    case TargetFormat::kX1R5G5B5:
      for (int i = 0; i < n; ++i) out[i] = PackAs<TargetFormat::kX1R5G5B5>(in[i]);
      break;
    case TargetFormat::kA1R5G5B5:
      for (int i = 0; i < n; ++i) out[i] = PackAs<TargetFormat::kA1R5G5B5>(in[i]);
      break;
    default:
      for (int i = 0; i < n; ++i) out[i] = PackAs<TargetFormat::kA4R4G4B4>(in[i]);
      break;
  }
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
// once: pixels drawn since they opened stay.
void TargetWork::OpenColumns(int y, int x0, int x1) {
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
  for (int y = y0; y <= y1; ++y) OpenColumns(y, x0, x1);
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

namespace {

// The touched pixels of a working copy rounded to the layout's bits (the layout a constant, so
// that its shifts are too).
template <TargetFormat kFormat>
void RoundTouched(std::uint32_t* work, int width) {
  const std::uint32_t* table = Table(kFormat);
  for (const Touched& t : touched)
    for (int y = t.y0; y <= t.y1; ++y) {
      std::uint32_t* row = work + static_cast<std::size_t>(y) * width;
      for (int x = t.x0; x <= t.x1; ++x) row[x] = table[PackAs<kFormat>(row[x])];
    }
}

}  // namespace

void TargetWork::EndDraw() {
  switch (format_) {
    case TargetFormat::kR5G6B5: RoundTouched<TargetFormat::kR5G6B5>(work_.data(), width_); break;
    case TargetFormat::kX1R5G5B5: RoundTouched<TargetFormat::kX1R5G5B5>(work_.data(), width_); break;
    case TargetFormat::kA1R5G5B5: RoundTouched<TargetFormat::kA1R5G5B5>(work_.data(), width_); break;
    default: RoundTouched<TargetFormat::kA4R4G4B4>(work_.data(), width_); break;
  }
  touched.clear();
}

void TargetWork::Close(int y0, int y1) {
  for (int y = std::max(y0, 0); y <= std::min(y1, height_ - 1); ++y) {
    int& from = openFrom_[static_cast<std::size_t>(y)];
    int& to = openTo_[static_cast<std::size_t>(y)];
    if (from > to) continue;
    PackRow(format_, work_.data() + static_cast<std::size_t>(y) * width_ + from, to - from + 1,
            reinterpret_cast<std::uint16_t*>(packed_ + static_cast<std::size_t>(y) * packedPitch_) + from);
    from = 1;
    to = 0;
  }
}

}  // namespace platform::d3d9::raster
