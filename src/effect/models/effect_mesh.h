// EffectMesh: a whole field-scene model shown by an effect, with one alpha over the model or a
// gradient of alpha along an axis of its bounding box. The record lives inside the effect that
// uses it and holds one reference of its model. Main thread only.
#pragma once

#include "effect/easing/effect_easing.h"
#include "platform/d3dx/d3dx9_math.h"
#include "platform/kernel/types.h"

namespace tovrane {
class CFieldMap;
}

namespace tovrane::efEffect {

struct EffectMesh {
  EffectMesh() = default;
  EffectMesh(const EffectMesh&) = delete;
  EffectMesh& operator=(const EffectMesh&) = delete;
  // Drops the model's reference.
  ~EffectMesh();

  // Holds the model of the resource file `name` of `kind`: a live model of that file (one more
  // reference) unless `no_cache`, else a newly loaded one; the box grows over its meshes.
  // False, holding nothing, when the file does not load.
  bool Load(int kind, const WCHAR* name, bool no_cache);
  // The whole model at one alpha (0..1); nothing happens when both alphas already are it.
  void SetAlpha(float alpha);
  // Alpha `top` at the top of the box and `bottom` at its bottom, linear along y; nothing
  // happens when both already are these.
  void SetAlphaGradient(float top, float bottom);

  int axis = 1;  // 0 x, 1 y, 2 z
  CFieldMap* model = nullptr;  // one reference, or none
  D3DXVECTOR3 box_min{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 box_max{0.0f, 0.0f, 0.0f};
  // A loaded model shows at full alpha, so that is where both alphas start.
  float alpha_a = 1.0f;
  float alpha_b = 1.0f;
  EasingFunction easing = nullptr;  // none: one alpha over the whole model

 private:
  void Drop();
  void ApplyAlpha();
};

}  // namespace tovrane::efEffect
