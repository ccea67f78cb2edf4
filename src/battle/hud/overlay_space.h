// The space of the HUD's overlay effects: the viewport and world matrix through which a screen
// point of an overlay effect becomes a world point. Process-wide values; the HUD may change
// them when it lays out its overlay. Main thread only.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::Interface {

// {0, 0, 1280, 720, 0, 1} until changed.
D3DVIEWPORT9& overlay_viewport();
// The identity until changed.
D3DXMATRIX& overlay_world();

}  // namespace tovrane::Interface
