// The affine span walker of the simple path. Spans without a depth buffer (all 2D work) take
// a loop specialised per blend, with the stage combine inlined and constant sources hoisted
// out of the loop; it computes exactly what SimpleOutput computes for the same pixel.
#include <algorithm>

#include "platform/d3d9/raster/packed_texels.h"
#include "platform/d3d9/raster/pixel_pipeline.h"

namespace platform::d3d9::raster {

// The simple stage combine on packed sources: alpha in the top byte, colour below.
inline std::uint32_t PixelPipeline::SimpleCombine(const std::uint32_t src[3]) const {
  using packed::ApplyOp;
  using packed::Channel;
  const std::uint32_t p1 = src[simpleArg_[0]], p2 = src[simpleArg_[1]];
  const std::uint32_t r = ApplyOp(simpleColorOp_, Channel(p1, 16), Channel(p2, 16));
  const std::uint32_t g = ApplyOp(simpleColorOp_, Channel(p1, 8), Channel(p2, 8));
  const std::uint32_t b = ApplyOp(simpleColorOp_, Channel(p1, 0), Channel(p2, 0));
  const std::uint32_t a = ApplyOp(simpleAlphaOp_, Channel(src[simpleArg_[2]], 24), Channel(src[simpleArg_[3]], 24));
  return (a << 24) | (r << 16) | (g << 8) | b;
}

template <int kBlend>
void PixelPipeline::FlatSpan(std::uint32_t* row, int x0, int x1, const FlatSources& in) const {
  const bool keepAlpha = s_->target.hasAlpha;
  const bool alphaTest = s_->alphaTest;
  const DWORD alphaFunc = s_->alphaFunc;
  const std::uint32_t alphaRef = s_->alphaRef & 0xFF;
  const auto clampByte = [](std::int32_t f) { return static_cast<std::uint32_t>(std::clamp(f >> 16, 0, 255)); };
  // Locals, not fields of in: the stores to row may alias the integer fields and would
  // force them to be reloaded every pixel.
  std::int32_t d[4] = {in.d[0], in.d[1], in.d[2], in.d[3]};
  const std::int32_t dd[4] = {in.dd[0], in.dd[1], in.dd[2], in.dd[3]};
  const Sampler* const sampler = in.sampler;
  const bool stepped = in.stepped;
  packed::TexelStepper& stepper = in.stepper;
  const auto diffuse = [&] {
    return (clampByte(d[3]) << 24) | (clampByte(d[0]) << 16) | (clampByte(d[1]) << 8) | clampByte(d[2]);
  };
  const bool diffuseVaries = (dd[0] | dd[1] | dd[2] | dd[3]) != 0;
  std::uint32_t src[3] = {diffuse(), 0xFFFFFFFFu, in.constant};
  // Without a texture or a diffuse gradient every pixel gets the same source colour.
  const bool constant = !sampler && !diffuseVaries;
  std::uint32_t out = SimpleCombine(src);
  const bool constantPasses = !alphaTest || Compare(alphaFunc, out >> 24, alphaRef);
  float u = in.u, v = in.v;
  for (int x = x0; x <= x1; ++x, u += in.du, v += in.dv) {
    if (!constant) {
      if (diffuseVaries) {
        src[0] = diffuse();
        for (int k = 0; k < 4; ++k) d[k] += dd[k];
      }
      if (sampler) {
        if (!(stepped && stepper.Fetch(src[1]))) src[1] = SimpleTexel(*sampler, u, v);
        if (stepped) stepper.Step();
      }
      out = SimpleCombine(src);
      if (alphaTest && !Compare(alphaFunc, out >> 24, alphaRef)) continue;
    } else if (!constantPasses) {
      return;
    }
    const std::uint32_t a = out >> 24, rgb = out & 0x00FFFFFFu;
    if constexpr (kBlend == kFlatOver) {
      row[x] = packed::BlendOver(row[x], rgb, a, keepAlpha);
    } else if constexpr (kBlend == kFlatAdd) {
      row[x] = packed::BlendAdd(row[x], rgb, a, keepAlpha);
    } else {
      row[x] = packed::BlendOpaque(rgb, a, keepAlpha);
    }
  }
}

void PixelPipeline::SimpleSpan(int x0, int x1, int y, float z, float dz, const float* start, const float* step) const {
  auto* row = reinterpret_cast<std::uint32_t*>(s_->target.bits + static_cast<std::size_t>(y) * s_->target.pitch);
  auto* depthRow = depthTest_ ? reinterpret_cast<std::uint32_t*>(s_->depth.bits + static_cast<std::size_t>(y) * s_->depth.pitch)
                              : nullptr;
  const int set = stages_.CoordSet(0);
  const Sampler* sampler = set >= 0 ? &stages_.StageSampler(0) : nullptr;
  // Diffuse in 16.16 fixed point of 0..255.
  const auto fixed = [](float f) { return static_cast<std::int32_t>(Saturate(f) * 255.0f * 65536.0f + 0.5f); };
  const auto fixedStep = [](float f) { return static_cast<std::int32_t>(f * 255.0f * 65536.0f); };
  std::int32_t d[4] = {fixed(start[kDiffuseR]), fixed(start[kDiffuseG]), fixed(start[kDiffuseB]), fixed(start[kDiffuseA])};
  const std::int32_t dd[4] = {fixedStep(step[kDiffuseR]), fixedStep(step[kDiffuseG]), fixedStep(step[kDiffuseB]),
                              fixedStep(step[kDiffuseA])};
  float u = 0, v = 0, du = 0, dv = 0;
  if (sampler) {
    u = start[kTex0U + 2 * set];
    v = start[kTex0V + 2 * set];
    du = step[kTex0U + 2 * set];
    dv = step[kTex0V + 2 * set];
  }
  std::uint32_t src[3] = {0, 0xFFFFFFFFu, Vec4ToColor(simpleConstant_)};
  const auto clampByte = [](std::int32_t f) { return static_cast<std::uint32_t>(std::clamp(f >> 16, 0, 255)); };
  packed::TexelStepper stepper;
  const bool stepped = sampler && stepper.Init(*s_, simpleLinear_, u, v, du, dv);
  if (!depthRow) {
    FlatSources in{{d[0], d[1], d[2], d[3]}, {dd[0], dd[1], dd[2], dd[3]}, src[2], sampler, stepper, stepped, u, v, du, dv};
    if (over_) {
      FlatSpan<kFlatOver>(row, x0, x1, in);
    } else if (additive_) {
      FlatSpan<kFlatAdd>(row, x0, x1, in);
    } else {
      FlatSpan<kFlatOpaque>(row, x0, x1, in);
    }
    return;
  }
  for (int x = x0; x <= x1; ++x, z += dz, u += du, v += dv) {
    if (!depthRow || !early_ || SimpleDepth(depthRow + x, z)) {
      src[0] = (clampByte(d[3]) << 24) | (clampByte(d[0]) << 16) | (clampByte(d[1]) << 8) | clampByte(d[2]);
      if (sampler && !(stepped && stepper.Fetch(src[1]))) src[1] = SimpleTexel(*sampler, u, v);
      SimpleOutput(row + x, src, 256, depthRow && !early_ ? depthRow + x : nullptr, z);
    }
    for (int k = 0; k < 4; ++k) d[k] += dd[k];
    if (stepped) stepper.Step();
  }
}

}  // namespace platform::d3d9::raster
