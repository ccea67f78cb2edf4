// The two smoke emitters and the recipes that place a smoke cloud. CSmoke billows a ring of
// puffs that spreads out and rises for 0.6 s of its clock, the cloud an explosion or a landing
// leaves; CSmokeBall fills a ball around a point with groups of dark and light grey puffs that
// drift up, the smoke of a blast. Both register themselves and end when their time is up; their
// puffs live on. Main thread only.
#pragma once

#include <cstdint>

#include "effect/runtime/effect.h"
#include "effect/view/resource_list.h"
#include "platform/d3d9/d3d9.h"

namespace tovrane::efEffect {

class CSmoke final : public CEffect {
 public:
  // Layer 16, group 1 (2 under the create-in-group-2 switch), draw mask 1, clock 0, registered
  // in a free slot; loads "smoke". The ring grows from `start_radius` to `final_radius`; puffs
  // come every `interval` seconds (none when it is 0), sized by `size_factor`, drifting with the
  // velocity when one is given.
  CSmoke(const D3DXVECTOR3& position, float final_radius, D3DCOLOR colour, const D3DXVECTOR3* velocity,
         double interval, float size_factor, float start_radius);

  // The puffs of the interval marks passed, from a ring that has swelled by min(0.6, clock) / 0.6;
  // alive while the clock is below 0.6.
  bool Update(double dt) override;

  ResourceList resources;
  float size_factor;
  double interval;
  float start_radius;
  float final_radius;
  D3DCOLOR colour;
  std::int32_t base_alpha;
  bool has_velocity;
  D3DXVECTOR3 velocity{0.0f, 0.0f, 0.0f};

 private:
  void SpawnPuff(float ring_radius, float outward_speed, float inward_pull, float lift) const;
};

class CSmokeBall final : public CEffect {
 public:
  // Layer 16, group 1 (2 under the create-in-group-2 switch), draw mask 1, clock 0, registered
  // in a free slot; loads "smoke_00" and plays "ef072" at once. `speed` quickens the emission
  // and shortens the effect and its puffs.
  CSmokeBall(const D3DXVECTOR3& position, double speed);

  // A group of three puffs every 0.02 / speed seconds, dark and light in turn (dark first);
  // alive for 1 / speed seconds.
  bool Update(double dt) override;

  ResourceList resources;
  D3DCOLOR light_colour = 0x00F0F0F0u;
  D3DCOLOR dark_colour = 0x00B4B4B4u;
  double speed;
  bool light_turn = false;
};

// A smoke cloud at the position (colour, final radius R, puffs every 0.012 s) whose clock starts
// at 0.2 s, a third of the way into its swell.
void MakeSmoke_580(const D3DXVECTOR3& position, D3DCOLOR colour, float radius);
// A smoke cloud a quarter of R above the position (puffs every 0.015 s, drifting with the
// velocity when one is given) whose clock starts at `start_clock`. Always true.
bool MakeSmoke_140(const D3DXVECTOR3& position, D3DCOLOR colour, float radius, const D3DXVECTOR3* velocity,
                   double start_clock);

}  // namespace tovrane::efEffect
