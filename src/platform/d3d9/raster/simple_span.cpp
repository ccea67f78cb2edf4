// The affine span walker of the simple path (all 2D work): runs of pixels go through the
// vector passes of span_kernels.h — texels, vertex colour, combine, alpha test, depth, blend.
// Texture coordinates are stepped exactly from the span's start; texels whose filter reaches
// past the level's edges are sampled through the addressing modes by the sampler itself.
#include <algorithm>

#include "platform/d3d9/raster/pixel_pipeline.h"

namespace platform::d3d9::raster {
namespace {

using kernels::kRun;

kernels::CombineOp ToCombineOp(DWORD op) {
  if (op == kSelectArg1) return kernels::kTakeArg1;
  if (op == kSelectArg2) return kernels::kTakeArg2;
  return kernels::kMultiply;
}

// The level the vector fetches read, when they can read the stage's texture.
bool VectorSource(const PipelineState& s, kernels::TexelSource& source) {
  const TextureView* tex = s.textures[0];
  if (!tex || s.samplers[0].maxMipLevel != 0) return false;
  const TextureLevel& level = tex->levels[0];
  source = {level.bits, level.width, level.height, level.pitch, kernels::TexelFormat::kArgb32};
  switch (tex->layout) {
    case TexelLayout::kArgb32: return true;
    case TexelLayout::kXrgb32: source.format = kernels::TexelFormat::kXrgb32; return true;
    case TexelLayout::kAlpha8: source.format = kernels::TexelFormat::kAlpha8; return true;
    default: return false;
  }
}

// The vertex colour in 16.16 fixed point of 0..255, offset by half a step so that the
// integer part is the rounded byte the general path converts to.
std::int32_t FixedColor(float f) { return static_cast<std::int32_t>(Saturate(f) * 255.0f * 65536.0f + 32768.5f); }
std::int32_t FixedStep(float f) { return static_cast<std::int32_t>(f * 255.0f * 65536.0f); }
std::uint32_t ColorByte(std::int32_t fixed) { return static_cast<std::uint32_t>(std::clamp(fixed >> 16, 0, 255)); }

}  // namespace

void PixelPipeline::InitAffineSpans() {
  AffineSetup& a = affine_;
  a.kernels = &kernels::ChosenSpanKernels();
  a.vectorTexels = stages_.CoordSet(0) >= 0 && VectorSource(*s_, a.source);
  a.combine = {{simpleArg_[0], simpleArg_[1]}, {simpleArg_[2], simpleArg_[3]}, ToCombineOp(simpleColorOp_),
               ToCombineOp(simpleAlphaOp_)};
  a.blend = over_ ? kernels::BlendKind::kOver : (additive_ ? kernels::BlendKind::kAdd : kernels::BlendKind::kOpaque);
}

// The texel of pixel i of the walk through the sampler and its addressing modes.
std::uint32_t PixelPipeline::WalkTexel(const Sampler& sampler, const kernels::TexelWalk& walk, int i) const {
  const auto at = [i](float start, float step) {
    return static_cast<float>(static_cast<double>(start) + i * static_cast<double>(step));
  };
  return sampler.SamplePacked(at(walk.u, walk.du), at(walk.v, walk.dv), 0.0f);
}

void PixelPipeline::SimpleSpan(int x0, int x1, int y, float z, float dz, const AffineSpan& span) const {
  auto* row = reinterpret_cast<std::uint32_t*>(s_->target.bits + static_cast<std::size_t>(y) * s_->target.pitch);
  auto* depthRow = depthTest_ ? reinterpret_cast<std::uint32_t*>(s_->depth.bits + static_cast<std::size_t>(y) * s_->depth.pitch)
                              : nullptr;
  const AffineSetup& a = affine_;
  const kernels::SpanKernels& k = *a.kernels;
  const int set = stages_.CoordSet(0);
  const Sampler* sampler = set >= 0 ? &stages_.StageSampler(0) : nullptr;
  const float w = span.w;
  const float* at = span.at;
  const float* step = span.step;
  const std::int32_t d[4] = {FixedColor(at[kDiffuseR] * w), FixedColor(at[kDiffuseG] * w), FixedColor(at[kDiffuseB] * w),
                             FixedColor(at[kDiffuseA] * w)};
  const std::int32_t dd[4] = {FixedStep(step[kDiffuseR] * w), FixedStep(step[kDiffuseG] * w),
                              FixedStep(step[kDiffuseB] * w), FixedStep(step[kDiffuseA] * w)};
  const bool colorVaries = (dd[0] | dd[1] | dd[2] | dd[3]) != 0;
  const std::uint32_t firstColor = (ColorByte(d[3]) << 24) | (ColorByte(d[0]) << 16) | (ColorByte(d[1]) << 8) | ColorByte(d[2]);
  // Multiplications by white sources are dropped: the texture's and the constant's are known
  // for the draw, the vertex colour's for the span.
  const bool whiteRgb[3] = {!colorVaries && (firstColor & 0x00FFFFFFu) == 0x00FFFFFFu, !sampler,
                            (simpleConstant_ & 0x00FFFFFFu) == 0x00FFFFFFu};
  const bool whiteAlpha[3] = {!colorVaries && (firstColor >> 24) == 0xFF, !sampler, (simpleConstant_ >> 24) == 0xFF};
  kernels::Combine combine = a.combine;
  combine.colorOp = kernels::SkipWhite(combine.colorOp, combine.colorArg, whiteRgb);
  combine.alphaOp = kernels::SkipWhite(combine.alphaOp, combine.alphaArg, whiteAlpha);
  kernels::TexelWalk walk{0, 0, 0, 0};
  if (sampler) {
    const int u = kTex0U + 2 * set, v = kTex0V + 2 * set;
    walk = {at[u] * w, step[u] * w, at[v] * w, step[v] * w};
  }
  const bool alphaTest = s_->alphaTest;
  const std::uint32_t alphaRef = s_->alphaRef & 0xFF;

  std::uint32_t colors[kRun], texels[kRun], out[kRun];
  std::uint32_t depths[kRun];
  std::uint8_t keep[kRun], passed[kRun], missing[kRun];
  const bool sameEverywhere = !sampler && !colorVaries;
  if (sameEverywhere) {
    k.combine(combine, nullptr, firstColor, nullptr, simpleConstant_, 1, out);
    if (alphaTest && !Compare(s_->alphaFunc, out[0] >> 24, alphaRef)) return;
  }
  for (int from = x0; from <= x1; from += kRun) {
    const int n = std::min(kRun, x1 - from + 1);
    const int first = from - x0;
    if (sampler) {
      const int absent = !a.vectorTexels ? n
                         : simpleLinear_ ? k.fetchLinear(a.source, walk, first, n, texels, missing)
                                         : k.fetchPoint(a.source, walk, first, n, texels, missing);
      if (absent > 0)
        for (int i = 0; i < n; ++i)
          if (!a.vectorTexels || missing[i]) texels[i] = WalkTexel(*sampler, walk, first + i);
      if (!a.vectorTexels) std::fill(texels + n, texels + std::min(kRun, n + 7), 0u);  // the kernels' padding
    }
    if (colorVaries) {
      const std::int32_t here[4] = {d[0] + first * dd[0], d[1] + first * dd[1], d[2] + first * dd[2],
                                    d[3] + first * dd[3]};
      k.stepColor(here, dd, n, colors);
    }
    if (!sameEverywhere)
      k.combine(combine, colorVaries ? colors : nullptr, firstColor, sampler ? texels : nullptr, simpleConstant_, n, out);
    const std::uint8_t* kept = nullptr;
    if (alphaTest && !sameEverywhere) {
      k.alphaTest(s_->alphaFunc, alphaRef, out, n, keep);
      kept = keep;
    }
    if (depthRow) {
      // Early or late, a pixel is depth-tested (and its depth written) only if it is drawn.
      k.stepDepth(z, dz, first, n, depths);
      k.depthTest(s_->zFunc, depthWrite_, depths, kept, n, depthRow + from, passed);
      kept = passed;
    }
    k.blend(a.blend, s_->target.hasAlpha, out, sameEverywhere, kept, n, row + from);
  }
}

}  // namespace platform::d3d9::raster
