// The perspective span walker of the simple path (the 3D field: vertex fog, mip maps, depth):
// runs of pixels go through the vector passes of span_kernels.h — per-pixel 1/w, colour, fog
// and level of detail, the depth test, the filtered texels, combine, alpha test, fog, blend.
// Texels the vector fetch does not read (other formats, edges under other addressing modes)
// are sampled by the sampler itself.
#include <algorithm>

#include "platform/d3d9/raster/pixel_pipeline.h"

namespace platform::d3d9::raster {
namespace {

using kernels::kRun;

bool IsLinear(DWORD filter) { return filter == kFilterLinear || filter == kFilterAnisotropic; }

bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// How the vector fetch addresses one axis: wrapping needs every level's size a power of two.
kernels::Addressing AxisMode(DWORD mode, const TextureView& tex, int base, bool widths) {
  if (mode == kClamp) return kernels::Addressing::kClamp;
  if (mode != kWrap) return kernels::Addressing::kOther;
  for (int i = base; i < tex.levelCount; ++i)
    if (!PowerOfTwo(widths ? tex.levels[i].width : tex.levels[i].height)) return kernels::Addressing::kOther;
  return kernels::Addressing::kWrap;
}

// The stage's texture as the vector fetch reads it (32-bit texels only), with the sampler's
// choice of base level and filters.
bool MipSourceOf(const TextureView* tex, const SamplerState& s, bool needsLod, kernels::MipSource& out) {
  if (!tex || tex->levelCount <= 0 || tex->levelCount > kernels::kMostLevels) return false;
  if (tex->layout != TexelLayout::kArgb32 && tex->layout != TexelLayout::kXrgb32) return false;
  const auto format = tex->layout == TexelLayout::kXrgb32 ? kernels::TexelFormat::kXrgb32 : kernels::TexelFormat::kArgb32;
  for (int i = 0; i < tex->levelCount; ++i) {
    const TextureLevel& l = tex->levels[i];
    if (!l.bits || l.width <= 0 || l.height <= 0) return false;
    out.levels[i] = {l.bits, l.width, l.height, l.pitch, format};
  }
  out.levelCount = tex->levelCount;
  out.baseLevel = std::min<int>(static_cast<int>(s.maxMipLevel), tex->levelCount - 1);
  out.addressU = AxisMode(s.addressU, *tex, out.baseLevel, true);
  out.addressV = AxisMode(s.addressV, *tex, out.baseLevel, false);
  out.magLinear = IsLinear(s.magFilter);
  out.minLinear = IsLinear(s.minFilter);
  out.mipFilter = s.mipFilter == kFilterNone ? 0 : (s.mipFilter == kFilterPoint ? 1 : 2);
  out.lod = needsLod;
  out.lodBias = s.mipLodBias;
  return true;
}

}  // namespace

void PixelPipeline::InitPerspectiveSpans() {
  const int set = stages_.CoordSet(0);
  vectorMip_ = set >= 0 && MipSourceOf(s_->textures[0], s_->samplers[0], stages_.StageSampler(0).NeedsLod(), mip_);
  // Multiplications by a white constant or a missing texture are dropped.
  const bool whiteRgb[3] = {false, set < 0, (simpleConstant_ & 0x00FFFFFFu) == 0x00FFFFFFu};
  const bool whiteAlpha[3] = {false, set < 0, (simpleConstant_ >> 24) == 0xFF};
  perspectiveCombine_ = affine_.combine;
  perspectiveCombine_.colorOp = kernels::SkipWhite(perspectiveCombine_.colorOp, perspectiveCombine_.colorArg, whiteRgb);
  perspectiveCombine_.alphaOp = kernels::SkipWhite(perspectiveCombine_.alphaOp, perspectiveCombine_.alphaArg, whiteAlpha);
}

void PixelPipeline::PerspectiveSpan(int x0, int x1, int y, const SpanPlanes& p) const {
  auto* row = reinterpret_cast<std::uint32_t*>(s_->target.bits + static_cast<std::size_t>(y) * s_->target.pitch);
  auto* depthRow = depthTest_ ? reinterpret_cast<std::uint32_t*>(s_->depth.bits + static_cast<std::size_t>(y) * s_->depth.pitch)
                              : nullptr;
  const kernels::SpanKernels& k = *affine_.kernels;
  const int set = stages_.CoordSet(0);
  const Sampler* sampler = set >= 0 ? &stages_.StageSampler(0) : nullptr;
  const int iu = kTex0U + 2 * (set < 0 ? 0 : set), iv = iu + 1;
  kernels::PerspectiveWalk walk{p.z, p.dz, p.oow, p.doowdx, p.doowdy, {}, {}, p.a[kFogFactor], p.dadx[kFogFactor],
                                p.a[iu], p.dadx[iu], p.dady[iu], p.a[iv], p.dadx[iv], p.dady[iv],
                                sampler ? sampler->BaseWidth() : 1.0f, sampler ? sampler->BaseHeight() : 1.0f,
                                sampler != nullptr, simpleLod_, fogMode_ == 1, depthRow != nullptr};
  for (int c = 0; c < 4; ++c) {
    walk.diffuse[c] = p.a[kDiffuseR + c];
    walk.diffuseStep[c] = p.dadx[kDiffuseR + c];
  }
  const kernels::Combine& combine = perspectiveCombine_;
  const bool alphaTest = s_->alphaTest;
  const std::uint32_t alphaRef = s_->alphaRef & 0xFF;

  kernels::PerspectivePixels pixels;
  std::uint32_t texels[kRun], out[kRun];
  std::uint8_t keep[kRun], passed[kRun], missing[kRun];
  for (int from = x0; from <= x1; from += kRun) {
    const int n = std::min(kRun, x1 - from + 1);
    const int first = from - x0;
    k.perspectivePixels(walk, first, n, pixels);
    const std::uint8_t* kept = nullptr;
    if (depthRow && early_) {
      k.depthTest(s_->zFunc, depthWrite_, pixels.depth, nullptr, n, depthRow + from, keep);
      if (std::none_of(keep, keep + n, [](std::uint8_t b) { return b != 0; })) continue;
      kept = keep;
    }
    if (sampler) {
      const int absent = vectorMip_ ? k.fetchMipmapped(mip_, pixels.u, pixels.v, pixels.lod, n, texels, missing) : n;
      if (absent > 0)
        for (int i = 0; i < n; ++i) {
          if (vectorMip_ && !missing[i]) continue;
          texels[i] = kept && !kept[i] ? 0u : sampler->SamplePacked(pixels.u[i], pixels.v[i], simpleLod_ ? pixels.lod[i] : 0.0f);
        }
      if (!vectorMip_) std::fill(texels + n, texels + std::min(kRun, n + 7), 0u);  // the kernels' padding
    }
    k.combine(combine, pixels.colors, 0, sampler ? texels : nullptr, simpleConstant_, n, out);
    if (alphaTest) {
      k.alphaTest(s_->alphaFunc, alphaRef, out, n, passed);
      kept = passed;
    }
    if (depthRow && !early_) {
      // Late: only the pixels the alpha test keeps are depth-tested (and written).
      k.depthTest(s_->zFunc, depthWrite_, pixels.depth, kept, n, depthRow + from, keep);
      kept = keep;
    }
    if (fogMode_ == 1) k.fog(pixels.fog, fogPacked_, n, out);
    k.blend(affine_.blend, s_->target.hasAlpha, out, false, kept, n, row + from);
  }
}

}  // namespace platform::d3d9::raster
