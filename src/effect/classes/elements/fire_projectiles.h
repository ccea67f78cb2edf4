// The flying fire spells: CFireShoot, a bolt flying a straight or arched path that may set two
// rows of ground flames where it lands; the fire-ball family CFireBall, CFireBreath2 and
// CRotateFireBall, a burning ball with a smoke trail that falls to the ground or spirals out;
// CFireBreath, a stream of smoke puffs along a line, fanned by MakeFireBreath_462; the smoke
// spawners and the bolt recipes. The bolt and the balls belong to their requester (layer 5,
// never registered, started at the given clock); a breath registers itself (layer 16). Main
// thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "effect/classes/elements/markers.h"
#include "effect/factory/effect_request.h"
#include "effect/particles/billboard.h"
#include "effect/runtime/effect.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::efEffect {

// A "smoke" puff on layer 5 of life L thrown out from the position, braked, rising and moved by
// the velocity when one is given; depth test on (the caller may switch it off). Null when refused.
CBillboard* spawn_smoke_billboard(const D3DXVECTOR3& position, D3DCOLOR colour, float size,
                                  const D3DXVECTOR3* velocity, double life);
// One puff of a fire ball's smoke trail at the point: spawn_smoke_billboard of size S (0.7 +
// 0.1 U) and life 0.4, its depth test as given.
void SpawnFireTrailSmoke(const D3DXVECTOR3& at, D3DCOLOR colour, float size, std::uint8_t depth_test);
// The same on the layer, thrown out less far, without a velocity.
CBillboard* SpawnBreathSmoke(const D3DXVECTOR3& position, D3DCOLOR colour, float size, std::int32_t layer,
                             double life);

class CFireShoot final : public has_marker {
 public:
  // A bolt of speed v (0: 20) and life L (0: 1) toward the facing k from just in front of the
  // position, arched h high (then ending on the ground); with the ground-flame flag two rows of
  // flames where it lands, started 0.1 s before it arrives.
  CFireShoot(const D3DXVECTOR3& position, D3DCOLOR colour, float speed, double life, float arc_height,
             bool ground_flames, double start_clock, float facing, float size);
  ~CFireShoot() override;

  // The flames run on the bolt's frame time; the head flies with a smoke trail until L; then
  // alive while flames remain.
  bool Update(double dt) override;
  // The head's middle 60 per cent while it flies, then every started flame's rectangles.
  void AppendPoints(std::vector<EffectPoint>* points) override;

  double life;
  D3DXVECTOR3 start;
  D3DXVECTOR3 end;
  float size;
  D3DCOLOR colour;
  std::vector<CEffect*> children;
};

// Ids 114 to 117 and 158 (after the factory's shine burst): a smoke fan, then the bolt of the
// first value's speed, arched by the second value with the arc flag; the bolt.
CFireShoot* MakeFireShoot_114(const EffectRequest& request, D3DCOLOR colour, bool arc, bool ground_flames);
// Ids 96 and 142: a shine burst and a straight orange bolt.
CFireShoot* MakeFireShoot_96(const EffectRequest& request);

class CFireBall : public has_marker {
 public:
  // Where a ball of the family flies: from the start toward the end in `life` seconds.
  struct Flight {
    D3DXVECTOR3 start;
    D3DXVECTOR3 end;
    double life;
    ParticleChannel<3> path;
  };
  // From just in front of the position along (dx, dy) at 20 a second to the ground; a direction
  // that does not reach the ground from above ends at the first update.
  CFireBall(const D3DXVECTOR3& position, D3DCOLOR colour, float dy, double start_clock, float dx, float size);

  // The head flies with a smoke trail; false once it has ended.
  bool Update(double dt) override;
  // The middle 60 per cent of the head's rectangle.
  void AppendPoints(std::vector<EffectPoint>* points) override;

  double life = 0.0;
  D3DXVECTOR3 start;
  D3DXVECTOR3 end;
  float size;
  D3DCOLOR colour;

 protected:
  // The head and the ball of the family on the flight, in the colour and size; kept by its
  // requester on layer 5 unless a layer and register mode are given.
  CFireBall(const Flight& flight, D3DCOLOR colour, double start_clock, float size, std::int32_t layer = 5,
            std::int32_t register_mode = 0);
  // From just in front of the position along the unit direction at 20 a second, cut where it
  // meets the ground; life 0 (the ball ends at once) when it never comes down to it from above.
  static Flight FlightToTheGround(const D3DXVECTOR3& position, const D3DXVECTOR3& direction);
};

class CFireBreath2 final : public CFireBall {
 public:
  // As CFireBall along the angle -pi a, mirrored for a negative facing.
  CFireBreath2(const D3DXVECTOR3& position, D3DCOLOR colour, float a, double start_clock, float facing, float size);
};

class CRotateFireBall final : public CFireBall {
 public:
  // An orange ball spiralling once around the position in 3 s out to 5 size, from the angle
  // 2 pi t, turning the other way for a negative t.
  CRotateFireBall(const D3DXVECTOR3& position, float t, double start_clock, float size);
};

class CFireBreath final : public CEffect {
 public:
  // Registered on layer 16 with the mode: puffs along start to end over the travel time, on layer
  // 3 with the high-layer flag, else 5.
  CFireBreath(double travel_time, const D3DXVECTOR3& start, const D3DXVECTOR3& end, float size, D3DCOLOR colour,
              bool high_layer, std::int32_t register_mode);

  // A puff every 0.01 s at its place along the line; alive while the clock is below the time.
  bool Update(double dt) override;

  double travel_time;
  D3DXVECTOR3 start;
  D3DXVECTOR3 end;
  float size;
  D3DCOLOR colour;
  bool high_layer;
};

// Id 462: five breaths fanned 18 degrees apart from p toward q, trunc(max(D / 0.2, 1)) of each
// (at most 256) 0.2 s apart, coloured by the number n.
void MakeFireBreath_462(const D3DXVECTOR3& p, const D3DXVECTOR3& q, float size, std::int32_t n, float duration);

}  // namespace tovrane::efEffect
