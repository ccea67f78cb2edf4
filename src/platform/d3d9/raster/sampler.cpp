// Texture sampling with the documented addressing and filter rules.
#include "platform/d3d9/raster/sampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/d3d9/raster/packed_texels.h"

namespace platform::d3d9::raster {
namespace {

// The cast truncates toward zero, so a negative fraction comes out one too high and is lowered:
// -0.25 casts to 0, which is greater than -0.25, giving -1. The input must fit an int; FilterLevel
// passes its coordinates through Limit first.
int FloorToInt(float f) {
  const int i = static_cast<int>(f);
  return (static_cast<float>(i) > f) ? i - 1 : i;
}

// Keeps huge coordinates finite before they are turned into integers; a coordinate that is not
// a number reads as 0.
float Limit(float f) {
  // NaN is the one value unequal to itself; std::clamp would return it unchanged, and converting
  // it to an int is undefined.
  if (!(f == f)) return 0.0f;
  return std::clamp(f, -1.0e6f, 1.0e6f);
}

bool IsLinearFilter(DWORD filter) { return filter == kFilterLinear || filter == kFilterAnisotropic; }

}  // namespace

// Keeps the pointer, not a copy, so the texture must outlive its use here. A texture without
// levels counts as unbound.
void Sampler::Init(const TextureView* texture, const SamplerState& state) {
  texture_ = texture && texture->levelCount > 0 ? texture : nullptr;
  state_ = state;
  if (!texture_) return;
  baseLevel_ = std::min<int>(static_cast<int>(state.maxMipLevel), texture_->levelCount - 1);
  baseWidth_ = static_cast<float>(texture_->levels[baseLevel_].width);
  baseHeight_ = static_cast<float>(texture_->levels[baseLevel_].height);
  const bool mips = state.mipFilter != kFilterNone && texture_->levelCount - baseLevel_ > 1;
  const auto kind = [](DWORD f) { return f == kFilterPoint || f == kFilterNone ? kFilterPoint : kFilterLinear; };
  // The level of detail matters only if there are further levels to choose or if minifying and
  // magnifying filter differently. Anisotropic counts as linear and none as point, matching
  // IsLinearFilter, so such pairs skip the calculation.
  needsLod_ = mips || kind(state.minFilter) != kind(state.magFilter);
  wide_ = texture_->layout == TexelLayout::kArgb32 || texture_->layout == TexelLayout::kXrgb32;
  alphaOr_ = texture_->layout == TexelLayout::kXrgb32 ? 0xFF000000u : 0;
}

// Maps a texel index to one inside [0, size), or to -1 when the border colour applies.
int Sampler::Address(DWORD mode, int i, int size) const {
  if (i >= 0 && i < size) return i;
  switch (mode) {
    case kWrap: {
      const int m = i % size;
      // The remainder keeps the sign of i: with size 4, i = -1 gives -1, then 3.
      return m < 0 ? m + size : m;
    }
    case kMirror: {
      int m = i % (2 * size);
      if (m < 0) m += 2 * size;
      // The second half of the period runs backwards: with size 4, i = 5 gives 2, and i = -1
      // becomes 7 and gives 0.
      return m < size ? m : 2 * size - 1 - m;
    }
    case kMirrorOnce: {
      // Reflects about zero, then holds the last texel: with size 4, -2 gives 1 and -6 gives 3.
      const int m = i < 0 ? -i - 1 : i;
      return std::min(m, size - 1);
    }
    case kBorder: return -1;
    default: return std::clamp(i, 0, size - 1);
  }
}

std::uint32_t Sampler::Texel(const TextureLevel& level, int x, int y) const {
  const int ax = Address(state_.addressU, x, level.width);
  const int ay = Address(state_.addressV, y, level.height);
  // One axis outside under border addressing is enough to give the border colour.
  if (ax < 0 || ay < 0) return state_.borderColor;
  const std::uint8_t* row = level.bits + static_cast<std::size_t>(ay) * level.pitch;
  std::uint32_t c;
  switch (texture_->layout) {
    case TexelLayout::kArgb32:
    case TexelLayout::kXrgb32:
      std::memcpy(&c, row + static_cast<std::size_t>(ax) * 4, 4);
      return c | alphaOr_;
    case TexelLayout::kAlpha8: return static_cast<std::uint32_t>(row[ax]) << 24;
    case TexelLayout::kLuminance8: return 0xFF000000u | static_cast<std::uint32_t>(row[ax]) * 0x010101u;
    default:
      return texture_->reader
                 ? texture_->reader(texture_->format, row + static_cast<std::size_t>(ax) * texture_->bytesPerTexel)
                 : 0xFFFFFFFFu;
  }
}

// One level of a 32-bit texture where every texel the filter reads lies inside the level;
// false sends the caller through the addressing modes.
bool Sampler::Interior32(const TextureLevel& level, bool linear, float u, float v, std::uint32_t& out) const {
  const float w = static_cast<float>(level.width), h = static_cast<float>(level.height);
  const float fu = u * w, fv = v * h;
  const auto texel = [&](int x, int y) {
    return reinterpret_cast<const std::uint32_t*>(level.bits + static_cast<std::size_t>(y) * level.pitch)[x] | alphaOr_;
  };
  if (!linear) {
    // Written as a negated conjunction so that NaN also fails and takes the slower path.
    if (!(fu >= 0.0f && fv >= 0.0f && fu < w && fv < h)) return false;
    out = texel(static_cast<int>(fu), static_cast<int>(fv));
    return true;
  }
  const float su = fu - 0.5f, sv = fv - 0.5f;
  // The filter also reads x + 1 and y + 1, hence the tighter bound: at width 4, su stays below 3,
  // so x is at most 2.
  if (!(su >= 0.0f && sv >= 0.0f && su < w - 1.0f && sv < h - 1.0f)) return false;
  const int x = static_cast<int>(su), y = static_cast<int>(sv);
  const std::uint32_t fx = packed::FilterWeight(su - static_cast<float>(x));
  const std::uint32_t fy = packed::FilterWeight(sv - static_cast<float>(y));
  out = packed::Bilinear(texel(x, y), texel(x + 1, y), texel(x, y + 1), texel(x + 1, y + 1), fx, fy);
  return true;
}

std::uint32_t Sampler::FilterLevel(int index, DWORD filter, float u, float v) const {
  const TextureLevel& level = texture_->levels[index];
  const bool linear = IsLinearFilter(filter);
  std::uint32_t fast;
  if (wide_) {
    // Wrapping is periodic: bring the coordinates into the first period so that the direct
    // read applies away from the seams (inside the level this changes nothing).
    const float wu = state_.addressU == kWrap ? u - std::floor(u) : u;
    const float wv = state_.addressV == kWrap ? v - std::floor(v) : v;
    if (Interior32(level, linear, wu, wv, fast)) return fast;
  }
  const float fu = Limit(u * static_cast<float>(level.width));
  const float fv = Limit(v * static_cast<float>(level.height));
  if (!linear) return Texel(level, FloorToInt(fu), FloorToInt(fv));
  const float su = fu - 0.5f, sv = fv - 0.5f;
  // Flooring keeps the weight in range left of the first centre: u = 0 gives su = -0.5, x0 = -1
  // and a fraction of 0.5, and Address resolves texel -1.
  const int x0 = FloorToInt(su), y0 = FloorToInt(sv);
  const std::uint32_t fx = packed::FilterWeight(su - static_cast<float>(x0));
  const std::uint32_t fy = packed::FilterWeight(sv - static_cast<float>(y0));
  return packed::Bilinear(Texel(level, x0, y0), Texel(level, x0 + 1, y0), Texel(level, x0, y0 + 1),
                          Texel(level, x0 + 1, y0 + 1), fx, fy);
}

std::uint32_t Sampler::SamplePacked(float u, float v, float lod) const {
  if (!texture_) return 0xFFFFFFFFu;
  if (!needsLod_) return FilterLevel(baseLevel_, state_.magFilter, u, v);
  lod += state_.mipLodBias;
  // Magnification, or a NaN level of detail, which fails the comparison too.
  if (!(lod > 0.0f)) return FilterLevel(baseLevel_, state_.magFilter, u, v);
  lod = std::min(lod, 64.0f);  // an infinite level of detail (wild coordinates) is the last level
  const int last = texture_->levelCount - 1;
  // Without mip selection, the level of detail has only decided between the two filters.
  if (state_.mipFilter == kFilterNone || last == baseLevel_) return FilterLevel(baseLevel_, state_.minFilter, u, v);
  if (state_.mipFilter == kFilterPoint) {
    // Rounds to the nearest level: 1.4 selects one past the base, 1.5 two.
    const int level = std::min(last, baseLevel_ + static_cast<int>(lod + 0.5f));
    return FilterLevel(level, state_.minFilter, u, v);
  }
  const int l0 = std::min(last, baseLevel_ + static_cast<int>(lod));
  const int l1 = std::min(last, l0 + 1);
  // With base level 0 and enough levels, 2.25 blends levels 2 and 3 by the weight of 0.25. At the
  // last level both indices coincide, and zero avoids a second read.
  const std::uint32_t t = l0 == l1 ? 0 : packed::FilterWeight(lod - std::floor(lod));
  const std::uint32_t a = FilterLevel(l0, state_.minFilter, u, v);
  if (t == 0) return a;
  return packed::Lerp(a, FilterLevel(l1, state_.minFilter, u, v), t);
}

}  // namespace platform::d3d9::raster
