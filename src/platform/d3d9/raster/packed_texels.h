// Packed 8-bit colour arithmetic and an exact fixed-point texel walker shared by the integer
// span paths; kept in one place so every path rounds the same way.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/d3d9/raster/state.h"

namespace platform::d3d9::raster::packed {

// x * y / 255 for bytes, rounded.
inline std::uint32_t Mul8(std::uint32_t x, std::uint32_t y) {
  const std::uint32_t t = x * y + 128;
  return (t + (t >> 8)) >> 8;
}

// Linear blend of two packed colours, two channels at a time; f in 0..256.
inline std::uint32_t Lerp32(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
  const std::uint32_t rb = (((a & 0x00FF00FFu) * (256 - f) + (b & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
  const std::uint32_t ag = ((((a >> 8) & 0x00FF00FFu) * (256 - f) + ((b >> 8) & 0x00FF00FFu) * f)) & 0xFF00FF00u;
  return rb | ag;
}

inline std::uint32_t Channel(std::uint32_t c, int shift) { return (c >> shift) & 0xFF; }

// Texture coordinates of an affine span in 32.32 fixed point of texels, stepped exactly, so
// that the texels away from the edges are read without any float work per pixel.
class TexelStepper {
 public:
  bool Init(const PipelineState& s, bool linear, float u, float v, float du, float dv) {
    const TextureView* tex = s.textures[0];
    if (!tex || s.samplers[0].maxMipLevel != 0) return false;
    wide_ = tex->layout == TexelLayout::kArgb32 || tex->layout == TexelLayout::kXrgb32;
    if (!wide_ && tex->layout != TexelLayout::kAlpha8) return false;
    level_ = &tex->levels[0];
    alphaOr_ = tex->layout == TexelLayout::kXrgb32 ? 0xFF000000u : 0;
    linear_ = linear;
    const double w = level_->width, h = level_->height, off = linear ? 0.5 : 0.0, one = 4294967296.0;
    const double fu = (static_cast<double>(u) * w - off) * one, fv = (static_cast<double>(v) * h - off) * one;
    if (std::fabs(fu) > 1e18 || std::fabs(fv) > 1e18) return false;
    u_ = static_cast<std::int64_t>(std::floor(fu));
    v_ = static_cast<std::int64_t>(std::floor(fv));
    du_ = static_cast<std::int64_t>(static_cast<double>(du) * w * one);
    dv_ = static_cast<std::int64_t>(static_cast<double>(dv) * h * one);
    width_ = level_->width;
    height_ = level_->height;
    return true;
  }
  // False near the edges, where the addressing modes decide.
  [[gnu::always_inline]] bool Fetch(std::uint32_t& out) const {
    std::int64_t x = u_ >> 32, y = v_ >> 32;
    std::uint32_t fx = 0, fy = 0;
    if (linear_) {
      // Weights in 1/256 steps; a weight that rounds up to a whole texel moves to that texel.
      fx = static_cast<std::uint32_t>(((u_ & 0xFFFFFFFFll) + (1ll << 23)) >> 24);
      fy = static_cast<std::uint32_t>(((v_ & 0xFFFFFFFFll) + (1ll << 23)) >> 24);
      if (fx == 256) ++x, fx = 0;
      if (fy == 256) ++y, fy = 0;
    }
    if (x < 0 || y < 0 || x >= width_ - (fx ? 1 : 0) || y >= height_ - (fy ? 1 : 0)) return false;
    const std::uint8_t* row = level_->bits + static_cast<std::size_t>(y) * level_->pitch;
    const auto texel = [&](const std::uint8_t* r, std::int64_t i) {
      return wide_ ? reinterpret_cast<const std::uint32_t*>(r)[i] | alphaOr_ : static_cast<std::uint32_t>(r[i]) << 24;
    };
    const std::uint32_t a = texel(row, x);
    if ((fx | fy) == 0) {  // texel for pixel: the filter reads one texel
      out = a;
      return true;
    }
    const std::uint8_t* next = row + level_->pitch;
    if (fy == 0) {
      out = Lerp32(a, texel(row, x + 1), fx);
    } else if (fx == 0) {
      out = Lerp32(a, texel(next, x), fy);
    } else {
      out = Lerp32(Lerp32(a, texel(row, x + 1), fx), Lerp32(texel(next, x), texel(next, x + 1), fx), fy);
    }
    return true;
  }
  void Step() {
    u_ += du_;
    v_ += dv_;
  }

 private:
  const TextureLevel* level_ = nullptr;
  std::int64_t u_ = 0, v_ = 0, du_ = 0, dv_ = 0, width_ = 0, height_ = 0;
  std::uint32_t alphaOr_ = 0;
  bool wide_ = false, linear_ = false;
};

// One stage operation of the simple path on bytes.
inline std::uint32_t ApplyOp(DWORD op, std::uint32_t x, std::uint32_t y) {
  return op == kSelectArg1 ? x : (op == kSelectArg2 ? y : Mul8(x, y));
}

// "Source over" of colour rgb (packed 0x00RRGGBB) with alpha a onto old; the target's own
// alpha blends with the same factors when it has one, else it reads as opaque.
inline std::uint32_t BlendOver(std::uint32_t old, std::uint32_t rgb, std::uint32_t a, bool keepAlpha) {
  // The rounding below gives exactly these at the ends; transparent and opaque texels are
  // common in pictures and glyphs, so they skip the arithmetic.
  if (a == 0) return keepAlpha ? old : old | 0xFF000000u;
  if (a == 255) return rgb | 0xFF000000u;
  const auto mix = [&](std::uint32_t sv, int shift) {
    const int d8 = static_cast<int>(Channel(old, shift));
    const int t = (static_cast<int>(sv) - d8) * static_cast<int>(a) + 128;
    return static_cast<std::uint32_t>(d8 + ((t + (t >> 8)) >> 8)) << shift;
  };
  return mix(Channel(rgb, 16), 16) | mix(Channel(rgb, 8), 8) | mix(Channel(rgb, 0), 0) |
         (keepAlpha ? mix(a, 24) : 0xFF000000u);
}

// Additive blend (source times its alpha plus destination), saturating per channel.
inline std::uint32_t BlendAdd(std::uint32_t old, std::uint32_t rgb, std::uint32_t a, bool keepAlpha) {
  const auto add = [&](std::uint32_t sv, int shift) {
    const std::uint32_t sum = Channel(old, shift) + Mul8(sv, a);
    return (sum < 255 ? sum : 255) << shift;
  };
  return add(Channel(rgb, 16), 16) | add(Channel(rgb, 8), 8) | add(Channel(rgb, 0), 0) |
         (keepAlpha ? add(a, 24) : 0xFF000000u);
}

inline std::uint32_t BlendOpaque(std::uint32_t rgb, std::uint32_t a, bool keepAlpha) {
  return (keepAlpha ? a << 24 : 0xFF000000u) | rgb;
}

}  // namespace platform::d3d9::raster::packed
