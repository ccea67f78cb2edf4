// Packed 8-bit colour arithmetic shared by the integer paths; kept in one place so every path
// rounds the same way (the vector span kernels repeat it lane by lane).
#pragma once

#include <cstdint>

#include "platform/d3d9/raster/state.h"

namespace platform::d3d9::raster::packed {

// x * y / 255 for bytes, rounded.
inline std::uint32_t Mul8(std::uint32_t x, std::uint32_t y) {
  const std::uint32_t t = x * y + 128;
  return (t + (t >> 8)) >> 8;
}

inline std::uint32_t Channel(std::uint32_t c, int shift) { return (c >> shift) & 0xFF; }

// The weight of a texel fraction t in [0, 1] in the filters below: 0 .. 256.
inline std::uint32_t FilterWeight(float t) { return static_cast<std::uint32_t>(t * 256.0f + 0.5f); }

// The bilinear filter on packed texels (t10 right of t00, t01 below it), fractions fx, fy in
// 1/256: each column's two texels are blended down exactly in 16 bits (halved to stay there),
// then the two columns across, rounded. Every path filters this way; the vector span loops
// repeat it lane by lane.
inline std::uint32_t Bilinear(std::uint32_t t00, std::uint32_t t10, std::uint32_t t01, std::uint32_t t11,
                              std::uint32_t fx, std::uint32_t fy) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t left = (Channel(t00, shift) * (256 - fy) + Channel(t01, shift) * fy) >> 1;
    const std::uint32_t right = (Channel(t10, shift) * (256 - fy) + Channel(t11, shift) * fy) >> 1;
    out |= ((left * (256 - fx) + right * fx + 16384) >> 15) << shift;
  }
  return out;
}

// Linear blend of two packed colours, rounded; f in 0..256.
inline std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8)
    out |= ((Channel(a, shift) * (256 - f) + Channel(b, shift) * f + 128) >> 8) << shift;
  return out;
}

// One stage operation of the simple path on bytes.
inline std::uint32_t ApplyOp(DWORD op, std::uint32_t x, std::uint32_t y) {
  return op == kSelectArg1 ? x : (op == kSelectArg2 ? y : Mul8(x, y));
}

// "Source over" of colour rgb (packed 0x00RRGGBB) with alpha a onto old: (d * (255 - a) +
// s * a) / 255, rounded; the target's own alpha blends with the same factors when it has one,
// else it reads as opaque.
inline std::uint32_t BlendOver(std::uint32_t old, std::uint32_t rgb, std::uint32_t a, bool keepAlpha) {
  const auto mix = [&](std::uint32_t sv, int shift) {
    const std::uint32_t t = Channel(old, shift) * (255 - a) + sv * a + 128;
    return ((t + (t >> 8)) >> 8) << shift;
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

// ZERO / INVSRCCOLOR: each channel of old times one minus the source's, rounded.
inline std::uint32_t BlendInvSrcColor(std::uint32_t old, std::uint32_t src, bool keepAlpha) {
  const auto mul = [&](int shift) { return Mul8(Channel(old, shift), 255 - Channel(src, shift)) << shift; };
  return mul(16) | mul(8) | mul(0) | (keepAlpha ? mul(24) : 0xFF000000u);
}

// ONE / ONE: source plus destination, saturating per channel.
inline std::uint32_t BlendOneOne(std::uint32_t old, std::uint32_t src, bool keepAlpha) {
  const auto add = [&](int shift) {
    const std::uint32_t sum = Channel(old, shift) + Channel(src, shift);
    return (sum < 255 ? sum : 255) << shift;
  };
  return add(16) | add(8) | add(0) | (keepAlpha ? add(24) : 0xFF000000u);
}

// ZERO / SRCCOLOR: each channel of old times the source's, rounded (a multiplying filter).
inline std::uint32_t BlendSrcColor(std::uint32_t old, std::uint32_t src, bool keepAlpha) {
  const auto mul = [&](int shift) { return Mul8(Channel(old, shift), Channel(src, shift)) << shift; };
  return mul(16) | mul(8) | mul(0) | (keepAlpha ? mul(24) : 0xFF000000u);
}

// ZERO / SRCCOLOR with its alpha by INVSRCALPHA / ONE (the multiply preset): each colour
// channel of old times the source's, rounded; the target's alpha plus the source alpha times
// its inverse, saturating.
inline std::uint32_t BlendSrcColorSeparate(std::uint32_t old, std::uint32_t src, bool keepAlpha) {
  const std::uint32_t rgb = BlendSrcColor(old, src, false) & 0x00FFFFFFu;
  const std::uint32_t a = src >> 24, sum = (old >> 24) + Mul8(a, 255 - a);
  return rgb | (keepAlpha ? (sum < 255 ? sum : 255) << 24 : 0xFF000000u);
}

// A colour moved toward factor by the inverse of its own alpha (a stage's BLENDCURRENTALPHA of
// CURRENT and a constant), rounded as "source over" rounds; its alpha kept.
inline std::uint32_t TowardFactor(std::uint32_t c, std::uint32_t factor) {
  return (BlendOver(factor, c & 0x00FFFFFFu, c >> 24, false) & 0x00FFFFFFu) | (c & 0xFF000000u);
}

// ZERO / INVDESTCOLOR: each channel of old times one minus itself, rounded.
inline std::uint32_t BlendInvDestColor(std::uint32_t old, bool keepAlpha) {
  const auto mul = [&](int shift) { return Mul8(Channel(old, shift), 255 - Channel(old, shift)) << shift; };
  return mul(16) | mul(8) | mul(0) | (keepAlpha ? mul(24) : 0xFF000000u);
}

// SRCALPHA / ONE under REVSUBTRACT: the destination less the source times its alpha, down to
// zero, per channel. The target's alpha: with separate (ZERO / DESTALPHA under REVSUBTRACT) its
// own square, else less the source alpha times itself.
inline std::uint32_t BlendSubtract(std::uint32_t old, std::uint32_t rgb, std::uint32_t a, bool separate,
                                   bool keepAlpha) {
  const auto less = [](std::uint32_t d, std::uint32_t taken) { return d > taken ? d - taken : 0u; };
  const auto sub = [&](int shift) { return less(Channel(old, shift), Mul8(Channel(rgb, shift), a)) << shift; };
  const std::uint32_t oa = old >> 24;
  const std::uint32_t alpha = separate ? Mul8(oa, oa) : less(oa, Mul8(a, a));
  return sub(16) | sub(8) | sub(0) | (keepAlpha ? alpha << 24 : 0xFF000000u);
}

// ONE / INVSRCALPHA: a premultiplied source plus each channel of old times one minus its alpha,
// saturating.
inline std::uint32_t BlendPremultiplied(std::uint32_t old, std::uint32_t src, bool keepAlpha) {
  const std::uint32_t a = src >> 24;
  const auto add = [&](int shift) {
    const std::uint32_t sum = Channel(src, shift) + Mul8(Channel(old, shift), 255 - a);
    return (sum < 255 ? sum : 255) << shift;
  };
  return add(16) | add(8) | add(0) | (keepAlpha ? add(24) : 0xFF000000u);
}

// "Source over" on the colour, its alpha by ONE / INVSRCALPHA.
inline std::uint32_t BlendOverAlphaOne(std::uint32_t old, std::uint32_t rgb, std::uint32_t a, bool keepAlpha) {
  const std::uint32_t colour = BlendOver(old, rgb, a, false) & 0x00FFFFFFu;
  const std::uint32_t sum = a + Mul8(old >> 24, 255 - a);
  return colour | (keepAlpha ? (sum < 255 ? sum : 255) << 24 : 0xFF000000u);
}

inline std::uint32_t BlendOpaque(std::uint32_t rgb, std::uint32_t a, bool keepAlpha) {
  return (keepAlpha ? a << 24 : 0xFF000000u) | rgb;
}

}  // namespace platform::d3d9::raster::packed
