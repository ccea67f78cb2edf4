// Everything that happens to one covered pixel: texture stages, specular add, alpha test,
// stencil and depth, fog, blending, colour write mask. Defined inline because the
// rasteriser's inner loops call it once per pixel.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/d3d9/raster/packed_texels.h"
#include "platform/d3d9/raster/span_kernels.h"
#include "platform/d3d9/raster/state.h"
#include "platform/d3d9/raster/texture_stages.h"
#include "platform/d3d9/raster/vertex.h"

namespace platform::d3d9::raster {


// The attributes of an affine span: pixel i of the span has attribute k = (at[k] + i *
// step[k]) * w, where at and step are the plane values times 1/w.
struct AffineSpan {
  const float* at;
  const float* step;
  float w;
};

// Per-pixel inputs: depth in 0..1, the depth fog is computed from, the interpolated
// attributes and each stage's level of detail.
struct PixelInput {
  float z;
  float fogDepth;
  float attr[kAttributeCount];
  float lod[kMaxStages];
};

// The depth the depth test compares: clamped to 0..1, not a number counting as the far plane.
inline float DefinedDepth(float z) { return z < 0.0f ? 0.0f : (z <= 1.0f ? z : 1.0f); }

class PixelPipeline {
 public:
  void Init(const PipelineState& state, bool pretransformed);
  const TextureStages& Stages() const { return stages_; }
  bool NeedsLod() const { return stages_.NeedsLod(); }
  bool UsesSpecular() const { return specular_; }
  bool UsesVertexFog() const { return fogMode_ == 1; }
  // The working copy of a 16-bit target being drawn (null for a 32-bit one).
  TargetWork* Work() const { return s_->target.work; }
  bool TableFogUsesW() const { return tableFogW_; }
  // The attributes a pixel reads; the others need not be interpolated.
  const int* ActiveAttributes() const { return active_; }
  int ActiveCount() const { return activeCount_; }
  void Pixel(int x, int y, const PixelInput& in) const;
  // True when the draw is plain 2D work (one stage selecting or modulating texture, diffuse
  // and constants, perhaps followed by a stage that moves the colour toward the texture
  // factor; no stencil or table fog; a 24-bit depth test at most; a blend the span kernels
  // have); such spans go through SimpleSpan (vector passes, simple_span.cpp) or
  // PerspectiveSpans.
  bool Simple() const { return simple_; }
  // Whether affine spans of the simple path may take SimpleSpan (no fog, no level of detail).
  bool SimpleAffine() const { return simple_ && fogMode_ == 0 && !simpleLod_; }
  // The perspective kernel's walk over a primitive's rows from its planes (depth, 1/w and the
  // attributes times 1/w): their steps along and down the rows, set once; each row sets the
  // walk's start values, from the planes of the attributes PerspectiveStarts lists (diffuse R, G,
  // B, A, fog, u, v), and its pixels [x0, x1] of row y with PerspectiveRowOf (which fetches the
  // next row ahead). Count such rows of the draw's primitives are drawn together, in order.
  static constexpr int kPerspectiveStarts = 7;
  const int* PerspectiveStarts() const { return perspectiveStarts_; }
  void PerspectiveWalkOf(const Plane& z, const Plane& oow, const Plane* attr, kernels::PerspectiveWalk& out) const;
  void PerspectiveRowOf(int x0, int x1, int y, kernels::PerspectiveRow& out) const;
  void PerspectiveSpans(const kernels::PerspectiveRow* rows, int count) const;
  // Pixels [x0, x1] of row y; z and dz are the depth at x0 and its change per pixel.
  void SimpleSpan(int x0, int x1, int y, float z, float dz, const AffineSpan& span) const;
  // Rows [y0, y1] of pixels [x0, x1] of an affine rectangle (attribute k at pixel (x, y) is
  // (at + dx * (x - refX) + dy * (y - refY)) * w of planes[k]) that reads its texels one for
  // one under one vertex colour without a depth test (text, windows drawn 1:1), each row in one
  // pass. Returns how many rows from y0 on it drew: the rest take SimpleSpan.
  int TexelRect(int x0, int x1, int y0, int y1, float refX, float refY, const Plane* planes, float w) const;
  // For stacked taps (tap_stack.h): the level a single-stage draw reads when the span kernels
  // blend it "over" from a 32-bit level through the bilinear filter under clamped addressing
  // into a 32-bit target, without depth or alpha test; false otherwise.
  bool TapSource(kernels::TexelSource& source) const;
  // The combine of a rectangle of one vertex colour over texels as factors per channel (see
  // kernels::UniformTexels); false when its colour varies or the combine cannot be reduced.
  bool RectTexels(const Plane* planes, float w, kernels::UniformTexels& run) const;
  // The coordinate set stage 0 reads (-1: none), the span kernels and the target.
  int TexCoordSet() const { return stages_.CoordSet(0); }
  const kernels::SpanKernels& Kernels() const { return *affine_.kernels; }
  const ColorTarget& Target() const { return s_->target; }

 private:
  bool DepthStencil(std::uint8_t* p, float z) const;
  std::uint32_t StencilOp(DWORD op, std::uint32_t value) const;
  float TableFog(float d) const;
  void Write(std::uint32_t* p, Vec4 c) const;
  void WriteOver(std::uint32_t* p, const Vec4& c) const;
  void WriteAdd(std::uint32_t* p, const Vec4& c) const;
  void WriteSubtract(std::uint32_t* p, const Vec4& c) const;
  void WritePacked(std::uint32_t* p, const Vec4& c) const;
  void InitSimple();
  void InitAffineSpans();
  void InitPerspectiveSpans();
  std::uint32_t WalkTexel(const Sampler& sampler, const kernels::TexelWalk& walk, int i) const;
  struct SpanColor;
  SpanColor ColorOf(const float* at, const float* step, float w, bool textured) const;
  bool UniformTexelsOf(const SpanColor& color, kernels::UniformTexels& run) const;

  const PipelineState* s_ = nullptr;
  TextureStages stages_;
  bool early_ = true, depthTest_ = false, depthWrite_ = false, stencil_ = false, specular_ = false;
  bool tableFogW_ = false;
  int fogMode_ = 0;  // 0 none, 1 per vertex, 2 per pixel
  int depthShift_ = 0;
  double depthScale_ = 0;
  std::uint32_t depthMask_ = 0, stencilMask_ = 0, wordMask_ = 0;
  Vec4 fogColor_{}, blendFactor_{};
  std::uint32_t writeMask_ = 0xFFFFFFFF;
  bool noColor_ = false, over_ = false, opaque_ = false;
  bool invSrcColor_ = false, oneOne_ = false;  // ZERO / INVSRCCOLOR, ONE / ONE
  bool srcColor_ = false, invDestColor_ = false;  // ZERO / SRCCOLOR, ZERO / INVDESTCOLOR
  bool subtract_ = false;  // SRCALPHA / ONE under REVSUBTRACT (alpha alike or ZERO / DESTALPHA)
  bool srcColorSeparate_ = false;  // ZERO / SRCCOLOR, its alpha by INVSRCALPHA / ONE (the multiply preset)
  bool premultiplied_ = false;  // ONE / INVSRCALPHA
  bool overAlphaOne_ = false;   // SRCALPHA / INVSRCALPHA, its alpha by ONE / INVSRCALPHA
  // The blends written on the colour rounded to bytes (WritePacked).
  bool PackedBlend() const {
    return invSrcColor_ || oneOne_ || srcColor_ || invDestColor_ || srcColorSeparate_ || premultiplied_ || overAlphaOne_;
  }
  int active_[kAttributeCount] = {};
  bool simple_ = false;
  int simpleArg_[4] = {};  // colour arg 1, 2, alpha arg 1, 2: 0 diffuse, 1 texture, 2 constant
  DWORD simpleColorOp_ = 0, simpleAlphaOp_ = 0;
  std::uint32_t simpleConstant_ = 0;  // the stage's constant or texture factor
  bool simpleLinear_ = false, additive_ = false, simpleLod_ = false;
  std::uint32_t fogPacked_ = 0;
  int activeCount_ = 0;
  // What SimpleSpan needs that stays the same over a draw (simple_span.cpp).
  struct AffineSetup {
    const kernels::SpanKernels* kernels = nullptr;
    kernels::TexelSource source{};
    bool vectorTexels = false;
    kernels::TexelSource rowSource{};  // for texels read one for one (blendTexelRow)
    bool rowTexels = false;
    kernels::Combine combine{};  // multiplications by a white texture or constant dropped
    kernels::BlendKind blend = kernels::BlendKind::kOpaque;
    kernels::UniformTexels texelRun{};  // its alpha test and blend (TexelRect, blendTexelRow)
    std::uint8_t* target = nullptr;
    std::ptrdiff_t pitch = 0;
  } affine_;
  // What PerspectiveSpans needs besides (perspective_span.cpp): the stage's texture as the
  // vector fetch reads it, when it can, and the kernel's settings for the draw.
  kernels::MipSource mip_{};
  bool vectorMip_ = false;
  int perspectiveStarts_[kPerspectiveStarts] = {};
  kernels::PerspectiveRun perspective_{};  // its combine without multiplications by white sources
};

// The format the span kernels read a texture's texels in; false when they do not read them.
bool KernelTexelFormat(const TextureView& tex, kernels::TexelFormat& format);

inline bool Compare(DWORD func, std::uint32_t a, std::uint32_t b) {
  switch (func) {
    case kNever: return false;
    case kLess: return a < b;
    case kEqual: return a == b;
    case kLessEqual: return a <= b;
    case kGreater: return a > b;
    case kNotEqual: return a != b;
    case kGreaterEqual: return a >= b;
    default: return true;
  }
}

inline std::uint32_t PixelPipeline::StencilOp(DWORD op, std::uint32_t v) const {
  switch (op) {
    case kZeroOp: return 0;
    case kReplace: return s_->stencilRef & stencilMask_;
    case kIncrSat: return v < stencilMask_ ? v + 1 : v;
    case kDecrSat: return v > 0 ? v - 1 : 0;
    case kInvert: return ~v & stencilMask_;
    case kIncr: return (v + 1) & stencilMask_;
    case kDecr: return (v - 1) & stencilMask_;
    default: return v;
  }
}

// Stencil then depth; updates the buffer and says whether the pixel survives.
inline bool PixelPipeline::DepthStencil(std::uint8_t* p, float z) const {
  if (!p) return true;
  std::uint32_t word = 0;
  if (wordMask_ == 0xFFFF) {
    std::uint16_t w16;
    std::memcpy(&w16, p, 2);
    word = w16;
  } else {
    std::memcpy(&word, p, 4);
  }
  const std::uint32_t old = word;
  std::uint32_t sv = word & stencilMask_;
  const bool stencilPassed =
      !stencil_ || Compare(s_->stencilFunc, s_->stencilRef & s_->stencilMask & stencilMask_, sv & s_->stencilMask);
  bool pass = stencilPassed;
  if (pass && depthTest_) {
    const float zc = DefinedDepth(z);
    const std::uint32_t zq = static_cast<std::uint32_t>(zc * depthScale_ + 0.5);
    pass = Compare(s_->zFunc, zq, (word >> depthShift_) & depthMask_);
    if (pass && depthWrite_) word = (word & ~(depthMask_ << depthShift_)) | (zq << depthShift_);
  }
  if (stencil_) {
    sv = StencilOp(!stencilPassed ? s_->stencilFail : (pass ? s_->stencilPass : s_->stencilZFail), sv);
    const std::uint32_t wm = s_->stencilWriteMask & stencilMask_;
    word = (word & ~wm) | (sv & wm);
  }
  if (word != old) {
    if (wordMask_ == 0xFFFF) {
      const std::uint16_t w16 = static_cast<std::uint16_t>(word);
      std::memcpy(p, &w16, 2);
    } else {
      std::memcpy(p, &word, 4);
    }
  }
  return pass;
}

inline float PixelPipeline::TableFog(float d) const {
  if (!tableFogW_) d = DefinedDepth(d);  // the depth the depth test compares, not an infinite one
  float f = 1.0f;
  switch (s_->fogTableMode) {
    case kFogLinear: {
      const float span = s_->fogEnd - s_->fogStart;
      f = span != 0.0f ? (s_->fogEnd - d) / span : (d < s_->fogEnd ? 1.0f : 0.0f);
      break;
    }
    case kFogExp: f = std::exp(-s_->fogDensity * d); break;
    case kFogExp2: f = std::exp(-(s_->fogDensity * d) * (s_->fogDensity * d)); break;
    default: break;
  }
  return Saturate(f);
}

inline void PixelPipeline::Pixel(int x, int y, const PixelInput& in) const {
  std::uint8_t* dp = nullptr;
  if (s_->depth.bits && (depthTest_ || depthWrite_ || stencil_))
    dp = s_->depth.bits + static_cast<std::size_t>(y) * s_->depth.pitch + static_cast<std::size_t>(x) * s_->depth.bytesPerPixel;
  if (early_ && !DepthStencil(dp, in.z)) return;
  Vec4 c = stages_.Run(StageInputs{in.attr, in.lod});
  if (specular_) {
    c.r = Saturate(c.r + in.attr[kSpecularR]);
    c.g = Saturate(c.g + in.attr[kSpecularG]);
    c.b = Saturate(c.b + in.attr[kSpecularB]);
  }
  if (s_->alphaTest) {
    const std::uint32_t a = static_cast<std::uint32_t>(Saturate(c.a) * 255.0f + 0.5f);
    if (!Compare(s_->alphaFunc, a, s_->alphaRef & 0xFF)) return;
  }
  if (!early_ && !DepthStencil(dp, in.z)) return;
  if (noColor_) return;
  if (fogMode_) {
    const float f = fogMode_ == 1 ? Saturate(in.attr[kFogFactor]) : TableFog(in.fogDepth);
    c.r = fogColor_.r + (c.r - fogColor_.r) * f;
    c.g = fogColor_.g + (c.g - fogColor_.g) * f;
    c.b = fogColor_.b + (c.b - fogColor_.b) * f;
  }
  auto* row = reinterpret_cast<std::uint32_t*>(s_->target.bits + static_cast<std::size_t>(y) * s_->target.pitch);
  if (over_) {
    WriteOver(row + x, c);
  } else if (additive_) {
    WriteAdd(row + x, c);
  } else if (subtract_) {
    WriteSubtract(row + x, c);
  } else if (PackedBlend()) {
    WritePacked(row + x, c);
  } else if (opaque_) {
    std::uint32_t v = Vec4ToColor(c) | (s_->target.hasAlpha ? 0u : 0xFF000000u);
    row[x] = (v & writeMask_) | (row[x] & ~writeMask_);
  } else {
    Write(row + x, c);
  }
}

}  // namespace platform::d3d9::raster
