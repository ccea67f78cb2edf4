// World points on the logical screen, as the overlays that follow a figure place themselves.
#pragma once

#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::Interface {

// A world point projected with the current view (back-buffer pixels and depth).
struct screen_point_t {
  D3DXVECTOR3 pixel;
  // The depth lies inside the open interval (0, 1).
  bool on_screen() const { return pixel.z > 0.0f && pixel.z < 1.0f; }
};

screen_point_t project_to_screen(const D3DXVECTOR3& world);

// Back-buffer pixels to the logical screen: the letterbox offset taken off, divided by the
// screen scale.
float logical_x(float pixel_x);
float logical_y(float pixel_y);
// The screen scale as the overlays compute with it.
double overlay_screen_scale();

}  // namespace tovrane::Interface
