// Spawners: functions that create one particle or a ring model in its layer's manager or the
// effect table. A particle the manager refuses is dropped (nothing is set on it) and the spawner
// goes on. Random draws come from the one global generator in the order each function lists:
// U a float in [0, 1), U' a float in [0, 0.99999994) for angles, R a double in [0, 1). Unless
// said otherwise a particle starts at the position in the colour, 0 x 0 in size, pivot (0, 0),
// rotation 0, over the whole texture, with the named texture loaded into it. Bursts of many
// particles are in bursts.h.
#pragma once

#include <cstdint>

#include "effect/models/effect_model.h"
#include "effect/particles/particle_kinds.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"
#include "platform/kernel/types.h"

namespace tovrane::efEffect {

// A billboard on the layer growing to (size, size) by the square root of its life fraction,
// full at once and fading over the last 30 per cent; depth test off. Null when refused.
CBillboard* SpawnBillboard(const WCHAR* texture, const D3DXVECTOR3& position, double life, float size,
                           D3DCOLOR colour, std::int32_t layer);
// The same growing by the fourth root.
CBillboard* SpawnBillboard2(const WCHAR* texture, const D3DXVECTOR3& position, double life, float size,
                            D3DCOLOR colour, std::int32_t layer);
// A flat world quad with SpawnBillboard2's settings, depth test on, lying across (0, 1, 0).
CPrimitive* SpawnPrimitive(const WCHAR* texture, const D3DXVECTOR3& position, double life, float size,
                           D3DCOLOR colour, std::int32_t layer);
// A world quad on layer 5 growing by the square root, fading as SpawnBillboard, depth test on;
// turned to face along the axis when one is given, else lying across (0, 1, 0).
CPrimitive* SpawnPrimitiveEx(const WCHAR* texture, const D3DXVECTOR3& position, double life, float size,
                             D3DCOLOR colour, const D3DXVECTOR3* axis);
// A "smoke" puff on layer 2: s' = (0.4 + 0.2 U) size, life 0.7 + 0.2 R, growing from (s', s') to
// twice that, drifting with the velocity when one is given; in by 15 per cent of its life, out
// from 70; depth test left on.
CBillboard* SpawnSmokePuff(const D3DXVECTOR3& position, D3DCOLOR colour, float size, const D3DXVECTOR3* velocity);
// Two smoke puffs a quarter size above the position, the second (at 2 pi U' around, r = 0.7 -
// 0.2 U out, k = 0.5 + 0.2 U its size) beside the first; both with the start clock and the
// velocity. Always true.
bool SpawnGlow(const D3DXVECTOR3& position, D3DCOLOR colour, float size, const D3DXVECTOR3* velocity,
               double start_clock);
// A "spark_ball" billboard on layer 5 (the sheet's first quarter) growing from 0.7 of (w, h) to
// (w, h) while its pivot moves to (0, pivot y); in by 10 per cent, out from 80; depth test off.
CBillboard* SpawnSparkBall(const D3DXVECTOR3& position, D3DCOLOR colour, double life, float width, float height,
                           float rotation, float pivot_y);
// The first quarter of "spark_ball" upside down on layer 5: size (h, w) shrinking to 0.4 of it,
// pivot from (0, pivot y) to (0, 0.4) by the square; in by 20 per cent, out from 90; depth off.
CBillboard* SpawnSparkBall2(const D3DXVECTOR3& position, D3DCOLOR colour, float width, float height, float rotation,
                            float pivot_y, double life);
// A "ball_03" world quad on layer 2 facing the camera about the direction, growing from 0.7 of
// (w, h) to (w, h) while it moves `distance` along the direction; in by 10 per cent, out from 80.
CPrimitive* SpawnBallPrimitives(const D3DXVECTOR3& position, D3DCOLOR colour, float width, float height,
                                const D3DXVECTOR3& direction, float distance, double life);
// Three "smoke_00" puffs on layer 2 thrown from the position at bearings a third of a turn
// apart from a random start bearing (plus the drift velocity when one is given), rising, growing
// to 2.4 times their size and turning a little; their lives are divided by `speed`, their clocks
// start at `start_clock`, and they show from their first update on. Always true.
bool SpawnSmokeTrio(const D3DXVECTOR3& position, D3DCOLOR colour, float size, const D3DXVECTOR3* velocity,
                    double start_clock, double speed);
// A flat "circle_18" on the layer growing from (start, start) to (final, final) linearly, full at
// once and fading over the last 30 per cent, with the depth test as given. False when refused.
bool SpawnGroundCircle(const D3DXVECTOR3& position, double life, float start_size, float final_size,
                       D3DCOLOR colour, std::int32_t layer, bool depth_test);

// A ring model effect on layer 5 (32 segments from radius 0.5 to 1, graded from the inner colour
// at the inner rim to the outer at the outer rim, "effect06" repeated eight times around and
// `repeat` times across) growing from nothing to (size, 0, size) by the square root, full at once
// and fading over the last 30 per cent; facing the camera, depth test off. Null (and nothing left
// in the effect table) when its mesh cannot be built.
CEffectModel* SpawnEffect06Model(const D3DXVECTOR3& position, D3DCOLOR inner, D3DCOLOR outer, float size, float repeat,
                                 double life);
// The same lying flat in the horizontal plane, depth test on.
CEffectModel* SpawnEffect06Model2(const D3DXVECTOR3& position, D3DCOLOR inner, D3DCOLOR outer, float size,
                                  float repeat, double life);

}  // namespace tovrane::efEffect
