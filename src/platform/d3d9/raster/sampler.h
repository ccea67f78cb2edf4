// Texture sampling: point and linear filters, nearest and linear mip selection, and the wrap,
// mirror, clamp, border and mirror-once addressing modes. Texel centres sit at half-texel
// coordinates, so u = (i + 0.5) / width reads texel i exactly with either filter.
#pragma once

#include <cstdint>

#include "platform/d3d9/raster/state.h"
#include "platform/d3d9/raster/vertex.h"

namespace platform::d3d9::raster {

class Sampler {
 public:
  void Init(const TextureView* texture, const SamplerState& state);
  bool Bound() const { return texture_ != nullptr; }
  // True when the result depends on the level of detail (mip maps, or differing filters).
  bool NeedsLod() const { return needsLod_; }
  float BaseWidth() const { return baseWidth_; }
  float BaseHeight() const { return baseHeight_; }
  // lod = log2 of texels per pixel on the base level.
  // The same as a packed 0xAARRGGBB colour, with integer filtering where it can.
  std::uint32_t SamplePacked(float u, float v, float lod) const;
  Vec4 Sample(float u, float v, float lod) const {
    if (!needsLod_ && fast32_) return FastSample(u, v);
    return SampleAnyLevel(u, v, lod);
  }

 private:
  Vec4 SampleAnyLevel(float u, float v, float lod) const;
  bool PackedLevel(int index, DWORD filter, float u, float v, std::uint32_t& out) const;
  Vec4 SampleLevel(int level, DWORD filter, float u, float v) const;
  Vec4 FastSample(float u, float v) const;
  bool Interior32(const TextureLevel& level, bool linear, float u, float v, Vec4& out) const;
  Vec4 Texel(const TextureLevel& level, int x, int y) const;
  int Address(DWORD mode, int i, int size) const;

  const TextureView* texture_ = nullptr;
  SamplerState state_;
  Vec4 border_{};
  int baseLevel_ = 0;
  float baseWidth_ = 1, baseHeight_ = 1;
  bool needsLod_ = false;
  bool wide_ = false;    // 32-bit texels
  bool fast32_ = false;  // 32-bit texels, one level in use
  bool linear_ = false;
  std::uint32_t alphaOr_ = 0;
};

// One level of a 32-bit texture where every texel the filter reads lies inside the level;
// false sends the caller through the addressing modes.
inline bool Sampler::Interior32(const TextureLevel& level, bool linear, float u, float v, Vec4& out) const {
  constexpr float k = 1.0f / 255.0f;
  const float w = static_cast<float>(level.width), h = static_cast<float>(level.height);
  const auto unpack = [&](std::uint32_t c, float weight) {
    c |= alphaOr_;
    out.r += static_cast<float>((c >> 16) & 0xFF) * weight;
    out.g += static_cast<float>((c >> 8) & 0xFF) * weight;
    out.b += static_cast<float>(c & 0xFF) * weight;
    out.a += static_cast<float>(c >> 24) * weight;
  };
  const float fu = u * w, fv = v * h;
  out = {0, 0, 0, 0};
  if (!linear) {
    if (!(fu >= 0.0f && fv >= 0.0f && fu < w && fv < h)) return false;
    const int x = static_cast<int>(fu), y = static_cast<int>(fv);
    unpack(reinterpret_cast<const std::uint32_t*>(level.bits + static_cast<std::size_t>(y) * level.pitch)[x], k);
    return true;
  }
  const float su = fu - 0.5f, sv = fv - 0.5f;
  if (!(su >= 0.0f && sv >= 0.0f && su < w - 1.0f && sv < h - 1.0f)) return false;
  const int x = static_cast<int>(su), y = static_cast<int>(sv);
  const float tx = su - static_cast<float>(x), ty = sv - static_cast<float>(y);
  const auto* row0 = reinterpret_cast<const std::uint32_t*>(level.bits + static_cast<std::size_t>(y) * level.pitch);
  const auto* row1 = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(row0) + level.pitch);
  unpack(row0[x], (1 - tx) * (1 - ty) * k);
  unpack(row0[x + 1], tx * (1 - ty) * k);
  unpack(row1[x], (1 - tx) * ty * k);
  unpack(row1[x + 1], tx * ty * k);
  return true;
}

inline Vec4 Sampler::FastSample(float u, float v) const {
  Vec4 out;
  if (Interior32(texture_->levels[baseLevel_], linear_, u, v, out)) return out;
  return SampleLevel(baseLevel_, state_.magFilter, u, v);
}

}  // namespace platform::d3d9::raster
