// The affine span walker of the simple path (all 2D work): runs of pixels go through the
// vector passes of span_kernels.h — texels, vertex colour, then combine, alpha test, depth and
// blend in one.
// Texture coordinates are stepped exactly from the span's start; texels whose filter reaches
// past the level's edges are sampled through the addressing modes by the sampler itself.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/d3d9/raster/pixel_pipeline.h"

namespace platform::d3d9::raster {
namespace {

using kernels::kRun;

kernels::CombineOp ToCombineOp(DWORD op) {
  if (op == kSelectArg1) return kernels::kTakeArg1;
  if (op == kSelectArg2) return kernels::kTakeArg2;
  return kernels::kMultiply;
}

// The level the vector fetches and the loops over texels read one for one read, when the
// kernels read the stage's texture.
bool LevelSource(const PipelineState& s, kernels::TexelSource& source) {
  const TextureView* tex = s.textures[0];
  if (!tex || s.samplers[0].maxMipLevel != 0) return false;
  const TextureLevel& level = tex->levels[0];
  source = {level.bits, level.width, level.height, level.pitch, kernels::TexelFormat::kArgb32};
  return KernelTexelFormat(*tex, source.format);
}

// The vertex colour in 16.16 fixed point of 0..255, offset by half a step so that the
// integer part is the rounded byte the general path converts to.
std::int32_t FixedColor(float f) { return static_cast<std::int32_t>(Saturate(f) * 255.0f * 65536.0f + 32768.5f); }
// A step of a whole channel's range or more a pixel leaves every pixel after the first at 0 or
// 255, as this limit does; kept there, stepping over a run stays within 32 bits (quads a fraction
// of a pixel wide).
constexpr float kStepLimit = 255.0f * 65536.0f;
std::int32_t FixedStep(float f) {
  const float step = f * 255.0f * 65536.0f;
  return step == step ? static_cast<std::int32_t>(std::clamp(step, -kStepLimit, kStepLimit)) : 0;
}
// A run's first colour from the span's first, kept where the run's steps (kRun of them at
// most) cannot leave 32 bits.
std::int32_t FixedAt(std::int32_t start, std::int32_t step, int i) {
  constexpr std::int64_t kLimit = 382 * 65536;
  static_assert(kLimit + (kernels::kRun - 1) * static_cast<std::int64_t>(kStepLimit) <
                std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(std::clamp(start + static_cast<std::int64_t>(step) * i, -kLimit, kLimit));
}
std::uint32_t ColorByte(std::int32_t fixed) { return static_cast<std::uint32_t>(std::clamp(fixed >> 16, 0, 255)); }

}  // namespace

bool KernelTexelFormat(const TextureView& tex, kernels::TexelFormat& format) {
  switch (tex.layout) {
    case TexelLayout::kArgb32: format = kernels::TexelFormat::kArgb32; return true;
    case TexelLayout::kXrgb32: format = kernels::TexelFormat::kXrgb32; return true;
    case TexelLayout::kAlpha8: format = kernels::TexelFormat::kAlpha8; return true;
    case TexelLayout::kLuminance8: format = kernels::TexelFormat::kLuminance8; return true;
    default: break;
  }
  // Other formats are read through the device's reader, which widens these as the kernels do.
  if (tex.bytesPerTexel != 2) return false;
  switch (tex.format) {
    case kFormatR5G6B5: format = kernels::TexelFormat::kR5G6B5; return true;
    case kFormatX1R5G5B5: format = kernels::TexelFormat::kX1R5G5B5; return true;
    case kFormatA1R5G5B5: format = kernels::TexelFormat::kA1R5G5B5; return true;
    case kFormatA4R4G4B4: format = kernels::TexelFormat::kA4R4G4B4; return true;
    default: return false;
  }
}

void PixelPipeline::InitAffineSpans() {
  AffineSetup& a = affine_;
  a.kernels = &kernels::ChosenSpanKernels();
  a.vectorTexels = stages_.CoordSet(0) >= 0 && LevelSource(*s_, a.source);
  a.rowTexels = a.vectorTexels;
  a.rowSource = a.source;
  a.combine = {{simpleArg_[0], simpleArg_[1]}, {simpleArg_[2], simpleArg_[3]}, ToCombineOp(simpleColorOp_),
               ToCombineOp(simpleAlphaOp_), stages_.ActiveStages() == 2, s_->textureFactor};
  a.blend = over_         ? kernels::BlendKind::kOver
            : additive_    ? kernels::BlendKind::kAdd
            : invSrcColor_ ? kernels::BlendKind::kInvSrcColor
            : oneOne_      ? kernels::BlendKind::kOneOne
            : srcColor_    ? kernels::BlendKind::kSrcColor
            : srcColorSeparate_ ? kernels::BlendKind::kSrcColorSeparate
            : invDestColor_ ? kernels::BlendKind::kInvDestColor
            : premultiplied_ ? kernels::BlendKind::kPremultiplied
            : overAlphaOne_ ? kernels::BlendKind::kOverAlphaOne
            : subtract_ ? (s_->separateAlpha ? kernels::BlendKind::kSubtractSeparate : kernels::BlendKind::kSubtract)
                           : kernels::BlendKind::kOpaque;
  // What a run of one colour over texels read one for one keeps from the draw (ReduceCombine
  // adds the colour's part).
  a.texelRun = {};
  a.texelRun.alphaFunc = s_->alphaTest ? s_->alphaFunc : 0u;
  a.texelRun.alphaRef = s_->alphaRef & 0xFF;
  a.texelRun.blend = a.blend;
  a.texelRun.keepAlpha = s_->target.hasAlpha;
  a.target = s_->target.bits;
  a.pitch = s_->target.pitch;
}

// The texel of pixel i of the walk through the sampler and its addressing modes.
std::uint32_t PixelPipeline::WalkTexel(const Sampler& sampler, const kernels::TexelWalk& walk, int i) const {
  const auto at = [i](float start, float step) {
    return static_cast<float>(static_cast<double>(start) + i * static_cast<double>(step));
  };
  return sampler.SamplePacked(at(walk.u, walk.du), at(walk.v, walk.dv), 0.0f);
}

// The vertex colour of a span in 16.16 fixed point and its step, and the combine it leaves:
// multiplications by white sources are dropped (the texture's and the constant's are known for
// the draw, the vertex colour's for the span).
struct PixelPipeline::SpanColor {
  std::int32_t d[4], dd[4];
  bool varies;
  std::uint32_t first;  // packed, at the span's first pixel
  kernels::Combine combine;
};

PixelPipeline::SpanColor PixelPipeline::ColorOf(const float* at, const float* step, float w, bool textured) const {
  SpanColor c;
  const int channels[4] = {kDiffuseR, kDiffuseG, kDiffuseB, kDiffuseA};
  for (int i = 0; i < 4; ++i) {
    c.d[i] = FixedColor(at[channels[i]] * w);
    c.dd[i] = FixedStep(step[channels[i]] * w);
  }
  c.varies = (c.dd[0] | c.dd[1] | c.dd[2] | c.dd[3]) != 0;
  c.first = (ColorByte(c.d[3]) << 24) | (ColorByte(c.d[0]) << 16) | (ColorByte(c.d[1]) << 8) | ColorByte(c.d[2]);
  const bool whiteRgb[3] = {!c.varies && (c.first & 0x00FFFFFFu) == 0x00FFFFFFu, !textured,
                            (simpleConstant_ & 0x00FFFFFFu) == 0x00FFFFFFu};
  const bool whiteAlpha[3] = {!c.varies && (c.first >> 24) == 0xFF, !textured, (simpleConstant_ >> 24) == 0xFF};
  c.combine = affine_.combine;
  c.combine.colorOp = kernels::SkipWhite(c.combine.colorOp, c.combine.colorArg, whiteRgb);
  c.combine.alphaOp = kernels::SkipWhite(c.combine.alphaOp, c.combine.alphaArg, whiteAlpha);
  return c;
}

bool PixelPipeline::UniformTexelsOf(const SpanColor& color, kernels::UniformTexels& run) const {
  run = affine_.texelRun;
  return kernels::ReduceCombine(color.combine, color.first, simpleConstant_, run);
}

bool PixelPipeline::RectTexels(const Plane* planes, float w, kernels::UniformTexels& run) const {
  // One colour over the rectangle: its planes are flat (a pixel always reads its diffuse
  // colour, see Init).
  float at[kAttributeCount] = {}, flat[kAttributeCount] = {};
  for (int c = kDiffuseR; c <= kDiffuseA; ++c) {
    if (planes[c].dx != 0.0f || planes[c].dy != 0.0f) return false;
    at[c] = planes[c].at;
  }
  return UniformTexelsOf(ColorOf(at, flat, w, true), run);
}

bool PixelPipeline::TapSource(kernels::TexelSource& source) const {
  const AffineSetup& a = affine_;
  if (!SimpleAffine() || stages_.CoordSet(0) < 0 || !a.vectorTexels || !simpleLinear_ || depthTest_ || s_->alphaTest)
    return false;
  if (a.blend != kernels::BlendKind::kOver || a.combine.towardFactor || s_->target.format != TargetFormat::k32 ||
      s_->target.work)
    return false;
  if (s_->samplers[0].addressU != kClamp || s_->samplers[0].addressV != kClamp) return false;
  if (a.source.format != kernels::TexelFormat::kArgb32 && a.source.format != kernels::TexelFormat::kXrgb32) return false;
  source = a.source;
  return true;
}

int PixelPipeline::TexelRect(int x0, int x1, int y0, int y1, float refX, float refY, const Plane* planes,
                             float w) const {
  const AffineSetup& a = affine_;
  const int set = stages_.CoordSet(0);
  if (set < 0 || !a.rowTexels || depthTest_) return 0;
  kernels::UniformTexels run;
  if (!RectTexels(planes, w, run)) return 0;
  const Plane& pu = planes[kTex0U + 2 * set];
  const Plane& pv = planes[kTex0V + 2 * set];
  const kernels::RectWalk walk{pu.at, pu.dx, pu.dy, pv.at, pv.dx, pv.dy, static_cast<float>(x0) - refX, refY, w};
  return a.kernels->blendTexelRows(a.rowSource, walk, simpleLinear_, run, x0, x1 - x0 + 1, y0, y1, a.target, a.pitch);
}

void PixelPipeline::SimpleSpan(int x0, int x1, int y, float z, float dz, const AffineSpan& span) const {
  auto* row = reinterpret_cast<std::uint32_t*>(s_->target.bits + static_cast<std::size_t>(y) * s_->target.pitch);
  auto* depthRow = depthTest_ ? reinterpret_cast<std::uint32_t*>(s_->depth.bits + static_cast<std::size_t>(y) * s_->depth.pitch)
                              : nullptr;
  // Depth-tested quads (particles in a 3D scene) are narrow and scattered: the next row's colours
  // and depths under this span are fetched from memory while it is drawn.
  if (depthRow && y + 1 < s_->target.height) {
    const std::size_t colorPitch = s_->target.pitch, depthPitch = s_->depth.pitch;
    for (int x = x0 & ~15; x <= x1; x += 16) {
      __builtin_prefetch(row + x + colorPitch / 4, 1);
      __builtin_prefetch(depthRow + x + depthPitch / 4, 1);
    }
  }
  const AffineSetup& a = affine_;
  const kernels::SpanKernels& k = *a.kernels;
  const int set = stages_.CoordSet(0);
  const Sampler* sampler = set >= 0 ? &stages_.StageSampler(0) : nullptr;
  const float w = span.w;
  const float* at = span.at;
  const float* step = span.step;
  const SpanColor color = ColorOf(at, step, w, sampler != nullptr);
  const std::int32_t* d = color.d;
  const std::int32_t* dd = color.dd;
  const bool colorVaries = color.varies;
  const std::uint32_t firstColor = color.first;
  const kernels::Combine& combine = color.combine;
  kernels::TexelWalk walk{0, 0, 0, 0};
  if (sampler) {
    const int u = kTex0U + 2 * set, v = kTex0V + 2 * set;
    walk = {at[u] * w, step[u] * w, at[v] * w, step[v] * w};
  }
  const bool alphaTest = s_->alphaTest;
  const std::uint32_t alphaRef = s_->alphaRef & 0xFF;
  // One colour over texels read one for one (text, windows drawn 1:1): every pass at once.
  kernels::UniformTexels run;
  const bool uniform = sampler && a.rowTexels && !colorVaries && !depthRow && UniformTexelsOf(color, run);
  if (uniform && k.blendTexelRow(a.rowSource, walk, simpleLinear_, run, x1 - x0 + 1, row + x0)) return;
  // One colour through the bilinear filter along a row (stretched or shifted pictures, soft
  // backdrops): every pass at once for each run the filter reads inside the level.
  const bool filtered = uniform && simpleLinear_ && walk.dv == 0.0f;
  // The same through a turned picture (the parts of a character model).
  const bool turned = uniform && simpleLinear_ && walk.dv != 0.0f && a.vectorTexels;

  std::uint32_t colors[kRun], texels[kRun];
  std::uint8_t missing[kRun];
  if (!sampler && !colorVaries && alphaTest) {  // one colour everywhere: its alpha test decides the span
    std::uint32_t out[kRun];
    k.combine(combine, nullptr, firstColor, nullptr, simpleConstant_, 1, out);
    if (!Compare(s_->alphaFunc, out[0] >> 24, alphaRef)) return;
  }
  kernels::AffineShade shade;
  shade.combine = combine;
  shade.constant = simpleConstant_;
  shade.alphaFunc = alphaTest ? s_->alphaFunc : 0u;
  shade.alphaRef = alphaRef;
  shade.z = z;
  shade.dz = dz;
  shade.depthFunc = s_->zFunc;
  shade.depthWrite = depthWrite_;
  shade.blend = a.blend;
  shade.keepAlpha = s_->target.hasAlpha;
  for (int from = x0; from <= x1; from += kRun) {
    const int n = std::min(kRun, x1 - from + 1);
    const int first = from - x0;
    if (filtered && k.blendFilteredRun(a.source, walk, first, n, run, row + from)) continue;
    if (turned && k.blendAffineRun(a.source, walk, first, n, run, row + from)) continue;
    if (sampler) {
      // A picture tiled under wrap addressing reads whole stretches of its rows.
      const bool tiled = a.vectorTexels && vectorMip_ && k.fetchWrappedRow(mip_, walk, first, n, texels);
      int absent = tiled             ? 0
                   : !a.vectorTexels ? n
                   : simpleLinear_   ? k.fetchLinear(a.source, walk, first, n, texels, missing)
                                     : k.fetchPoint(a.source, walk, first, n, texels, missing);
      // Texels past the edges (particles, stretched pictures) through the addressing modes.
      if (absent > 0 && a.vectorTexels && vectorMip_) absent = k.fetchMissing(mip_, walk, first, n, texels, missing);
      if (absent > 0)
        for (int i = 0; i < n; ++i)
          if (!a.vectorTexels || missing[i]) texels[i] = WalkTexel(*sampler, walk, first + i);
      if (!a.vectorTexels) std::fill(texels + n, texels + std::min(kRun, n + 7), 0u);  // the kernels' padding
    }
    if (colorVaries) {
      const std::int32_t here[4] = {FixedAt(d[0], dd[0], first), FixedAt(d[1], dd[1], first),
                                    FixedAt(d[2], dd[2], first), FixedAt(d[3], dd[3], first)};
      k.stepColor(here, dd, n, colors);
    }
    k.shadeSpan(shade, colorVaries ? colors : nullptr, firstColor, sampler ? texels : nullptr, first, n, row + from,
                depthRow ? depthRow + from : nullptr);
  }
}

}  // namespace platform::d3d9::raster
