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

Fields FieldsOf(TargetFormat f) {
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
  const Fields c = FieldsOf(format);
  std::uint32_t v = Narrow((argb >> 16) & 0xFF, c.rBits) << c.rShift;
  v |= Narrow((argb >> 8) & 0xFF, c.gBits) << c.gShift;
  v |= Narrow(argb & 0xFF, c.bBits) << c.bShift;
  if (c.aBits) v |= Narrow(argb >> 24, c.aBits) << c.aShift;
  return static_cast<std::uint16_t>(v);
}

void ExpandRow(TargetFormat format, const std::uint16_t* in, int n, std::uint32_t* out) {
  const std::uint32_t* table = Table(format);
  for (int i = 0; i < n; ++i) out[i] = table[in[i]];
}

void PackRow(TargetFormat format, const std::uint32_t* in, int n, std::uint16_t* out) {
  switch (format) {  // one loop per layout, so that the shifts are constants
    case TargetFormat::kR5G6B5:
      for (int i = 0; i < n; ++i) out[i] = PackArgb(TargetFormat::kR5G6B5, in[i]);
      break;
    case TargetFormat::kX1R5G5B5:
      for (int i = 0; i < n; ++i) out[i] = PackArgb(TargetFormat::kX1R5G5B5, in[i]);
      break;
    case TargetFormat::kA1R5G5B5:
      for (int i = 0; i < n; ++i) out[i] = PackArgb(TargetFormat::kA1R5G5B5, in[i]);
      break;
    default:
      for (int i = 0; i < n; ++i) out[i] = PackArgb(TargetFormat::kA4R4G4B4, in[i]);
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
  open_.assign(static_cast<std::size_t>(height_), 0);
  target.bits = reinterpret_cast<std::uint8_t*>(work_.data());
  target.pitch = width_ * 4;
  target.work = this;
}

void TargetWork::End(ColorTarget& target) {
  target.bits = packed_;
  target.pitch = packedPitch_;
  target.work = nullptr;
}

void TargetWork::Open(int y0, int y1) {
  for (int y = std::max(y0, 0); y <= std::min(y1, height_ - 1); ++y) {
    if (open_[y]) continue;
    open_[y] = 1;
    ExpandRow(format_, reinterpret_cast<const std::uint16_t*>(packed_ + static_cast<std::size_t>(y) * packedPitch_), width_,
              work_.data() + static_cast<std::size_t>(y) * width_);
  }
}

void TargetWork::Touch(int y0, int y1, int x0, int x1) {
  if (y0 > y1 || x0 > x1) return;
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

void TargetWork::EndDraw() {
  const std::uint32_t* table = Table(format_);
  for (const Touched& t : touched)
    for (int y = t.y0; y <= t.y1; ++y) {
      std::uint32_t* row = work_.data() + static_cast<std::size_t>(y) * width_;
      for (int x = t.x0; x <= t.x1; ++x) row[x] = table[PackArgb(format_, row[x])];
    }
  touched.clear();
}

void TargetWork::Close(int y0, int y1) {
  for (int y = std::max(y0, 0); y <= std::min(y1, height_ - 1); ++y) {
    if (!open_[y]) continue;
    open_[y] = 0;
    PackRow(format_, work_.data() + static_cast<std::size_t>(y) * width_, width_,
            reinterpret_cast<std::uint16_t*>(packed_ + static_cast<std::size_t>(y) * packedPitch_));
  }
}

}  // namespace platform::d3d9::raster
