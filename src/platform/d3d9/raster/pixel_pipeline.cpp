// Set-up of the per-pixel state, and blending into the target with every documented blend
// factor and operation (with a separate alpha blend when asked for).
#include "platform/d3d9/raster/pixel_pipeline.h"

#include <algorithm>
#include <cmath>

#include "platform/d3d9/raster/packed_texels.h"

namespace platform::d3d9::raster {

using packed::Channel;
namespace {

Vec4 Factor(DWORD f, const Vec4& src, const Vec4& dst, const Vec4& bf) {
  switch (f) {
    case kZero: return {0, 0, 0, 0};
    case kOne: return {1, 1, 1, 1};
    case kSrcColor:
    case kSrcColor2: return src;
    case kInvSrcColor:
    case kInvSrcColor2: return {1 - src.r, 1 - src.g, 1 - src.b, 1 - src.a};
    case kSrcAlpha:
    case kBothSrcAlpha: return {src.a, src.a, src.a, src.a};
    case kInvSrcAlpha:
    case kBothInvSrcAlpha: return {1 - src.a, 1 - src.a, 1 - src.a, 1 - src.a};
    case kDestAlpha: return {dst.a, dst.a, dst.a, dst.a};
    case kInvDestAlpha: return {1 - dst.a, 1 - dst.a, 1 - dst.a, 1 - dst.a};
    case kDestColor: return dst;
    case kInvDestColor: return {1 - dst.r, 1 - dst.g, 1 - dst.b, 1 - dst.a};
    case kSrcAlphaSat: {
      const float k = std::min(src.a, 1 - dst.a);
      return {k, k, k, 1};
    }
    case kBlendFactor: return bf;
    case kInvBlendFactor: return {1 - bf.r, 1 - bf.g, 1 - bf.b, 1 - bf.a};
    default: return {1, 1, 1, 1};
  }
}

float Apply(DWORD op, float s, float fs, float d, float fd) {
  switch (op) {
    case kOpSubtract: return s * fs - d * fd;
    case kOpRevSubtract: return d * fd - s * fs;
    case kOpMin: return std::min(s, d);
    case kOpMax: return std::max(s, d);
    default: return s * fs + d * fd;
  }
}

// The destination factor a "both" source factor forces.
DWORD DestFor(DWORD src, DWORD dst) {
  if (src == kBothSrcAlpha) return kInvSrcAlpha;
  if (src == kBothInvSrcAlpha) return kSrcAlpha;
  return dst;
}

}  // namespace

void PixelPipeline::Init(const PipelineState& state, bool pretransformed) {
  s_ = &state;
  stages_.Init(state);
  const DepthTarget& d = state.depth;
  const bool hasDepth = d.bits != nullptr;
  // A test that always passes and writes nothing is no test: such draws take the depth-free
  // routes (a full-screen backdrop drawn over and over with depth on, for one).
  depthTest_ = hasDepth && state.zEnable && !(state.zFunc == kAlways && !state.zWrite);
  depthWrite_ = depthTest_ && state.zWrite;
  stencil_ = hasDepth && state.stencil && d.stencilBits > 0;
  early_ = !state.alphaTest;
  specular_ = state.specularEnable;
  const int wordBits = d.bytesPerPixel * 8;
  wordMask_ = wordBits >= 32 ? 0xFFFFFFFFu : (1u << wordBits) - 1;
  depthShift_ = wordBits - d.depthBits;
  depthMask_ = d.depthBits >= 32 ? 0xFFFFFFFFu : (1u << d.depthBits) - 1;
  depthScale_ = static_cast<double>(depthMask_);
  stencilMask_ = d.stencilBits > 0 ? (1u << d.stencilBits) - 1 : 0;
  fogMode_ = 0;
  if (state.fog) fogMode_ = state.fogTableMode != kFogNone ? 2 : 1;
  // Table fog reads eye depth (w) under a perspective projection, else the depth value.
  tableFogW_ = !pretransformed && state.projection._34 != 0.0f;
  fogColor_ = ColorToVec4(state.fogColor);
  blendFactor_ = ColorToVec4(state.blendFactor);
  writeMask_ = 0;
  if (state.colorWriteMask & kWriteRed) writeMask_ |= 0x00FF0000u;
  if (state.colorWriteMask & kWriteGreen) writeMask_ |= 0x0000FF00u;
  if (state.colorWriteMask & kWriteBlue) writeMask_ |= 0x000000FFu;
  if (state.colorWriteMask & kWriteAlpha) writeMask_ |= 0xFF000000u;
  if (!state.target.hasAlpha) writeMask_ &= 0x00FFFFFFu;
  noColor_ = writeMask_ == 0 || !state.target.bits;
  over_ = state.blend && state.srcBlend == kSrcAlpha && state.destBlend == kInvSrcAlpha && state.blendOp == kOpAdd &&
          !state.separateAlpha;
  opaque_ = !state.blend;
  additive_ = state.blend && state.srcBlend == kSrcAlpha && state.destBlend == kOne && state.blendOp == kOpAdd &&
              !state.separateAlpha;
  const bool added = state.blend && state.blendOp == kOpAdd && !state.separateAlpha;
  invSrcColor_ = added && state.srcBlend == kZero && state.destBlend == kInvSrcColor;
  oneOne_ = added && state.srcBlend == kOne && state.destBlend == kOne;
  srcColor_ = added && state.srcBlend == kZero && state.destBlend == kSrcColor;
  invDestColor_ = added && state.srcBlend == kZero && state.destBlend == kInvDestColor;
  // The multiply preset: ZERO / SRCCOLOR, its alpha separately by INVSRCALPHA / ONE.
  srcColorSeparate_ = state.blend && state.separateAlpha && state.blendOp == kOpAdd && state.srcBlend == kZero &&
                      state.destBlend == kSrcColor && state.blendOpAlpha == kOpAdd &&
                      state.srcBlendAlpha == kInvSrcAlpha && state.destBlendAlpha == kOne;
  // A premultiplied picture over (its alpha alike), and "source over" gathering coverage into a
  // transparent picture (its alpha by ONE / INVSRCALPHA).
  const bool alphaOneInv = state.blendOpAlpha == kOpAdd && state.srcBlendAlpha == kOne && state.destBlendAlpha == kInvSrcAlpha;
  premultiplied_ = state.blend && state.blendOp == kOpAdd && state.srcBlend == kOne && state.destBlend == kInvSrcAlpha &&
                   (!state.separateAlpha || alphaOneInv);
  overAlphaOne_ = state.blend && state.separateAlpha && state.blendOp == kOpAdd && state.srcBlend == kSrcAlpha &&
                  state.destBlend == kInvSrcAlpha && alphaOneInv;
  // The subtractive preset: SRCALPHA / ONE under REVSUBTRACT, its alpha alike or (separately)
  // ZERO / DESTALPHA under REVSUBTRACT.
  const bool subtractAlpha = !state.separateAlpha || (state.blendOpAlpha == kOpRevSubtract &&
                                                      state.srcBlendAlpha == kZero && state.destBlendAlpha == kDestAlpha);
  subtract_ = state.blend && state.blendOp == kOpRevSubtract && state.srcBlend == kSrcAlpha &&
              state.destBlend == kOne && subtractAlpha;
  bool used[kAttributeCount] = {true, true, true, true};
  used[kSpecularR] = used[kSpecularG] = used[kSpecularB] = specular_ || stages_.ReadsSpecular();
  used[kFogFactor] = fogMode_ == 1;
  for (int i = 0; i < stages_.ActiveStages(); ++i) {
    const int set = stages_.CoordSet(i);
    if (set >= 0) used[kTex0U + 2 * set] = used[kTex0V + 2 * set] = true;
    if (set >= 0 && stages_.Projected(set)) used[kTex0Q + set] = true;
  }
  activeCount_ = 0;
  for (int i = 0; i < kAttributeCount; ++i)
    if (used[i]) active_[activeCount_++] = i;
  InitSimple();
}

namespace {

// Where a plain stage argument comes from in the simple path: 0 diffuse, 1 texture,
// 2 constant; -1 when the argument is not that simple.
int SimpleSource(DWORD arg, DWORD& constantKind) {
  switch (arg) {
    case kArgDiffuse:
    case kArgCurrent: return 0;
    case kArgTexture: return 1;
    case kArgFactor:
    case kArgConstant:
      if (constantKind != 0 && constantKind != arg) return -1;
      constantKind = arg;
      return 2;
    default: return -1;
  }
}

bool SimpleOp(DWORD op) { return op == kSelectArg1 || op == kSelectArg2 || op == kModulate; }

}  // namespace

void PixelPipeline::InitSimple() {
  const PipelineState& s = *s_;
  simple_ = false;
  // A second stage may only move the colour toward the texture factor (folded into the combine).
  const bool towardFactor = stages_.ActiveStages() == 2 && stages_.TowardFactor(1);
  if (stencil_ || fogMode_ == 2 || specular_ || noColor_ || (stages_.ActiveStages() != 1 && !towardFactor)) return;
  if (stages_.CoordSet(0) >= 0 && stages_.Projected(stages_.CoordSet(0))) return;  // divides per pixel
  if (depthTest_ && (s.depth.bytesPerPixel != 4 || s.depth.depthBits != 24)) return;
  if (!over_ && !opaque_ && !additive_ && !subtract_ && !PackedBlend()) return;
  if ((writeMask_ | 0xFF000000u) != 0xFFFFFFFFu) return;
  if (s.target.hasAlpha && writeMask_ != 0xFFFFFFFFu) return;
  const StageState& st = s.stages[0];
  if (!SimpleOp(st.colorOp) || !SimpleOp(st.alphaOp) || (st.resultArg & kArgSelectMask) == kArgTemp) return;
  DWORD constantKind = 0;
  const DWORD args[4] = {st.colorArg1, st.colorArg2, st.alphaArg1, st.alphaArg2};
  for (int i = 0; i < 4; ++i)
    if ((simpleArg_[i] = SimpleSource(args[i], constantKind)) < 0) return;
  const Sampler& sampler = stages_.StageSampler(0);
  simpleLod_ = stages_.CoordSet(0) >= 0 && sampler.NeedsLod();
  simpleColorOp_ = st.colorOp;
  simpleAlphaOp_ = st.alphaOp;
  if (stages_.PassesColor(0)) simpleColorOp_ = kSelectArg1, simpleArg_[0] = 0;  // diffuse
  if (stages_.PassesAlpha(0)) simpleAlphaOp_ = kSelectArg1, simpleArg_[2] = 0;
  simpleConstant_ = constantKind == kArgConstant ? st.constant : s.textureFactor;
  simpleLinear_ = s.samplers[0].magFilter == kFilterLinear || s.samplers[0].magFilter == kFilterAnisotropic;
  fogPacked_ = s.fogColor & 0x00FFFFFFu;
  simple_ = true;
  InitAffineSpans();
  InitPerspectiveSpans();
}

void PixelPipeline::Write(std::uint32_t* p, Vec4 c) const {
  const PipelineState& s = *s_;
  c.r = Saturate(c.r);
  c.g = Saturate(c.g);
  c.b = Saturate(c.b);
  c.a = Saturate(c.a);
  const std::uint32_t old = *p;
  if (s.blend) {
    Vec4 dst = ColorToVec4(old);
    if (!s.target.hasAlpha) dst.a = 1.0f;
    const DWORD srcBlend = s.srcBlend, destBlend = DestFor(s.srcBlend, s.destBlend);
    const Vec4 fs = Factor(srcBlend, c, dst, blendFactor_), fd = Factor(destBlend, c, dst, blendFactor_);
    Vec4 out{Apply(s.blendOp, c.r, fs.r, dst.r, fd.r), Apply(s.blendOp, c.g, fs.g, dst.g, fd.g),
             Apply(s.blendOp, c.b, fs.b, dst.b, fd.b), 0};
    if (s.separateAlpha) {
      const DWORD sa = s.srcBlendAlpha, da = DestFor(s.srcBlendAlpha, s.destBlendAlpha);
      const float fsa = Factor(sa, c, dst, blendFactor_).a, fda = Factor(da, c, dst, blendFactor_).a;
      out.a = Apply(s.blendOpAlpha, c.a, fsa, dst.a, fda);
    } else {
      out.a = Apply(s.blendOp, c.a, fs.a, dst.a, fd.a);
    }
    c = out;
  }
  std::uint32_t v = Vec4ToColor(c);
  if (!s.target.hasAlpha) v |= 0xFF000000u;
  *p = (v & writeMask_) | (old & ~writeMask_);
}

// The usual "source over" and additive blends in 8-bit integer steps, on the colour rounded to
// bytes first as the integer span paths have it: (d * (255 - a) + s * a) / 255 and
// d + s * a / 255, rounded.
void PixelPipeline::WriteOver(std::uint32_t* p, const Vec4& c) const {
  const std::uint32_t old = *p;
  const std::uint32_t packed = Vec4ToColor(c);
  const std::uint32_t v = packed::BlendOver(old, packed & 0x00FFFFFFu, packed >> 24, s_->target.hasAlpha);
  *p = (v & writeMask_) | (old & ~writeMask_);
}

// ZERO / INVSRCCOLOR, ONE / ONE, ZERO / SRCCOLOR (its alpha alike or by INVSRCALPHA / ONE),
// ZERO / INVDESTCOLOR, ONE / INVSRCALPHA and "source over" with its alpha by ONE / INVSRCALPHA on
// the colour rounded to bytes first, as the span paths have them.
void PixelPipeline::WritePacked(std::uint32_t* p, const Vec4& c) const {
  const std::uint32_t old = *p;
  const std::uint32_t packed = Vec4ToColor(c);
  const bool keep = s_->target.hasAlpha;
  const std::uint32_t v = invSrcColor_        ? packed::BlendInvSrcColor(old, packed, keep)
                          : oneOne_           ? packed::BlendOneOne(old, packed, keep)
                          : srcColor_         ? packed::BlendSrcColor(old, packed, keep)
                          : srcColorSeparate_ ? packed::BlendSrcColorSeparate(old, packed, keep)
                          : premultiplied_    ? packed::BlendPremultiplied(old, packed, keep)
                          : overAlphaOne_     ? packed::BlendOverAlphaOne(old, packed & 0x00FFFFFFu, packed >> 24, keep)
                                              : packed::BlendInvDestColor(old, keep);
  *p = (v & writeMask_) | (old & ~writeMask_);
}

void PixelPipeline::WriteSubtract(std::uint32_t* p, const Vec4& c) const {
  const std::uint32_t old = *p;
  const std::uint32_t packed = Vec4ToColor(c);
  const std::uint32_t v =
      packed::BlendSubtract(old, packed & 0x00FFFFFFu, packed >> 24, s_->separateAlpha, s_->target.hasAlpha);
  *p = (v & writeMask_) | (old & ~writeMask_);
}

void PixelPipeline::WriteAdd(std::uint32_t* p, const Vec4& c) const {
  const std::uint32_t old = *p;
  const std::uint32_t packed = Vec4ToColor(c);
  const std::uint32_t v = packed::BlendAdd(old, packed & 0x00FFFFFFu, packed >> 24, s_->target.hasAlpha);
  *p = (v & writeMask_) | (old & ~writeMask_);
}

}  // namespace platform::d3d9::raster
