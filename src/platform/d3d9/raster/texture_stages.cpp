// The colour and alpha operations of the texture stages, as documented for each operation.
#include "platform/d3d9/raster/texture_stages.h"

#include "platform/d3d9/raster/packed_texels.h"

namespace platform::d3d9::raster {
namespace {

// Modifier bits are masked off first, so a complemented or alpha-replicated texture argument still
// counts.
bool UsesTexture(DWORD arg) { return (arg & kArgSelectMask) == kArgTexture; }

// Deliberately wider than ReadsTexture: colour arguments count even when the operation ignores
// them, so kSelectArg2 with colorArg1 on the texture still samples. Alpha arguments count only
// while the alpha operation is on.
bool StageSamples(const StageState& s) {
  const DWORD op = s.colorOp, aop = s.alphaOp;
  if (op == kBlendTextureAlpha || op == kBlendTextureAlphaPm || aop == kBlendTextureAlpha ||
      aop == kBlendTextureAlphaPm)
    return true;
  return UsesTexture(s.colorArg1) || UsesTexture(s.colorArg2) || UsesTexture(s.colorArg0) ||
         (aop != kDisable && (UsesTexture(s.alphaArg1) || UsesTexture(s.alphaArg2) || UsesTexture(s.alphaArg0)));
}

// Whether an operation reads a texture: through an argument it uses, or its texture alpha.
bool ReadsTexture(DWORD op, DWORD arg1, DWORD arg2, DWORD arg0) {
  // Only arguments the operation uses count here, because Init turns a true answer with no texture
  // bound into passing the current value on. A texture named in an unused argument must not
  // trigger that.
  switch (op) {
    case kDisable: return false;
    case kSelectArg1: return UsesTexture(arg1);
    case kSelectArg2: return UsesTexture(arg2);
    case kBlendTextureAlpha:
    case kBlendTextureAlphaPm: return true;
    case kMultiplyAdd:
    case kLerp: return UsesTexture(arg0) || UsesTexture(arg1) || UsesTexture(arg2);
    default: return UsesTexture(arg1) || UsesTexture(arg2);
  }
}

// The registers an argument may name, indexed by its selector.
enum Register { kRegDiffuse, kRegCurrent, kRegTexture, kRegFactor, kRegSpecular, kRegTemp, kRegConstant, kRegCount };

// A selector past the last register reads the current value. With both modifiers on, an alpha of
// 0.25 gives 0.75 in all four channels.
Vec4 Argument(DWORD arg, const Vec4* regs) {
  const DWORD select = arg & kArgSelectMask;
  Vec4 v = regs[select < kRegCount ? select : DWORD{kRegCurrent}];
  if (arg & kArgAlphaReplicate) v = {v.a, v.a, v.a, v.a};
  if (arg & kArgComplement) v = {1 - v.r, 1 - v.g, 1 - v.b, 1 - v.a};
  return v;
}

// One channel of an operation: a, b, z are the channel of arguments 1, 2 and 0, xa the alpha
// of argument 1 and blend the alpha the blending operations use.
template <DWORD Op>
inline float Channel(float a, float b, float z, float xa, float blend) {
  // Op is a template constant, so each instance is a single formula. Results may leave 0 to 1 here
  // (0.75 + 0.5 under kAdd gives 1.25); ColorOf and AlphaOf pass them through Saturate.
  switch (Op) {
    case kSelectArg1: return a;
    case kSelectArg2: return b;
    case kModulate: return a * b;
    case kModulate2x: return 2 * a * b;
    case kModulate4x: return 4 * a * b;
    case kAdd: return a + b;
    case kAddSigned: return a + b - 0.5f;
    case kAddSigned2x: return 2 * (a + b - 0.5f);
    case kSubtract: return a - b;
    case kAddSmooth: return a + b - a * b;
    case kBlendDiffuseAlpha:
    case kBlendTextureAlpha:
    case kBlendFactorAlpha:
    case kBlendCurrentAlpha: return a * blend + b * (1 - blend);
    // Argument 1 is taken as already multiplied by its alpha, so only argument 2 is weighted.
    case kBlendTextureAlphaPm: return a + b * (1 - blend);
    case kModulateAlphaAddColor: return a + xa * b;
    case kModulateColorAddAlpha: return a * b + xa;
    case kModulateInvAlphaAddColor: return (1 - xa) * b + a;
    case kModulateInvColorAddAlpha: return (1 - a) * b + xa;
    case kMultiplyAdd: return z + a * b;
    case kLerp: return z * a + (1 - z) * b;
    default: return a;  // premodulate and the bump operations pass argument 1
  }
}

using ColorFn = void (*)(const Vec4& x, const Vec4& y, const Vec4& z, float blend, Vec4& out);
using AlphaFn = float (*)(const Vec4& x, const Vec4& y, const Vec4& z, float blend);

// Leaves out.a unset; Run must fill it before storing the result.
template <DWORD Op>
void ColorOf(const Vec4& x, const Vec4& y, const Vec4& z, float blend, Vec4& out) {
  out.r = Saturate(Channel<Op>(x.r, y.r, z.r, x.a, blend));
  out.g = Saturate(Channel<Op>(x.g, y.g, z.g, x.a, blend));
  out.b = Saturate(Channel<Op>(x.b, y.b, z.b, x.a, blend));
}

template <DWORD Op>
float AlphaOf(const Vec4& x, const Vec4& y, const Vec4& z, float blend) {
  return Saturate(Channel<Op>(x.a, y.a, z.a, x.a, blend));
}

// An entry's index is its place in the parameter list, so the list must follow the numeric order
// of the operations without gaps.
template <DWORD... Ops>
struct OpTable {
  ColorFn color[sizeof...(Ops)] = {&ColorOf<Ops>...};
  AlphaFn alpha[sizeof...(Ops)] = {&AlphaOf<Ops>...};
};

// Indexed by operation number; 0 and the dot product are handled by the caller.
const OpTable<0, kDisable, kSelectArg1, kSelectArg2, kModulate, kModulate2x, kModulate4x, kAdd, kAddSigned, kAddSigned2x,
              kSubtract, kAddSmooth, kBlendDiffuseAlpha, kBlendTextureAlpha, kBlendFactorAlpha, kBlendTextureAlphaPm,
              kBlendCurrentAlpha, kPremodulate, kModulateAlphaAddColor, kModulateColorAddAlpha,
              kModulateInvAlphaAddColor, kModulateInvColorAddAlpha, kBumpEnvMap, kBumpEnvMapLuminance,
              kDotProduct3, kMultiplyAdd, kLerp>
    kOps;
// Compile checks operation numbers against this bound before they index the table, so it must
// match the table's length.
constexpr DWORD kOpCount = kLerp + 1;

float Dot3(const Vec4& x, const Vec4& y) {
  return Saturate(4 * ((x.r - 0.5f) * (y.r - 0.5f) + (x.g - 0.5f) * (y.g - 0.5f) + (x.b - 0.5f) * (y.b - 0.5f)));
}


// The register whose alpha weights a blending operation; for -1 Run passes a weight of 0, which
// the other formulas ignore.
int BlendRegister(DWORD op) {
  switch (op) {
    case kBlendDiffuseAlpha: return kRegDiffuse;
    case kBlendTextureAlpha:
    case kBlendTextureAlphaPm: return kRegTexture;
    case kBlendFactorAlpha: return kRegFactor;
    case kBlendCurrentAlpha: return kRegCurrent;
    default: return -1;
  }
}

}  // namespace

void TextureStages::Compile(const StageState& s, Compiled& k) {
  // Run relies on this order: entries 0 to 2 are the colour arguments 1, 2 and 0, entries 3 to 5
  // the alpha ones.
  const DWORD args[6] = {s.colorArg1, s.colorArg2, s.colorArg0, s.alphaArg1, s.alphaArg2, s.alphaArg0};
  for (int i = 0; i < 6; ++i) {
    const DWORD select = args[i] & kArgSelectMask;
    // A plain argument lets Run refer to the register itself instead of building a modified copy.
    k.plain[i] = (args[i] & (kArgComplement | kArgAlphaReplicate)) == 0;
    k.reg[i] = select < kRegCount ? static_cast<int>(select) : kRegCurrent;
  }
  k.colorOp = s.colorOp < kOpCount ? s.colorOp : kSelectArg1;
  k.alphaOp = s.alphaOp < kOpCount ? s.alphaOp : kSelectArg1;
  k.colorBlend = BlendRegister(s.colorOp);
  k.alphaBlend = BlendRegister(s.alphaOp);
  k.result = (s.resultArg & kArgSelectMask) == kArgTemp ? kRegTemp : kRegCurrent;
  k.readsSpecular = false;
  for (const DWORD arg : args) k.readsSpecular = k.readsSpecular || (arg & kArgSelectMask) == kArgSpecular;
  const bool keepsAlpha = s.alphaOp == kDisable || (s.alphaOp == kSelectArg1 && s.alphaArg1 == kArgCurrent) ||
                          (s.alphaOp == kSelectArg2 && s.alphaArg2 == kArgCurrent);
  // Such a stage mixes the current colour with the texture factor by current alpha and leaves
  // alpha alone. It reads no texture, so Run can skip sampling and the pass flags for it.
  k.towardFactor = s.colorOp == kBlendCurrentAlpha && s.colorArg1 == kArgCurrent && s.colorArg2 == kArgFactor &&
                   keepsAlpha && k.result == kRegCurrent;
}

// The search ends at the first disabled stage, as Init does, so a transform set on a later stage
// has no effect.
int TransformingStage(const PipelineState& state, int set) {
  for (int i = 0; i < kMaxStages && state.stages[i].colorOp != kDisable; ++i) {
    const StageState& s = state.stages[i];
    if (static_cast<int>(s.texCoordIndex & 0xFFFF) == set && (s.transformFlags & kTransformCountMask) != 0) return i;
  }
  return -1;
}

void TextureStages::Init(const PipelineState& state) {
  // Only the pointer is kept, and Run reads the stages through it, so the state must outlive this
  // object's use.
  state_ = &state;
  factor_ = ColorToVec4(state.textureFactor);
  active_ = 0;
  needsLod_ = false;
  readsSpecular_ = false;
  for (int i = 0; i < kMaxStages; ++i) {
    const StageState& s = state.stages[i];
    // Entries from here on keep whatever they held; active_ keeps Run away from them.
    if (s.colorOp == kDisable) break;
    active_ = i + 1;
    constants_[i] = ColorToVec4(s.constant);
    samples_[i] = StageSamples(s) && state.textures[i];
    // A stage that reads a texture it does not have passes the current value on, so that
    // untextured draws with the default stage states show their vertex colour and alpha.
    passColor_[i] = !state.textures[i] && ReadsTexture(s.colorOp, s.colorArg1, s.colorArg2, s.colorArg0);
    passAlpha_[i] = !state.textures[i] && ReadsTexture(s.alphaOp, s.alphaArg1, s.alphaArg2, s.alphaArg0);
    samplers_[i].Init(samples_[i] ? state.textures[i] : nullptr, state.samplers[i]);
    const int set = static_cast<int>(s.texCoordIndex & 0xFFFF);
    // A set number out of range falls back to set 0. The -1 is never used as an index, since Run
    // checks samples_ first.
    coordSet_[i] = samples_[i] ? (set < kMaxTexCoords ? set : 0) : -1;
    needsLod_ = needsLod_ || (samples_[i] && samplers_[i].NeedsLod());
    Compile(s, compiled_[i]);
    readsSpecular_ = readsSpecular_ || compiled_[i].readsSpecular;
  }
  for (int set = 0; set < kMaxTexCoords; ++set) {
    const int stage = TransformingStage(state, set);
    // Projection belongs to the coordinate set, so all stages reading it share the divide. It
    // needs a transform count of at least 2.
    projected_[set] = stage >= 0 && (state.stages[stage].transformFlags & kTransformProjected) &&
                      (state.stages[stage].transformFlags & kTransformCountMask) >= 2;
  }
}

Vec4 TextureStages::Run(const StageInputs& in) const {
  const float* a = in.attr;
  const Vec4 diffuse{a[kDiffuseR], a[kDiffuseG], a[kDiffuseB], a[kDiffuseA]};
  // Listed in the order of Register. Current starts as diffuse, so the first stage sees the vertex
  // colour there.
  Vec4 regs[kRegCount] = {diffuse, diffuse, {1, 1, 1, 1}, factor_, {0, 0, 0, 1}, {0, 0, 0, 0}, {}};
  if (readsSpecular_) regs[kRegSpecular] = {a[kSpecularR], a[kSpecularG], a[kSpecularB], 1.0f};
  for (int i = 0; i < active_; ++i) {
    const StageState& s = state_->stages[i];
    const Compiled& k = compiled_[i];
    // The mix is done on packed colours, so the current value is rounded to that form before later
    // stages read it.
    if (k.towardFactor) {
      regs[kRegCurrent] = ColorToVec4(packed::TowardFactor(Vec4ToColor(regs[kRegCurrent]), state_->textureFactor));
      continue;
    }
    regs[kRegConstant] = constants_[i];
    if (samples_[i]) {
      const int set = coordSet_[i];
      float u = a[kTex0U + 2 * set], v = a[kTex0V + 2 * set];
      if (projected_[set]) {
        const float q = a[kTex0Q + set];
        // A zero q gives coordinates of 0 instead of a division by zero; u = 2 with q = 4 gives
        // 0.5.
        const float k = q != 0.0f ? 1.0f / q : 0.0f;
        u *= k;
        v *= k;
      }
      regs[kRegTexture] = samplers_[i].Sample(u, v, in.lod[i]);
    } else {
      // Resets the register to white so that an earlier stage's texel is not carried into this
      // one.
      regs[kRegTexture] = {1, 1, 1, 1};
    }
    Vec4 out;
    Vec4 tx, ty, tz;
    // The temporaries keep modified arguments alive behind the references; the alpha step may
    // reuse them because the colour is already in out.
    const Vec4& x = k.plain[0] ? regs[k.reg[0]] : (tx = Argument(s.colorArg1, regs));
    const Vec4& y = k.plain[1] ? regs[k.reg[1]] : (ty = Argument(s.colorArg2, regs));
    const Vec4& z = k.plain[2] ? regs[k.reg[2]] : (tz = Argument(s.colorArg0, regs));
    if (s.colorOp == kDotProduct3) {
      const float d = Dot3(x, y);
      out = {d, d, d, d};
    } else {
      kOps.color[k.colorOp](x, y, z, k.colorBlend >= 0 ? regs[k.colorBlend].a : 0.0f, out);
    }
    if (s.alphaOp == kDisable) {
      // A colour dot product also supplies alpha when the alpha operation is off.
      out.a = s.colorOp == kDotProduct3 ? out.r : regs[kRegCurrent].a;
    } else if (s.alphaOp == kDotProduct3) {
      // Alpha replication is dropped because it would overwrite the red, green and blue that the
      // dot product needs.
      out.a = Dot3(Argument(s.alphaArg1 & ~DWORD{kArgAlphaReplicate}, regs),
                   Argument(s.alphaArg2 & ~DWORD{kArgAlphaReplicate}, regs));
    } else {
      const Vec4& xa = k.plain[3] ? regs[k.reg[3]] : (tx = Argument(s.alphaArg1, regs));
      const Vec4& ya = k.plain[4] ? regs[k.reg[4]] : (ty = Argument(s.alphaArg2, regs));
      const Vec4& za = k.plain[5] ? regs[k.reg[5]] : (tz = Argument(s.alphaArg0, regs));
      out.a = kOps.alpha[k.alphaOp](xa, ya, za, k.alphaBlend >= 0 ? regs[k.alphaBlend].a : 0.0f);
    }
    if (passColor_[i]) {
      out.r = regs[kRegCurrent].r;
      out.g = regs[kRegCurrent].g;
      out.b = regs[kRegCurrent].b;
    }
    if (passAlpha_[i]) out.a = regs[kRegCurrent].a;
    // Stored only after both operations have read the registers, so alpha sees the current value
    // from before this stage.
    regs[k.result] = out;
  }
  // A result left in the temporary register is lost unless a later stage reads it.
  return regs[kRegCurrent];
}

}  // namespace platform::d3d9::raster
