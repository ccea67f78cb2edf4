// The lightning volt the blunt hits start along the ground, whose class comes with its own
// family. Until that class is in the library this makes nothing, so the hits show everything
// else of theirs. Main thread only.
#pragma once

#include "effect/runtime/effect.h"
#include "platform/d3d9/d3d9.h"

namespace tovrane::efEffect {

// The lightning volt that runs `length` along the ground from `base`, turned by `angle`, `width`
// wide, registered, its clock starting at `start_clock`; the volt, or null while the volt's own
// family is not in the library (as now).
CEffect* SpawnHitVolt(float angle, float length, const D3DXVECTOR3& base, float width, double start_clock);

}  // namespace tovrane::efEffect
