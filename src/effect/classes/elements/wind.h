// The wind spells: CTornado, a column of spinning wind quads rising from the ground; CMoveTornado,
// a tornado of 120 quads around a marker that can drift sideways; CWindSonic, a gathering swirl
// that bursts into shock rings; their spawners and the wind sonic's recipes. The classes register
// themselves (layer 16, the move tornado 5; draw mask 1, a free slot). A tick of period p is
// every multiple of p the effect's clock passes in an update. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "effect/channels/channels.h"
#include "effect/classes/elements/markers.h"
#include "effect/particles/billboard.h"
#include "effect/runtime/effect.h"
#include "effect/view/resource_list.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::efEffect {

// A position channel circling the base while drifting along x: with t = e(clock / life) the
// azimuth a, drift d and radius r run from x1 to x2; base + (r cos a + d, 0, r sin a).
bool OrbitDriftChannel(float* out, const float* start, double clock, double life, ChannelParam param,
                       const float* x1, const float* x2);

// A "wind_00" quad lying flat on the layer, circling the position at radius r from azimuth a0 by
// half a turn a second while turning once a second, growing from s0 to s1, its texture mirrored
// at random on each axis; depth test on. Whether its manager took it.
bool SpawnWindPrimitives(const D3DXVECTOR3& position, D3DCOLOR colour, float s0, float s1, float r, float a0,
                         std::int32_t layer, double life);
// The same on layer 2 in 0xA0FFFFFF, tilted back, circling once a second while drifting `drift`
// along x over its life and turning twice a second; depth test off.
bool SpawnWindDriftPrimitive(const D3DXVECTOR3& position, float s0, float s1, float r, float a0, float drift,
                             double life);
// A "wind_03" swirl billboard on the layer turning once a second from a random angle, sized from
// s0 to s1 (by the square root when growing, else the square); depth test off. Null when refused.
CBillboard* SpawnWindSpin(const D3DXVECTOR3& position, float s0, float s1, D3DCOLOR colour, std::int32_t layer,
                          double life);

class CTornado final : public CEffect {
 public:
  // Layer 16; the column of trunc(6 h) quads w wide and h high at the position; "ef077" and
  // "ef121" play at once.
  CTornado(const D3DXVECTOR3& position, float width, float height);

  // Five quads a tick of 0.02 / speed up the column until all are out (a refused one still
  // counts), a swirl at the centre a tick of 0.2 / speed; false once the column is out and the
  // clock has passed 1 / speed.
  bool Update(double dt) override;

  ResourceList resources;
  double speed = 1.5;
  D3DXVECTOR3 centre;
  float width;
  float height;
  std::int32_t count = 0;
  std::int32_t total;
  std::int32_t sound_flag = 1;
};

class CMoveTornado final : public has_marker {
 public:
  // Layer 5 from the start clock: a marker (1.2 s by 2.4 s, pivoted on its lower half, narrowing
  // to 0.6 s) living 15 / speed seconds while it drifts 15 d along x, and 120 quads around it.
  CMoveTornado(const D3DXVECTOR3& position, float drift, float size, double speed, double start_clock);

  // Advances the marker; false without one or once it has died.
  bool Update(double dt) override;
  // The middle 60 per cent of the marker's rectangle.
  void AppendPoints(std::vector<EffectPoint>* points) override;

  float size;
  D3DCOLOR colour = 0xA06464C8u;
};

class CWindSonic final : public CEffect {
 public:
  // Layer 16, starting `delay` seconds late; the trail flag also turns on the rings' extra
  // sound; `alpha` (0 to 1) scales the rings' and the trail's alpha; "ef075b" plays three times
  // 0.2 s apart from 0.01 s after the delay.
  CWindSonic(const D3DXVECTOR3& position, bool trail, float alpha, double delay, float size);

  // 24 gathering swirls over the first 0.36 s; at 0.3 s the burst, then a ring on each tick of
  // 0.2 s until the second (false then); with the trail two wind quads every 0.03 s after 0.3 s.
  bool Update(double dt) override;

  ResourceList resources;
  double period = 0.3;
  float size;
  std::int32_t ring_count = 1;
  std::int32_t spawned = 0;
  std::int32_t phase = 0;
  std::int32_t alpha;  // 0 to 255
  bool trail;
  bool extra_sound;

 private:
  // The alpha byte n scaled by the effect's alpha, over red, green and blue.
  D3DCOLOR Faded(std::uint32_t n, D3DCOLOR rgb) const;
  void Burst() const;
  void Ring() const;
  void TrailQuads() const;
};

// Ids 57 and 339: a wind sonic without trail, 1.3 times the scale.
void MakeWindSonic_57(const D3DXVECTOR3& position, float scale);
// Ids 58 and 340: the same with the trail and the extra sound, then "ef933" and "ef810".
void MakeWindSonic_58(const D3DXVECTOR3& position, float scale);

}  // namespace tovrane::efEffect
