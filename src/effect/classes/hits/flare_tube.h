// The flaring tube that the stat-up columns and the laser share: a 12-column band, 1.5 wide at its
// top rim and 1 at its foot, textured "effect09" three times around, that widens and collapses
// to the ground over 0.3 s while it turns a fortieth of a turn and fades toward its top rim.
// Main thread only (the global generator).
#pragma once

#include <cstdint>

#include "effect/easing/effect_easing.h"
#include "effect/models/effect_model.h"
#include "platform/d3d9/d3d9.h"

namespace tovrane::efEffect {

// Draws its angle (2 pi r) and makes the tube at the foot: (0.7 w, 4 w h, 0.7 w) large, growing
// to (w, 0, w), in the colour (its alpha at the foot, none at the top rim), its alpha faded in
// and out by the easing (full from 0.2 to 0.6 of its life). A tube whose band cannot be built
// stays registered for its life without texture or tracks, and null comes back.
CEffectModel* SpawnFlareTube(const D3DXVECTOR3& foot, D3DCOLOR colour, float width, float height, std::int32_t layer,
                             EasingFunction fade);

}  // namespace tovrane::efEffect
