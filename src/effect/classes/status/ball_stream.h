// The column of rising ball sparks of the poison and blind status looks. Main thread only.
#pragma once

#include <cstdint>

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::efEffect {

// "ball_02" billboards of the colour streaming up around the position within the radius, on the
// layer, from the start delay on. Does nothing yet: the issue "Poison and blind status looks"
// replaces the body under this name and header; "Battle status cloud, magic square and skill
// circle, and the spark recipes of the auras" and "Heal effects, the enchant aura and twinkles,
// the combo aura burst and the aria circle" call it before that.
void SpawnBallStream(const D3DXVECTOR3& position, D3DCOLOR colour, float radius, std::int32_t layer,
                     double start_delay);

}  // namespace tovrane::efEffect
