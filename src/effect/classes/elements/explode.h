// CExplode: fills a disc or a ball around a point with fireball billboards for a short time,
// either scattered inside a fixed radius or on a shell whose radius grows from a start to an
// end value; and MakeEffectModelSet_481, the common fire explosion of two ground rings, two
// smoke clouds, an explosion and two sounds. Main thread only.
#pragma once

#include <cstdint>
#include <limits>

#include "effect/runtime/effect.h"
#include "effect/view/resource_list.h"
#include "platform/d3d9/d3d9.h"

namespace tovrane::efEffect {

// The end radius that scatters the fireballs inside the start radius instead of on a shell.
inline constexpr float ExplodeScatter = std::numeric_limits<float>::max();

class CExplode final : public CEffect {
 public:
  // Layer 16, group 1 (2 under the create-in-group-2 switch), draw mask 1, clock 0, registered
  // in a free slot; loads "explo_00". Fireballs come every 0.05 s in 3D (`spherical`) or every
  // 0.1 s on a horizontal disc, from `start_radius` out to `end_radius` over the duration, in
  // the particle group (-1: every group), with the depth test as given.
  CExplode(const D3DXVECTOR3& position, float end_radius, bool spherical, D3DCOLOR colour,
           std::int32_t particle_group, bool depth_test, double duration, float fireball_size, float start_radius);

  // Four fireballs for every interval mark passed; a duration of 0 ends at once; otherwise alive
  // until a fireball was spawned and the clock has reached the duration.
  bool Update(double dt) override;
  // One fireball at the point: it rises slowly, swells by the fourth root and fades from 60 per
  // cent; counted even when its layer's manager refuses it.
  void SpawnFireball(const D3DXVECTOR3& point);

  ResourceList resources;
  double duration;
  float fireball_size;
  float start_radius;
  float end_radius;
  bool spherical;
  D3DCOLOR colour;
  std::int32_t particle_group;
  std::int32_t fireball_count = 0;
  double interval;
  bool depth_test;

 private:
  // A unit direction: drawn from two angles in 3D, else one bearing on the horizontal plane.
  D3DXVECTOR3 DrawDirection() const;
};

// The fire explosion of scale S: two flat rings, two smoke clouds S / 8 above the position, an
// explosion of radius S on a disc in the colour, and the sounds "ef060" and "ef061".
void MakeEffectModelSet_481(const D3DXVECTOR3& position, D3DCOLOR colour, float scale);

}  // namespace tovrane::efEffect
