// Spawners: functions that create one particle or a small burst of them in their layers'
// managers. A particle the manager refuses is dropped and the spawner goes on. Random draws come
// from the one global generator in the order each function lists.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::efEffect {

// Three "smoke_00" puffs on layer 2 thrown from the position at bearings a third of a turn
// apart from a random start bearing (plus the drift velocity when one is given), rising, growing
// to 2.4 times their size and turning a little; their lives are divided by `speed`, their clocks
// start at `start_clock`, and they show from their first update on. Always true.
bool SpawnSmokeTrio(const D3DXVECTOR3& position, D3DCOLOR colour, float size, const D3DXVECTOR3* velocity,
                    double start_clock, double speed);

}  // namespace tovrane::efEffect
