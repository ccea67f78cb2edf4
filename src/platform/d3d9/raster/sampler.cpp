// Texture sampling with the documented addressing and filter rules.
#include "platform/d3d9/raster/sampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::d3d9::raster {
namespace {

// Texel bytes to floats without a division per channel.
struct ByteTable {
  float v[256];
  ByteTable() {
    for (int i = 0; i < 256; ++i) v[i] = static_cast<float>(i) / 255.0f;
  }
};
const ByteTable kBytes;

int FloorToInt(float f) {
  const int i = static_cast<int>(f);
  return (static_cast<float>(i) > f) ? i - 1 : i;
}

// Keeps huge coordinates finite before they are turned into integers.
float Limit(float f) { return std::clamp(f, -1.0e6f, 1.0e6f); }

}  // namespace

void Sampler::Init(const TextureView* texture, const SamplerState& state) {
  texture_ = texture && texture->levelCount > 0 ? texture : nullptr;
  state_ = state;
  border_ = ColorToVec4(state.borderColor);
  if (!texture_) return;
  baseLevel_ = std::min<int>(static_cast<int>(state.maxMipLevel), texture_->levelCount - 1);
  baseWidth_ = static_cast<float>(texture_->levels[baseLevel_].width);
  baseHeight_ = static_cast<float>(texture_->levels[baseLevel_].height);
  const bool mips = state.mipFilter != kFilterNone && texture_->levelCount - baseLevel_ > 1;
  const auto kind = [](DWORD f) { return f == kFilterPoint || f == kFilterNone ? kFilterPoint : kFilterLinear; };
  needsLod_ = mips || kind(state.minFilter) != kind(state.magFilter);
  const bool wide = texture_->layout == TexelLayout::kArgb32 || texture_->layout == TexelLayout::kXrgb32;
  wide_ = wide;
  fast32_ = wide && !needsLod_;
  linear_ = kind(state.magFilter) == kFilterLinear;
  alphaOr_ = texture_->layout == TexelLayout::kXrgb32 ? 0xFF000000u : 0;
}

int Sampler::Address(DWORD mode, int i, int size) const {
  if (i >= 0 && i < size) return i;
  switch (mode) {
    case kWrap: {
      const int m = i % size;
      return m < 0 ? m + size : m;
    }
    case kMirror: {
      int m = i % (2 * size);
      if (m < 0) m += 2 * size;
      return m < size ? m : 2 * size - 1 - m;
    }
    case kMirrorOnce: {
      const int m = i < 0 ? -i - 1 : i;
      return std::min(m, size - 1);
    }
    case kBorder: return -1;
    default: return std::clamp(i, 0, size - 1);
  }
}

Vec4 Sampler::Texel(const TextureLevel& level, int x, int y) const {
  const int ax = Address(state_.addressU, x, level.width);
  const int ay = Address(state_.addressV, y, level.height);
  if (ax < 0 || ay < 0) return border_;
  const std::uint8_t* row = level.bits + static_cast<std::size_t>(ay) * level.pitch;
  std::uint32_t c;
  switch (texture_->layout) {
    case TexelLayout::kArgb32:
      std::memcpy(&c, row + static_cast<std::size_t>(ax) * 4, 4);
      break;
    case TexelLayout::kXrgb32:
      std::memcpy(&c, row + static_cast<std::size_t>(ax) * 4, 4);
      c |= 0xFF000000u;
      break;
    case TexelLayout::kAlpha8: return {0, 0, 0, kBytes.v[row[ax]]};
    case TexelLayout::kLuminance8: {
      const float l = kBytes.v[row[ax]];
      return {l, l, l, 1};
    }
    default:
      c = texture_->reader ? texture_->reader(texture_->format, row + static_cast<std::size_t>(ax) * texture_->bytesPerTexel)
                           : 0xFFFFFFFFu;
      break;
  }
  return {kBytes.v[(c >> 16) & 0xFF], kBytes.v[(c >> 8) & 0xFF], kBytes.v[c & 0xFF], kBytes.v[c >> 24]};
}

Vec4 Sampler::SampleLevel(int index, DWORD filter, float u, float v) const {
  const TextureLevel& level = texture_->levels[index];
  const bool linear = filter == kFilterLinear || filter == kFilterAnisotropic;
  Vec4 fast;
  if (wide_) {
    // Wrapping is periodic: bring the coordinates into the first period so that the direct
    // read applies away from the seams.
    const float wu = state_.addressU == kWrap ? u - std::floor(u) : u;
    const float wv = state_.addressV == kWrap ? v - std::floor(v) : v;
    if (Interior32(level, linear, wu, wv, fast)) return fast;
  }
  const float fu = Limit(u * static_cast<float>(level.width));
  const float fv = Limit(v * static_cast<float>(level.height));
  if (filter != kFilterLinear && filter != kFilterAnisotropic) return Texel(level, FloorToInt(fu), FloorToInt(fv));
  const float su = fu - 0.5f, sv = fv - 0.5f;
  const int x0 = FloorToInt(su), y0 = FloorToInt(sv);
  const float tx = su - static_cast<float>(x0), ty = sv - static_cast<float>(y0);
  const Vec4 a = Texel(level, x0, y0), b = Texel(level, x0 + 1, y0);
  const Vec4 c = Texel(level, x0, y0 + 1), d = Texel(level, x0 + 1, y0 + 1);
  const float w00 = (1 - tx) * (1 - ty), w10 = tx * (1 - ty), w01 = (1 - tx) * ty, w11 = tx * ty;
  return {a.r * w00 + b.r * w10 + c.r * w01 + d.r * w11, a.g * w00 + b.g * w10 + c.g * w01 + d.g * w11,
          a.b * w00 + b.b * w10 + c.b * w01 + d.b * w11, a.a * w00 + b.a * w10 + c.a * w01 + d.a * w11};
}

namespace {

std::uint32_t LerpPacked(std::uint32_t a, std::uint32_t b, std::uint32_t f) {  // f in 0..256
  const std::uint32_t rb = (((a & 0x00FF00FFu) * (256 - f) + (b & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
  const std::uint32_t ag = (((a >> 8) & 0x00FF00FFu) * (256 - f) + ((b >> 8) & 0x00FF00FFu) * f) & 0xFF00FF00u;
  return rb | ag;
}

}  // namespace

bool Sampler::PackedLevel(int index, DWORD filter, float u, float v, std::uint32_t& out) const {
  const TextureLevel& level = texture_->levels[index];
  if (state_.addressU == kWrap) u -= std::floor(u);
  if (state_.addressV == kWrap) v -= std::floor(v);
  const float fu = u * static_cast<float>(level.width), fv = v * static_cast<float>(level.height);
  const auto* bits = level.bits;
  if (filter != kFilterLinear && filter != kFilterAnisotropic) {
    if (!(fu >= 0.0f && fv >= 0.0f && fu < static_cast<float>(level.width) && fv < static_cast<float>(level.height)))
      return false;
    out = reinterpret_cast<const std::uint32_t*>(bits + static_cast<std::size_t>(fv) * level.pitch)[static_cast<int>(fu)] |
          alphaOr_;
    return true;
  }
  const float su = fu - 0.5f, sv = fv - 0.5f;
  if (!(su >= 0.0f && sv >= 0.0f && su < static_cast<float>(level.width - 1) && sv < static_cast<float>(level.height - 1)))
    return false;
  const int x = static_cast<int>(su), y = static_cast<int>(sv);
  const auto fx = static_cast<std::uint32_t>((su - static_cast<float>(x)) * 256.0f + 0.5f);
  const auto fy = static_cast<std::uint32_t>((sv - static_cast<float>(y)) * 256.0f + 0.5f);
  const auto* r0 = reinterpret_cast<const std::uint32_t*>(bits + static_cast<std::size_t>(y) * level.pitch) + x;
  const auto* r1 = reinterpret_cast<const std::uint32_t*>(bits + static_cast<std::size_t>(y + 1) * level.pitch) + x;
  out = LerpPacked(LerpPacked(r0[0] | alphaOr_, r0[1] | alphaOr_, fx), LerpPacked(r1[0] | alphaOr_, r1[1] | alphaOr_, fx),
                   fy);
  return true;
}

std::uint32_t Sampler::SamplePacked(float u, float v, float lod) const {
  if (!texture_) return 0xFFFFFFFFu;
  if (wide_) {
    lod += state_.mipLodBias;
    const int last = texture_->levelCount - 1;
    std::uint32_t a, b;
    if (!needsLod_ || !(lod > 0.0f)) {
      if (PackedLevel(baseLevel_, state_.magFilter, u, v, a)) return a;
    } else if (state_.mipFilter == kFilterNone || last == baseLevel_) {
      if (PackedLevel(baseLevel_, state_.minFilter, u, v, a)) return a;
    } else if (state_.mipFilter == kFilterPoint) {
      const int level = std::min(last, baseLevel_ + static_cast<int>(lod + 0.5f));
      if (PackedLevel(level, state_.minFilter, u, v, a)) return a;
    } else {
      const int l0 = std::min(last, baseLevel_ + static_cast<int>(lod));
      const int l1 = std::min(last, l0 + 1);
      const auto t = static_cast<std::uint32_t>((l0 == l1 ? 0.0f : lod - std::floor(lod)) * 256.0f + 0.5f);
      if (PackedLevel(l0, state_.minFilter, u, v, a) && (t == 0 || PackedLevel(l1, state_.minFilter, u, v, b)))
        return t == 0 ? a : LerpPacked(a, b, t);
    }
  }
  return Vec4ToColor(SampleAnyLevel(u, v, lod - (wide_ ? state_.mipLodBias : 0.0f)));
}

Vec4 Sampler::SampleAnyLevel(float u, float v, float lod) const {
  if (!texture_) return {1, 1, 1, 1};
  if (!needsLod_) return SampleLevel(baseLevel_, state_.magFilter, u, v);
  lod += state_.mipLodBias;
  if (!(lod > 0.0f)) return SampleLevel(baseLevel_, state_.magFilter, u, v);
  const int last = texture_->levelCount - 1;
  if (state_.mipFilter == kFilterNone || last == baseLevel_) return SampleLevel(baseLevel_, state_.minFilter, u, v);
  if (state_.mipFilter == kFilterPoint) {
    const int level = std::min(last, baseLevel_ + static_cast<int>(lod + 0.5f));
    return SampleLevel(level, state_.minFilter, u, v);
  }
  const int l0 = std::min(last, baseLevel_ + static_cast<int>(lod));
  const int l1 = std::min(last, l0 + 1);
  const float t = l0 == l1 ? 0.0f : lod - std::floor(lod);
  const Vec4 a = SampleLevel(l0, state_.minFilter, u, v);
  if (t == 0.0f) return a;
  const Vec4 b = SampleLevel(l1, state_.minFilter, u, v);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace platform::d3d9::raster
