// The colour and alpha operations of the texture stages, as documented for each operation.
#include "platform/d3d9/raster/texture_stages.h"

namespace platform::d3d9::raster {
namespace {

bool UsesTexture(DWORD arg) { return (arg & kArgSelectMask) == kArgTexture; }

bool StageSamples(const StageState& s) {
  const DWORD op = s.colorOp, aop = s.alphaOp;
  if (op == kBlendTextureAlpha || op == kBlendTextureAlphaPm || aop == kBlendTextureAlpha ||
      aop == kBlendTextureAlphaPm)
    return true;
  return UsesTexture(s.colorArg1) || UsesTexture(s.colorArg2) || UsesTexture(s.colorArg0) ||
         (aop != kDisable && (UsesTexture(s.alphaArg1) || UsesTexture(s.alphaArg2) || UsesTexture(s.alphaArg0)));
}

struct Registers {
  Vec4 diffuse, specular, current, temp, texture, factor, constant;
};

Vec4 Argument(DWORD arg, const Registers& r) {
  Vec4 v;
  switch (arg & kArgSelectMask) {
    case kArgDiffuse: v = r.diffuse; break;
    case kArgTexture: v = r.texture; break;
    case kArgFactor: v = r.factor; break;
    case kArgSpecular: v = r.specular; break;
    case kArgTemp: v = r.temp; break;
    case kArgConstant: v = r.constant; break;
    default: v = r.current; break;
  }
  if (arg & kArgAlphaReplicate) v = {v.a, v.a, v.a, v.a};
  if (arg & kArgComplement) v = {1 - v.r, 1 - v.g, 1 - v.b, 1 - v.a};
  return v;
}

// One channel of an operation; x, y, z are the channel of arguments 1, 2 and 0, xa the alpha
// of argument 1, and blend the alpha the blending operations use.
float Combine(DWORD op, float x, float y, float z, float xa, float blend) {
  switch (op) {
    case kSelectArg1: return x;
    case kSelectArg2: return y;
    case kModulate: return x * y;
    case kModulate2x: return 2 * x * y;
    case kModulate4x: return 4 * x * y;
    case kAdd: return x + y;
    case kAddSigned: return x + y - 0.5f;
    case kAddSigned2x: return 2 * (x + y - 0.5f);
    case kSubtract: return x - y;
    case kAddSmooth: return x + y - x * y;
    case kBlendDiffuseAlpha:
    case kBlendTextureAlpha:
    case kBlendFactorAlpha:
    case kBlendCurrentAlpha: return x * blend + y * (1 - blend);
    case kBlendTextureAlphaPm: return x + y * (1 - blend);
    case kPremodulate: return x;
    case kModulateAlphaAddColor: return x + xa * y;
    case kModulateColorAddAlpha: return x * y + xa;
    case kModulateInvAlphaAddColor: return (1 - xa) * y + x;
    case kModulateInvColorAddAlpha: return (1 - x) * y + xa;
    case kMultiplyAdd: return z + x * y;
    case kLerp: return z * x + (1 - z) * y;
    default: return x;
  }
}

float BlendAlpha(DWORD op, const Registers& r) {
  switch (op) {
    case kBlendDiffuseAlpha: return r.diffuse.a;
    case kBlendTextureAlpha:
    case kBlendTextureAlphaPm: return r.texture.a;
    case kBlendFactorAlpha: return r.factor.a;
    case kBlendCurrentAlpha: return r.current.a;
    default: return 0;
  }
}

Vec4 ColorOp(const StageState& s, const Registers& r) {
  const Vec4 x = Argument(s.colorArg1, r), y = Argument(s.colorArg2, r);
  const bool needsZ = s.colorOp == kMultiplyAdd || s.colorOp == kLerp;
  const Vec4 z = needsZ ? Argument(s.colorArg0, r) : Vec4{};
  if (s.colorOp == kDotProduct3) {
    const float d = Saturate(4 * ((x.r - 0.5f) * (y.r - 0.5f) + (x.g - 0.5f) * (y.g - 0.5f) + (x.b - 0.5f) * (y.b - 0.5f)));
    return {d, d, d, d};
  }
  const float blend = BlendAlpha(s.colorOp, r);
  return {Saturate(Combine(s.colorOp, x.r, y.r, z.r, x.a, blend)), Saturate(Combine(s.colorOp, x.g, y.g, z.g, x.a, blend)),
          Saturate(Combine(s.colorOp, x.b, y.b, z.b, x.a, blend)), 0};
}

float AlphaOp(const StageState& s, const Registers& r) {
  const Vec4 x = Argument(s.alphaArg1, r), y = Argument(s.alphaArg2, r);
  const bool needsZ = s.alphaOp == kMultiplyAdd || s.alphaOp == kLerp;
  const float z = needsZ ? Argument(s.alphaArg0, r).a : 0.0f;
  if (s.alphaOp == kDotProduct3) {
    const Vec4 cx = Argument(s.alphaArg1 & ~DWORD{kArgAlphaReplicate}, r);
    const Vec4 cy = Argument(s.alphaArg2 & ~DWORD{kArgAlphaReplicate}, r);
    return Saturate(4 * ((cx.r - 0.5f) * (cy.r - 0.5f) + (cx.g - 0.5f) * (cy.g - 0.5f) + (cx.b - 0.5f) * (cy.b - 0.5f)));
  }
  return Saturate(Combine(s.alphaOp, x.a, y.a, z, x.a, BlendAlpha(s.alphaOp, r)));
}

}  // namespace

void TextureStages::Init(const PipelineState& state) {
  state_ = &state;
  factor_ = ColorToVec4(state.textureFactor);
  active_ = 0;
  needsLod_ = false;
  for (int i = 0; i < kMaxStages; ++i) {
    const StageState& s = state.stages[i];
    if (s.colorOp == kDisable) break;
    active_ = i + 1;
    constants_[i] = ColorToVec4(s.constant);
    samples_[i] = StageSamples(s) && state.textures[i];
    samplers_[i].Init(samples_[i] ? state.textures[i] : nullptr, state.samplers[i]);
    const int set = static_cast<int>(s.texCoordIndex & 0xFFFF);
    coordSet_[i] = samples_[i] ? (set < kMaxTexCoords ? set : 0) : -1;
    needsLod_ = needsLod_ || (samples_[i] && samplers_[i].NeedsLod());
  }
}

Vec4 TextureStages::Run(const StageInputs& in) const {
  Registers r{in.diffuse, in.specular, in.diffuse, {0, 0, 0, 0}, {1, 1, 1, 1}, factor_, {}};
  for (int i = 0; i < active_; ++i) {
    const StageState& s = state_->stages[i];
    r.constant = constants_[i];
    if (samples_[i]) {
      const int set = coordSet_[i];
      r.texture = samplers_[i].Sample(in.u[set], in.v[set], in.lod[i]);
    } else {
      r.texture = {1, 1, 1, 1};
    }
    Vec4 out = ColorOp(s, r);
    out.a = s.alphaOp == kDisable ? r.current.a : AlphaOp(s, r);
    if (s.colorOp == kDotProduct3 && s.alphaOp == kDisable) out.a = out.r;
    if ((s.resultArg & kArgSelectMask) == kArgTemp)
      r.temp = out;
    else
      r.current = out;
  }
  return r.current;
}

}  // namespace platform::d3d9::raster
