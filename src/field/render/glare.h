// Glare: the frame is drawn into a screen-sized scene target, shrunk into a small glare image,
// and laid back over itself darkened, with additive copies of the glare image grown in every
// direction (or stretched along a few directions) so bright parts bleed into their
// surroundings.
#pragma once

#include <vector>

#include "device/d3d/texture.h"
#include "platform/d3d9/d3d9.h"

namespace tovrane {

struct SFieldSetting;

// Keeps, makes or releases the "SCENE" target (the back buffer's size) and the "GLARE" target
// (an eighth of the base size, divided by the divisor) as the settings' glare values, the
// GlareEnable setting and the glare feature bit ask; a failure clears the bit.
void PrepareGlareTargets(const SFieldSetting& settings, UINT base_size, UINT divisor);

// One additive copy of the glare image: where it is drawn and in which grey.
struct GlareCopy {
  D3DFloatRect rect;
  D3DCOLOR color;
};
// The copies over the viewport rectangle for a back buffer of that size: with fewer than two
// directions, the rectangle grown on every side step by step; else the rectangle stretched
// towards each direction step by step. At most GlareMostCopies (the settings' bounded counts).
std::vector<GlareCopy> GlareCopies(const D3DFloatRect& viewport, const SFieldSetting& settings,
                                   UINT back_buffer_width, UINT back_buffer_height);

// Lays the scene target over the viewport of the caller's target, with the glare when there
// is a glare image (and settings to read its values from). Nothing without a scene target.
void DrawGlare(D3DTexture* target, const RECT& viewport, const SFieldSetting* settings);

}  // namespace tovrane
