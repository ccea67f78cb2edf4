// Pulling a drawn position toward the camera, so that a thing stands out in front of what is
// near it without changing where it is on the field.
#pragma once

#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::graphic {

// Moves `position` toward `eye` by `distance`, but never nearer than 5 units unless it already
// was; multiplies `factor` by how much the apparent size changed. False when nothing moved.
bool pull_toward_camera(D3DXVECTOR3& position, float& factor, float distance, const D3DXVECTOR3& eye);

}  // namespace tovrane::graphic
