// The texture-stage cascade: each enabled stage combines its arguments (diffuse, specular,
// current, temporary, texture, texture factor, per-stage constant) with its colour and alpha
// operations and writes the current or the temporary register.
#pragma once

#include "platform/d3d9/raster/sampler.h"
#include "platform/d3d9/raster/state.h"
#include "platform/d3d9/raster/vertex.h"

namespace platform::d3d9::raster {

struct StageInputs {
  Vec4 diffuse, specular;
  float u[kMaxTexCoords], v[kMaxTexCoords];
  float lod[kMaxStages];
};

class TextureStages {
 public:
  void Init(const PipelineState& state);
  int ActiveStages() const { return active_; }
  // The texture coordinate set a stage reads, or -1 when it samples nothing.
  int CoordSet(int stage) const { return coordSet_[stage]; }
  const Sampler& StageSampler(int stage) const { return samplers_[stage]; }
  bool NeedsLod() const { return needsLod_; }
  Vec4 Run(const StageInputs& in) const;

 private:
  const PipelineState* state_ = nullptr;
  Sampler samplers_[kMaxStages];
  int coordSet_[kMaxStages] = {};
  bool samples_[kMaxStages] = {};
  Vec4 factor_{}, constants_[kMaxStages] = {};
  int active_ = 0;
  bool needsLod_ = false;
};

}  // namespace platform::d3d9::raster
