// Burning ground and travelling fire: CMolotov (a column of rising smoke, hopping fire bubbles and
// up to three spreading fire rings with their fire tubes), CFire (the same look with the depth
// test and a shorter, quicker ring sequence, on a lower layer when asked), CMoveFire (a fire ball
// flying from one point to another over a smoke trail); their smoke puffs, which other fire
// effects spawn too; the molotov recipes of three strengths and the family's factory makers. All
// three classes register themselves on layer 16 and keep "smoke_00" loaded while they run; what
// they spawn outlives them. Main thread only.
#pragma once

#include <cstdint>

#include "effect/factory/effect_makers.h"
#include "effect/particles/billboard.h"
#include "effect/runtime/effect.h"
#include "effect/view/resource_list.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::efEffect {

// A "smoke_00" puff of life L on the layer, half size (0.4 to 0.6) K at a random turn, drifting out
// up to v K and pulled back while it rises ever faster, growing to 2.4 times; its clock starts at
// the start age. No depth test. Null when refused.
CBillboard* SpawnMolotovSmoke(const D3DXVECTOR3& position, D3DCOLOR colour, double life, float size_scale,
                              double start_age, float speed, std::int32_t layer);
// The same with the depth test as given.
CBillboard* SpawnFireSmoke(const D3DXVECTOR3& position, D3DCOLOR colour, double life, float size_scale,
                           bool depth_test, double start_age, float speed, std::int32_t layer);

// What a molotov and a fire share; they differ only in their smoke's depth test, their ring
// sequence and how long they burn.
class CBurningGround : public CEffect {
 public:
  bool Update(double dt) override;

  ResourceList resources;
  float smoke_scale;
  float ring_size;  // 0 or less: no rings
  std::int32_t rings_spawned = 0;
  double bubble_period;  // 0: no bubbles
  double bubble_life;
  float bubble_size;
  float bubble_spread;
  std::int32_t bubbles_spawned = 0;
  std::int32_t bubble_count;
  D3DCOLOR smoke_colour;
  D3DCOLOR bubble_colour;
  std::uint8_t layer_switch;

 protected:
  struct Look {
    bool depth_test;
    double ring_period;
    std::int32_t ring_limit;
    double burn_time;
  };
  CBurningGround(const Look& look, const D3DXVECTOR3& position, float smoke_scale, float ring_size, float bubble_size,
                 float bubble_spread, std::int32_t bubble_count, D3DCOLOR smoke_colour, D3DCOLOR bubble_colour,
                 std::uint8_t layer_switch, double bubble_period, double bubble_life);

 private:
  std::int32_t SmokeLayer() const { return layer_switch != 0 ? 3 : 5; }
  void SpawnBubble();
  void SpawnRing() const;

  Look look_;
};

class CMolotov final : public CBurningGround {
 public:
  // Rings every 0.18 s, three at most, without the depth test; burns 0.8 s.
  CMolotov(const D3DXVECTOR3& position, float smoke_scale, float ring_size, float bubble_size, float bubble_spread,
           std::int32_t bubble_count, D3DCOLOR smoke_colour, D3DCOLOR bubble_colour, double bubble_period,
           double bubble_life);
};

class CFire final : public CBurningGround {
 public:
  // Rings every 0.1 s, two at most, everything but the bubbles depth tested and on layer 3 with
  // the layer switch; burns 0.5 s.
  CFire(const D3DXVECTOR3& position, float smoke_scale, float ring_size, float bubble_size, float bubble_spread,
        std::int32_t bubble_count, D3DCOLOR smoke_colour, D3DCOLOR bubble_colour, std::uint8_t layer_switch,
        double bubble_period, double bubble_life);
};

class CMoveFire final : public CEffect {
 public:
  // A ball from start to end in `travel_time` seconds; a time not above 0 arrives at once.
  CMoveFire(const D3DXVECTOR3& start, const D3DXVECTOR3& end, D3DCOLOR colour, double travel_time, float scale);

  // The ball and its two sounds as the clock passes 0.01 s; a smoke puff every 0.025 s along the
  // line; false once a puff reached the end.
  bool Update(double dt) override;

  ResourceList resources;
  double travel_time;
  D3DXVECTOR3 start;
  D3DXVECTOR3 end;
  float scale;
  D3DCOLOR colour;
};

// Molotovs of three strengths at the position, scale s: sounds "ef063" and "ef064" (and "ef704",
// and "ef703"), then the molotov; the strongest first lays three glowing ground circles.
void MakeMolotov_333(const D3DXVECTOR3& position, float s);
void MakeMolotov_46(const D3DXVECTOR3& position, float s);
void MakeMolotov_335(const D3DXVECTOR3& position, float s);
// The ground circles of a strong molotov: two "circle_11" of size `circle` in the colour, 0.1 s and
// 0.18 s late, and one white "circle_04" of size `halo`, 0.1 s late, all living 0.4 s.
void LayMolotovCircles(const D3DXVECTOR3& position, float circle, D3DCOLOR colour, float halo);

// Adds the makers of ids 46, 60, 215, 333-335 and 527-533 and the compositions 47, 60, 215 and 534.
void InstallMolotovMakers(const AddEffectMaker& add_maker, const AddEffectComposition& add_composition);

}  // namespace tovrane::efEffect
