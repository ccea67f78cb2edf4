// The two images of the water surface drawn before the frame: the scene mirrored in the water
// plane (with the sky strip above it) into the reflection target, and the scene seen from below
// the surface into the under-water target. The water shader of the main pass reads both.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane {

class CFieldMap;
struct SFieldSetting;

// The camera mirrored in the water plane, and the turn that takes the upright onto the water
// normal (the sky strip is turned by it once, the camera's up by it twice).
struct MirroredCamera {
  D3DXVECTOR3 eye, look_at, up, axis;
  float angle;
};
MirroredCamera MirrorCamera(const D3DXVECTOR3& eye, const D3DXVECTOR3& look_at, const D3DXVECTOR3& water_normal,
                            const D3DXPLANE& water_plane);

// What the frame had before the passes: lighting, ambient, fog and its colour, and the light
// colour (light 0's diffuse while lighting is on, else white).
struct FrameLighting {
  DWORD lighting, ambient, fog, fog_color;
  D3DCOLOR light_color;
};
FrameLighting ReadFrameLighting();

// The reflection pass into the reflection target, when it exists; the camera, projection and
// clip plane are as before afterwards.
void DrawReflectionPass(CFieldMap* map, const SFieldSetting* settings, const FrameLighting& frame);
// The under-water pass into the under-water target (cleared white), when it exists.
void DrawUnderWaterPass(CFieldMap* map);

}  // namespace tovrane
