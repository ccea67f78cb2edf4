// The one normal a lit 3D sprite is drawn with: the scene's lights at the sprite, weighed by
// lightness and attenuation, each leaned half-way to the camera's line of sight and blended
// strongest first.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane {

inline constexpr int kSpriteLightSlots = 8;

// The normal at `anchor` for the lights of the slots whose `enabled` entry is set; without a
// light that counts, the direction from the anchor to the eye. A point or spot light past its
// range, or whose attenuation denominator is not positive, does not count.
D3DXVECTOR3 SpriteLightNormal(const D3DXVECTOR3& anchor, const D3DXVECTOR3& eye,
                              const D3DLIGHT9 (&lights)[kSpriteLightSlots], const bool (&enabled)[kSpriteLightSlots]);

// The same with the device's lights 0 to 7.
D3DXVECTOR3 DeviceSpriteLightNormal(IDirect3DDevice9* device, const D3DXVECTOR3& anchor, const D3DXVECTOR3& eye);

}  // namespace tovrane
