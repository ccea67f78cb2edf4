// The two element effects the blunt hits start whose classes come with their own families: the
// smoke puff (a smoke cloud of scale 1 from the centre out, a puff every 12 ms, begun 0.2 s into
// its rise) and the lightning volt along the ground. Until those classes are in the library these
// make nothing, so the hits show everything else of theirs. Main thread only.
#pragma once

#include "effect/runtime/effect.h"
#include "platform/d3d9/d3d9.h"

namespace tovrane::efEffect {

// A smoke cloud at the position whose puffs reach out to `radius` in the colour, 0.2 s into its
// rise. Nothing yet: the smoke cloud's own family brings it.
void SpawnHitPuff(const D3DXVECTOR3& position, float radius, D3DCOLOR colour);

// The lightning volt that runs `length` along the ground from `base`, turned by `angle`, `width`
// wide, registered, its clock starting at `start_clock`; the volt, or null while the volt's own
// family is not in the library (as now).
CEffect* SpawnHitVolt(float angle, float length, const D3DXVECTOR3& base, float width, double start_clock);

}  // namespace tovrane::efEffect
