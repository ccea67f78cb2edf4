// The rasteriser's own vertex and colour types: a four-float colour, and a vertex after
// processing with the attributes that are interpolated across a primitive.
#pragma once

#include <cstdint>

#include "platform/d3d9/raster/constants.h"

namespace platform::d3d9::raster {

struct Vec4 {
  float r, g, b, a;
};

inline Vec4 ColorToVec4(std::uint32_t c) {
  constexpr float k = 1.0f / 255.0f;
  return {static_cast<float>((c >> 16) & 0xFF) * k, static_cast<float>((c >> 8) & 0xFF) * k,
          static_cast<float>(c & 0xFF) * k, static_cast<float>(c >> 24) * k};
}

// Clamped to [0, 1], not a number read as 0: every colour and factor is converted to an integer
// through here, and a conversion of not a number is undefined.
inline float Saturate(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

inline std::uint32_t Vec4ToColor(const Vec4& c) {
  const auto q = [](float v) { return static_cast<std::uint32_t>(Saturate(v) * 255.0f + 0.5f); };
  return (q(c.a) << 24) | (q(c.r) << 16) | (q(c.g) << 8) | q(c.b);
}

// Interpolated attributes, in this order. kTex0Q and kTex1Q are the divisors of projected
// texture coordinates (1 when a set is not projected).
enum Attribute {
  kDiffuseR, kDiffuseG, kDiffuseB, kDiffuseA, kSpecularR, kSpecularG, kSpecularB, kFogFactor,
  kTex0U, kTex0V, kTex1U, kTex1V, kTex0Q, kTex1Q, kAttributeCount
};

// Clip-space position (x, y, z, w), or for pre-transformed vertices the screen position with
// w = 1 / rhw; the attributes; and the signed distances to the user clip planes (positive or
// zero inside; planes that are off read 1).
struct ProcessedVertex {
  float x, y, z, w;
  float attr[kAttributeCount];
  float userClip[kMaxClipPlanes];
};

// An attribute across a primitive: its value at the primitive's reference point and its
// screen gradients.
struct Plane {
  float at, dx, dy;
};

// A vertex ready for setup: screen x, y, depth z in 0..1, oow = 1 / w.
struct ScreenVertex {
  float x, y, z, oow;
  float attr[kAttributeCount];
};

}  // namespace platform::d3d9::raster
