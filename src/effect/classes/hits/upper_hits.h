// The blunt physical hits of the battle: a hit flashes a ring, throws glowing balls, puffs smoke
// and sends a column of sparkle bursts up (the upper hit) or down (the smash) while spark streaks
// spray from the point. CTwinkleBom is one sparkle burst; CUpperHitEx and CUpperHitEx2 are the hits.
// Each registers itself (layer 16, group 1 or 2 under the create-in-group-2 switch, draw mask 1,
// a free slot) and ends when its Update answers false; what it spawned runs on by itself.
// The family's makers reach the effect factory through InstallUpperHitMakers. Main thread only.
#pragma once

#include <cstdint>

#include "effect/factory/effect_makers.h"
#include "effect/runtime/effect.h"
#include "platform/d3d9/d3d9.h"

namespace tovrane::efEffect {

// One sparkle burst: two "explo_00" flashes of life L at its first update, then from 0.6 L on 20
// "ball_02" sparks per 0.15 L; it ends once its clock reaches 0.9 L (the particles live on).
class CTwinkleBom final : public CEffect {
 public:
  CTwinkleBom(float size, const D3DXVECTOR3* position, D3DCOLOR colour, float spread, double life);

  bool Update(double dt) override;

  float size;
  D3DCOLOR colour;
  float spread;
  double life;
  std::uint8_t started = 0;
};

// The colours of a hit: the ring, the balls' and the streaks' red, green and blue (their alphas
// are drawn), and the sparkle bursts.
struct UpperHitColours {
  D3DCOLOR ring;
  D3DCOLOR balls;
  D3DCOLOR bursts;
  D3DCOLOR streaks;
};

// The upper hit (rising) or the smash (falling), orange or purple, mirrored by the sign of d.
class CUpperHitEx final : public CEffect {
 public:
  // Spawns the ring, the rising hit's smoke, the balls and the sounds.
  CUpperHitEx(float d, float size, const D3DXVECTOR3* position, std::int32_t ignored, std::uint8_t rising,
              std::uint8_t orange);

  // One sparkle burst per 0.05 s tick up the column (false on the tick that completes it) and,
  // for the first quarter second, a spark streak per 0.01 s tick.
  bool Update(double dt) override;

  float d;
  float size;
  std::uint8_t rising;
  std::uint8_t orange;
  std::int32_t ticks = 0;
};

// The larger hit rising straight up, orange or blue.
class CUpperHitEx2 final : public CEffect {
 public:
  CUpperHitEx2(float size, const D3DXVECTOR3* position, std::int32_t ignored, std::uint8_t blue);

  bool Update(double dt) override;

  float size;
  std::uint8_t blue;
  std::int32_t ticks = 0;
};

UpperHitColours UpperHitExColours(bool orange);
UpperHitColours UpperHitEx2Colours(bool blue);

// Adds the makers of the hits and their recipes under the id table's names, and the
// compositions 609 and 659.
void InstallUpperHitMakers(const AddEffectMaker& add_maker, const AddEffectComposition& add_composition);

}  // namespace tovrane::efEffect
