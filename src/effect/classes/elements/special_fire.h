// The rain of fire and stone: CSpecialFire calls down a storm of fire balls (CSpFire) and then
// stone impacts and explosions around a point; CCatasStone moves a stone model of the field scene
// along a falling, spinning path for the big special effects. The impact, fragment and explosion
// picture spawners are shared with other effects. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "effect/classes/elements/fire_projectiles.h"
#include "effect/classes/elements/markers.h"
#include "effect/factory/effect_request.h"
#include "effect/models/effect_mesh.h"
#include "effect/particles/particle_kinds.h"
#include "effect/runtime/effect.h"
#include "effect/view/resource_list.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"
#include "platform/kernel/types.h"

namespace tovrane::efEffect {

class CCatasStone final : public CEffect {
 public:
  // Registered on layer 16; loads the stone model (a "mesh" file, not shared) and hides it
  // (scaled to nothing at the position) until the first update; the start angle is random.
  CCatasStone(const WCHAR* model_name, const D3DXVECTOR3& scale, const D3DXVECTOR3& position, float drop, float spin,
              double duration);

  // With t = clock / duration: the stone is t^2 x drop above the start and turned t x spin
  // from the start angle; false without a model or once t reaches 1.
  bool Update(double dt) override;

  EffectMesh mesh;
  double duration;
  D3DXVECTOR3 start_position;
  D3DXVECTOR3 current_position;
  D3DXVECTOR3 scale;
  float drop;
  float start_angle;
  float current_angle;
  float spin;
};

class CSpFire final : public CFireBall {
 public:
  // Registered on layer 16: a fire ball of size s flying in the flight time from `distance`
  // along (sin a, cos a, 0) from the impact point (just in front of the point) down to it.
  // The third argument is not read.
  CSpFire(const D3DXVECTOR3& impact_point, float size, std::uint32_t unread, float angle, double flight_time,
          float distance);

  // No hit rectangle.
  void AppendPoints(std::vector<EffectPoint>* points) override;
};

class CSpecialFire final : public has_marker {
 public:
  // Registered on layer 16 with its 100 x 100 marker (life 1 s) at the position; holds
  // "explo_16" for its explosions.
  CSpecialFire(D3DXVECTOR3 position, float scale, float fireball_angle);
  // Leaves a 1 s field fade behind.
  ~CSpecialFire() override;

  // Fire balls every 0.015 s until 1.6 s, stone impacts with explosions every 0.05 s from 0.8
  // to 2.0 s, "ef077b" at 2.0 s; alive until 3.2 s.
  bool Update(double dt) override;
  // The marker's whole rectangle.
  void AppendPoints(std::vector<EffectPoint>* points) override;

  ResourceList resources;
  float scale;  // kept; the timeline does not read it
  float fireball_angle;
  std::int32_t impact_count = 0;
};

// Ids 98 and 382: the special fire 6 below the camera's look-at point, just in front of the
// request's depth, at a tenth of the request's scale, its fire balls falling from the upper left.
CSpecialFire* MakeSpecialFire_98(const EffectRequest& request);

// One stone hitting the ground at the point: a rising light pillar, a ground ring, and either
// (big) two fragment sprays and a disc explosion or (small) eight sparks and a second ring.
// Always true.
bool SpawnStoneImpact(const D3DXVECTOR3& position, bool big, double life, float size, float height,
                      std::uint8_t depth_test);

// `count` textured fragments around the point within the radius on ballistic paths rising at
// about the speed, starting after the delay. Always true (nothing for a count of 0).
bool SpawnFragments(const WCHAR* texture, const D3DXVECTOR3& position, float radius, float rise_speed, float size,
                    D3DCOLOR colour, std::int32_t layer, std::int32_t count, std::uint8_t depth_test, double delay);

// The "explo_16" explosion picture on layers 2 and 5, its 16 cells played over the life, the
// clock starting at `start_clock` (negative for a delay). The second sprite, or null when refused.
CBBSprite* SpawnExplosionSprite(const D3DXVECTOR3& position, std::uint8_t depth_test, double life, float size,
                                double start_clock);

}  // namespace tovrane::efEffect
