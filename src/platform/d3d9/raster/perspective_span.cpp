// The perspective span walker of the simple path (the 3D field: vertex fog, mip maps, depth):
// each span goes through the perspective kernel of span_kernels.h, which runs every pass on a
// vector of pixels at a time — the depth test, per-pixel 1/w, colour, level of detail, the
// filtered texels, combine, alpha test, fog, blend. Texels the vector fetch does not read
// (other formats, edges under other addressing modes) are sampled by the sampler itself.
#include <algorithm>

#include "platform/d3d9/raster/pixel_pipeline.h"

namespace platform::d3d9::raster {
namespace {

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

// The stage's texture as the vector fetch reads it (the formats the kernels read), with the
// sampler's choice of base level and filters.
bool MipSourceOf(const TextureView* tex, const SamplerState& s, bool needsLod, kernels::MipSource& out) {
  if (!tex || tex->levelCount <= 0 || tex->levelCount > kernels::kMostLevels) return false;
  kernels::TexelFormat format;
  if (!KernelTexelFormat(*tex, format)) return false;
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

std::uint32_t SampleWith(const void* sampler, float u, float v, float lod) {
  return static_cast<const Sampler*>(sampler)->SamplePacked(u, v, lod);
}

}  // namespace

void PixelPipeline::InitPerspectiveSpans() {
  const int set = stages_.CoordSet(0);
  const int iu = kTex0U + 2 * (set < 0 ? 0 : set);
  const int starts[kPerspectiveStarts] = {kDiffuseR, kDiffuseG, kDiffuseB, kDiffuseA, kFogFactor, iu, iu + 1};
  std::copy(starts, starts + kPerspectiveStarts, perspectiveStarts_);
  vectorMip_ = set >= 0 && MipSourceOf(s_->textures[0], s_->samplers[0], stages_.StageSampler(0).NeedsLod(), mip_);
  kernels::PerspectiveRun& run = perspective_;
  run.sample = &SampleWith;
  // Multiplications by a white constant or a missing texture are dropped.
  const bool whiteRgb[3] = {false, set < 0, (simpleConstant_ & 0x00FFFFFFu) == 0x00FFFFFFu};
  const bool whiteAlpha[3] = {false, set < 0, (simpleConstant_ >> 24) == 0xFF};
  run.combine = affine_.combine;
  run.combine.colorOp = kernels::SkipWhite(run.combine.colorOp, run.combine.colorArg, whiteRgb);
  run.combine.alphaOp = kernels::SkipWhite(run.combine.alphaOp, run.combine.alphaArg, whiteAlpha);
  run.constant = simpleConstant_;
  run.alphaFunc = s_->alphaTest ? s_->alphaFunc : 0u;
  run.alphaRef = s_->alphaRef & 0xFF;
  run.depthFunc = s_->zFunc;
  run.depthWrite = depthWrite_;
  run.fogColor = fogPacked_;
  run.blend = affine_.blend;
  run.keepAlpha = s_->target.hasAlpha;
}

void PixelPipeline::PerspectiveWalkOf(const Plane& z, const Plane& oow, const Plane* attr,
                                      kernels::PerspectiveWalk& out) const {
  const int set = stages_.CoordSet(0);
  const Sampler* sampler = set >= 0 ? &stages_.StageSampler(0) : nullptr;
  const Plane& pu = attr[perspectiveStarts_[5]];
  const Plane& pv = attr[perspectiveStarts_[6]];
  out = {0, z.dx, 0, oow.dx, oow.dy, {}, {}, 0, attr[kFogFactor].dx, 0, pu.dx, pu.dy, 0, pv.dx, pv.dy,
         sampler ? sampler->BaseWidth() : 1.0f, sampler ? sampler->BaseHeight() : 1.0f,
         sampler != nullptr, simpleLod_, fogMode_ == 1, depthTest_};
  for (int c = 0; c < 4; ++c) out.diffuseStep[c] = attr[kDiffuseR + c].dx;
}

void PixelPipeline::PerspectiveRowOf(int x0, int x1, int y, kernels::PerspectiveRow& out) const {
  auto* row = reinterpret_cast<std::uint32_t*>(s_->target.bits + static_cast<std::size_t>(y) * s_->target.pitch);
  auto* depthRow = depthTest_ ? reinterpret_cast<std::uint32_t*>(s_->depth.bits + static_cast<std::size_t>(y) * s_->depth.pitch)
                              : nullptr;
  // The next row of a triangle mostly covers the same columns: its colours and depths are
  // fetched from memory while this row is drawn.
  if (y + 1 < s_->target.height) {
    const std::size_t colorPitch = s_->target.pitch, depthPitch = s_->depth.pitch;
    for (int x = x0 & ~15; x <= x1; x += 16) {
      __builtin_prefetch(row + x + colorPitch / 4, 1);
      if (depthRow) __builtin_prefetch(depthRow + x + depthPitch / 4, 1);
    }
  }
  const int width = depthRow ? std::min(s_->target.width, s_->depth.width) : s_->target.width;
  out.n = x1 - x0 + 1;
  out.room = width - x0;
  out.row = row + x0;
  out.depthRow = depthRow ? depthRow + x0 : nullptr;
}

void PixelPipeline::PerspectiveSpans(const kernels::PerspectiveRow* rows, int count) const {
  const int set = stages_.CoordSet(0);
  const Sampler* sampler = set >= 0 ? &stages_.StageSampler(0) : nullptr;
  affine_.kernels->perspectiveSpans(rows, count, perspective_, vectorMip_ ? &mip_ : nullptr, sampler);
}

}  // namespace platform::d3d9::raster
