// The field renderer's frame: the shared images and targets the settings and the loaded maps
// call for, the clear and the background (flat, pipe, sphere or landscape image), the scene
// draw of the main pass and the render hook's frame-end stage. The device's render states,
// render target and the samplers' and stages' states are as before afterwards.
#pragma once

#include <cstdint>

#include "platform/d3d9/d3d9.h"

namespace tovrane {

class CFieldMap;
class D3DTexture;
struct SFieldSetting;

// The side of the passes' square targets: the smallest power of two that is at least 256 and at
// least the smaller side of the back buffer.
UINT RenderTargetBaseSize(UINT back_buffer_width, UINT back_buffer_height);

// Draws the map (null: the first live map) into the target (null: the back buffer), inside the
// rectangle (null: the whole target) with the settings (null: no preparation, no clear, no
// background). 0.
int RenderField(D3DTexture* target, const SFieldSetting* settings, const RECT* rectangle, CFieldMap* map);
// What the settings and the maps' feature flags call for: the size divisor during loads, the
// features the device cannot give dropped, the background image loaded.
void PrepareRenderTargets(const SFieldSetting& settings, CFieldMap* map);
// The ground plane at the settings' landscape height up to the horizon, textured with the
// image in the colour, inside the rectangle, seen from the current camera.
void DrawLandscape(const RECT& rectangle, D3DTexture* image, D3DCOLOR color, const SFieldSetting& settings);

// The background colour: the settings' colour (for the landscape, when 0, the fog colour when
// fog is on, else opaque black), every channel times the light factor.
D3DCOLOR BackgroundColor(const SFieldSetting& settings, bool landscape, bool fog_on, D3DCOLOR fog_color);

}  // namespace tovrane
