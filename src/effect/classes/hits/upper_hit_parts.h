// What the blunt hits share: the spark streak thrown from a point and the 24 glowing balls a hit
// throws up. Each draws from the one global generator in the order its comment gives (r a float
// in [0, 1), u a double in [0, 1) from two steps, raw one step; "uniform in [a, b)" is
// a + (b - a) r, or a + (b - a) u where u is named).
// Main thread only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <numbers>
#include <optional>

#include "effect/particles/billboard.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::efEffect {

inline constexpr float HitTurn = 2.0f * std::numbers::pi_v<float>;
inline constexpr float HitDegree = std::numbers::pi_v<float> / 180.0f;
// The layer of every particle the blunt hits spawn.
inline constexpr std::int32_t HitParticleLayer = 5;

// Plays the named sounds at full volume at once, in order.
void PlayHitSounds(std::initializer_list<const WCHAR*> names);

// One spark streak: its base size q, life, length factors f and m, colour (alpha drawn), and
// rotation (radians), spread to either side by a raw draw when `spread` is set.
struct HitStreak {
  float q = 0.0f;
  double life = 0.0;
  float f = 1.0f;
  float m = 1.6f;
  D3DCOLOR rgb = 0x00FFFFFFu;  // the alpha byte is drawn
  float angle = 0.0f;
  std::optional<float> spread;  // the angle becomes angle - spread (low bit 1) or angle + spread
};

// A "spark_ball" streak at the position: length (1.6 + r) m q f, thickness (0.018 r + 0.002)
// length, alpha 160 + raw mod 80, [the side's raw draw], pivot travel 2.7 + 0.5 r. The particle,
// or null when refused.
CBillboard* SpawnHitStreak(const D3DXVECTOR3& position, const HitStreak& streak);

// The glowing balls of a hit: their start ring, size, colour and throw.
struct HitBalls {
  float ring_radius = 0.0f;  // R0: the balls start on a disc of this radius
  float q = 0.0f;            // the size and speed scale
  D3DCOLOR rgb = 0;          // the alpha byte is drawn
  float lateral = 0.0f;      // added to every ball's sideways speed (before the factor q)
  float rise = 1.0f;         // +1 throws them up, -1 down
};

inline constexpr std::int32_t HitBallCount = 24;

// 24 "ball_02" billboards on layer 5, each drawing: the angle and radius of its start point (r,
// r), its size (0.15 + 0.35 r) q, alpha 140 + raw mod 115, life uniform in [0.8, 1.2) from u, a random direction n
// (elevation r, azimuth r), kappa = 1.8 - 1.4 r, mu = (1 + r) q, w = 7 + 7 r. Thrown with the
// velocity ((lateral + kappa n.x mu) q, (rise w q + kappa n.y) q, kappa n.z mu q), falling at 15 q;
// full at once, fading from 70 per cent; depth test on.
void SpawnHitBalls(const D3DXVECTOR3& centre, const HitBalls& balls);

}  // namespace tovrane::efEffect
