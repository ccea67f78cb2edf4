// Bursts: rings, sprays and flashes of many particles at once, all on layer 5 with the depth test
// off. s is the size argument; a delay D gives the particles the start clock -D. The draws per
// particle come in the order each function lists (U a float in [0, 1), U' one in [0, 0.99999994)
// for angles, R a double in [0, 1); a direction d draws its elevation U' before its azimuth U').
// Main thread only.
#pragma once

#include <cstdint>

#include "effect/particles/billboard.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::efEffect {

// Three billboards of life L in the colour's red, green and blue (its alpha is not used), each
// turning to the end colour: "shine_00" 0.6 s across at alpha 200, "shine_00" 1.4 s at 100 turned
// by 0.1, "ball_03" 0.4 s at 240. No random draws.
void SpawnShineBurst(const D3DXVECTOR3& position, D3DCOLOR colour, float size, D3DCOLOR end_colour, double life,
                     double delay);
// 16 "ball_03" balls (life 0.35 + 0.15 R, size 0.2 + 0.3 U) thrown at (0.6 + 0.6 U) 2.5 s along d
// and 1.8 s up, falling at 20; then a shine burst (0x00C86432 to 0x00C83232, 0.2 s).
void SpawnBallRing(const D3DXVECTOR3& position, D3DCOLOR colour, float size, double delay);
// 16 small "ball_03" balls (life 0.25 + 0.1 R, size (0.05 + 0.07 U) k with k = s within 1.5 to
// 4.5) thrown at (0.6 + 0.6 U) 3 s along d and 3 s up, falling at 33 - max(0, 10 (4 - s)).
void SpawnBallSpray(const D3DXVECTOR3& position, D3DCOLOR colour, float size);
// n "hit2" streaks (life 0.35 L) around a horizontal ring: at a = 2 pi U, r = (0.8 + 0.4 U) s,
// from (0.21 r k, 0) to (0.07 r k, r) wide and long, flying e = -(1.2 + 0.6 U) s along
// (sin a, 0, cos a), facing the camera about that axis; clock -(D + 0.05 L R). None when n < 1.
void SpawnHitPrimitives(const D3DXVECTOR3& position, D3DCOLOR colour, float size, std::int32_t count,
                        float width_factor, double life, double delay);
// The same in the vertical plane: along (sin a, cos a, 0).
void SpawnHitRing(const D3DXVECTOR3& position, D3DCOLOR colour, float size, std::int32_t count, float width_factor,
                  double life, double delay);
// 12 "hit2" streaks (life 0.35 L, turned a = 2 pi U): w = (1.4 + 0.7 U) s wide, shrinking to w / 3
// while growing to h = (0.4 + 0.2 U) k, flying e = -(1.2 + 0.6 U) k along d; clock -(D + 0.05 L R).
void SpawnHitFlash(const D3DXVECTOR3& position, D3DCOLOR colour, float size, float spread, double life, double delay);
// As SpawnHitFlash with n "ball_03" balls (none when n < 1), half as wide and 1.7 times as long.
void SpawnBallBurst(const D3DXVECTOR3& position, D3DCOLOR colour, float size, float spread, std::int32_t count,
                    double life, double delay);
// Two shine bursts (1.5 s k and 2 s k across), then n "circle_11" (1.5 s) and n "circle_30"
// (2.8 s) billboards of 0.3 s in the colour at half its alpha, the i-th of each from -(D + 0.05 i).
// The last billboard, or null.
CBillboard* SpawnCircleWave(const D3DXVECTOR3& position, D3DCOLOR colour, float size, std::int32_t count,
                            float shine_factor, double delay);
// Billboards of 0.2 s turned by `rotation`: a "ball_03" streak in the first colour from
// (0.3 s x, 0) to (0, 5 s); three glows in the second ("ball_02" 0.4, "ball_02" 0.9, "hit1" 1.2
// times (s y, s x), y = 1 up to a stretch x of 1, else 1 + 0.3 (x - 1)); with the flag two "hit2"
// streaks at half the second colour's alpha, pivots 2.5 and 3, the second 0.05 s later. The last
// particle, or null. No random draws.
CBillboard* SpawnBallScatter(const D3DXVECTOR3& position, D3DCOLOR first_colour, float size, float rotation,
                             D3DCOLOR second_colour, float stretch, bool extra, double delay);

}  // namespace tovrane::efEffect
