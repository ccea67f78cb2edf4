// CConcentrate: the flash of gathered power at a cast or an impact, thin light streaks thrown
// out in random directions around a point at a fixed rate for a short time, each lengthening
// outward and fading. Registered by its constructor; the effect table deletes it when its
// duration has passed. Main thread only.
#pragma once

#include <cstdint>

#include "effect/runtime/effect.h"
#include "effect/view/resource_list.h"
#include "platform/d3d9/d3d9.h"

namespace tovrane::efEffect {

class CConcentrate final : public CEffect {
 public:
  // Layer 16, group 1 (2 under the create-in-group-2 switch), draw mask 1, clock 0, registered
  // in a free slot; loads "ball_03" and "ball_05" (one that fails to load is not listed). The
  // streaks go to `particle_layer` in the colour, `length` long and `width` wide at most, one
  // every `interval` seconds (none when it is 0) for `duration` seconds.
  CConcentrate(const D3DXVECTOR3& position, D3DCOLOR colour, float length, float width, std::int32_t particle_layer,
               double duration, double interval);

  // One streak for every multiple of the interval the clock passed; alive while the duration
  // is greater than the clock.
  bool Update(double dt) override;

  ResourceList resources;
  double duration;
  double interval;
  float length;
  float width;
  D3DCOLOR colour;
  std::int32_t particle_layer;

 private:
  void SpawnStreak() const;
};

}  // namespace tovrane::efEffect
