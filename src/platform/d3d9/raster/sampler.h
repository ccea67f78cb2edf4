// Texture sampling: point and linear filters, nearest and linear mip selection, and the wrap,
// mirror, clamp, border and mirror-once addressing modes. Texel centres sit at half-texel
// coordinates, so u = (i + 0.5) / width reads texel i exactly with either filter. Sampling
// works on packed 0xAARRGGBB texels with the integer filter of packed_texels.h.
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
  // lod = log2 of texels per pixel on the base level. The colour as 0xAARRGGBB.
  std::uint32_t SamplePacked(float u, float v, float lod) const;
  Vec4 Sample(float u, float v, float lod) const { return ColorToVec4(SamplePacked(u, v, lod)); }

 private:
  std::uint32_t FilterLevel(int level, DWORD filter, float u, float v) const;
  bool Interior32(const TextureLevel& level, bool linear, float u, float v, std::uint32_t& out) const;
  std::uint32_t Texel(const TextureLevel& level, int x, int y) const;
  int Address(DWORD mode, int i, int size) const;

  const TextureView* texture_ = nullptr;
  SamplerState state_;
  int baseLevel_ = 0;
  float baseWidth_ = 1, baseHeight_ = 1;
  bool needsLod_ = false;
  bool wide_ = false;  // 32-bit texels
  std::uint32_t alphaOr_ = 0;
};

}  // namespace platform::d3d9::raster
