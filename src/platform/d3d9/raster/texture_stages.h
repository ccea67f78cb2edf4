// The texture-stage cascade: each enabled stage combines its arguments (diffuse, specular,
// current, temporary, texture, texture factor, per-stage constant) with its colour and alpha
// operations and writes the current or the temporary register.
#pragma once

#include "platform/d3d9/raster/sampler.h"
#include "platform/d3d9/raster/state.h"
#include "platform/d3d9/raster/vertex.h"

namespace platform::d3d9::raster {

// The interpolated attributes (indexed by Attribute) and each stage's level of detail.
struct StageInputs {
  const float* attr;
  const float* lod;
};

class TextureStages {
 public:
  void Init(const PipelineState& state);
  int ActiveStages() const { return active_; }
  // The texture coordinate set a stage reads, or -1 when it samples nothing.
  int CoordSet(int stage) const { return coordSet_[stage]; }
  const Sampler& StageSampler(int stage) const { return samplers_[stage]; }
  bool NeedsLod() const { return needsLod_; }
  // Whether a coordinate set is projected: its u and v are divided by its q for each pixel.
  bool Projected(int set) const { return projected_[set]; }
  bool ReadsSpecular() const { return readsSpecular_; }
  // Whether a stage passes the current colour or alpha on because its texture is missing.
  bool PassesColor(int stage) const { return passColor_[stage]; }
  bool PassesAlpha(int stage) const { return passAlpha_[stage]; }
  // Whether a stage only moves the current colour toward the texture factor by the inverse of
  // the current alpha, keeping that alpha (the multiply preset's second stage). It runs on the
  // colour rounded to bytes, as the span paths fold it into their combine.
  bool TowardFactor(int stage) const { return compiled_[stage].towardFactor; }
  Vec4 Run(const StageInputs& in) const;

 private:
  // A stage's operations and argument registers, resolved once per draw.
  struct Compiled {
    int reg[6];
    bool plain[6];  // no complement or alpha replicate: read the register as it is
    DWORD colorOp, alphaOp;
    int colorBlend, alphaBlend, result;
    bool readsSpecular;
    bool towardFactor;  // see TowardFactor
  };
  static void Compile(const StageState& s, Compiled& k);
  Compiled compiled_[kMaxStages] = {};

  const PipelineState* state_ = nullptr;
  Sampler samplers_[kMaxStages];
  int coordSet_[kMaxStages] = {};
  bool projected_[kMaxTexCoords] = {};
  bool samples_[kMaxStages] = {};
  bool passColor_[kMaxStages] = {}, passAlpha_[kMaxStages] = {};
  Vec4 factor_{}, constants_[kMaxStages] = {};
  int active_ = 0;
  bool needsLod_ = false, readsSpecular_ = false;
};

}  // namespace platform::d3d9::raster
