// Fire that lands: CFireBurst, a fire ball that falls and bursts on the ground into a shock ring
// and eight smaller fire balls; CGroundFlame, a row of flames springing up one after another;
// CFlame, the column of rising puffs of one flame; their spawners and recipes. The burst and the
// ground flame belong to their requester (layer 5, never registered, started at the request's
// start clock); a flame registers itself (layer 16). Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "effect/classes/elements/markers.h"
#include "effect/factory/effect_request.h"
#include "effect/particles/particle_kinds.h"
#include "effect/runtime/effect.h"
#include "effect/view/resource_list.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::efEffect {

// sqrt(t / 0.25) below 0.25, else 1: a flame's rectangle springs up in its first quarter.
float EaseSqrtIn25(double t);

// A "smoke" fire ball on layer 5 leaving after-images every 0.033 s (living 0.3 s), shrinking to
// nothing over its life along the given path; in by 10 per cent. It ends with its life unless the
// caller keeps its path running. Null when refused.
CBBAfter* SpawnFireTrailBall(const BillboardDesc& desc, double life, const ParticleChannel<3>& path,
                             std::uint8_t depth_test);
// A fire ball flying from p the distance D along the angle phi in the x-y plane in T seconds:
// the head marker (the caller's) and the visible ball, depth test off.
EffectMarker* SpawnFireBallHead(const D3DXVECTOR3& p, D3DCOLOR colour, float phi, float distance, double time,
                                float size);
// A "smoke_00" puff on layer 5 thrown out from p, rising h and more, growing to 2.4 times.
void SpawnFlamePuff(const D3DXVECTOR3& p, D3DCOLOR colour, float width, float height, double life);
// A "wind_00" quad lying flat on the layer, growing from s0 to s1 and spinning at a random rate
// either way. Null when refused.
CPrimitive* SpawnWindPuff(const D3DXVECTOR3& p, D3DCOLOR colour, double life, float s0, float s1,
                          std::int32_t layer);

class CFireBurst final : public has_marker {
 public:
  CFireBurst(const D3DXVECTOR3& start, float size, D3DCOLOR colour, double start_clock);
  ~CFireBurst() override;

  // The head falls; where it lands, a shock ring and eight fragments; smoke from the head or the
  // fragments every 0.025 s; false once the last fragment has ended.
  bool Update(double dt) override;
  // The middle 60 per cent of the head's rectangle, then of every fragment's.
  void AppendPoints(std::vector<EffectPoint>* points) override;

  D3DXVECTOR3 start;
  float size;
  D3DCOLOR colour;
  float angle = 0.0f;
  std::vector<EffectMarker*> fragments;

 private:
  void Burst();
};

// Ids 121 to 125: a fire ball falling from the position at the first value's angle (times -pi,
// mirrored by a negative parameter) to the ground, in group 2 when the second value is not 0.
CFireBurst* MakeFireBurst_121(const EffectRequest& request, D3DCOLOR colour);

class CFlame final : public CEffect {
 public:
  // Registered on layer 16: a puff every 0.03 s until `end` seconds.
  CFlame(const D3DXVECTOR3& point, double end, double puff_life, float width, float height, D3DCOLOR colour);
  bool Update(double dt) override;

  double end;
  double puff_life;
  double period = 0.03;
  float width;
  float height;
  D3DCOLOR colour;
};

class CGroundFlame final : public CEffect {
 public:
  // `total` flames 1.5 size apart along x in the direction's sign, one every 0.1 s; with the
  // extra flag the flames are larger and each sends up a stat-up column.
  CGroundFlame(const D3DXVECTOR3& base, float direction, float size, D3DCOLOR colour, std::int32_t total, bool extra,
               double start_clock);
  ~CGroundFlame() override;

  // Advances the markers, emits the flames whose ticks passed (each aged from its own tick);
  // false once the last flame has lived its 0.8 s, at once for a total of 0.
  bool Update(double dt) override;
  // The whole rectangle of every live flame marker.
  void AppendPoints(std::vector<EffectPoint>* points) override;

  double flame_life = 0.8;
  double period = 0.1;
  ResourceList resources;
  D3DXVECTOR3 base;
  float direction;
  float size;
  D3DCOLOR colour;
  std::int32_t emitted = 0;
  std::int32_t total;
  bool extra;
  std::vector<EffectMarker*> markers;  // null once a flame's marker has ended

 private:
  void EmitFlame(std::int32_t i);
};

// Ids 97, 126 and 143: trunc(first value) flames (at most 1000 either way) from the position,
// toward the parameter's side, or the other side for a negative count.
CGroundFlame* MakeGroundFlame_97(const EffectRequest& request, D3DCOLOR colour, bool extra);

}  // namespace tovrane::efEffect
