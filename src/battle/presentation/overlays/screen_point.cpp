// Projection of world points with the view of the last 3D draw.
#include "battle/presentation/overlays/screen_point.h"

#include "app/shell_state.h"
#include "core/scene3d/render_state.h"
#include "device/d3d/shell_globals.h"

namespace tovrane::Interface {

// Projects world points to back-buffer pixels with the current view record, and converts such
// pixels to logical coordinates using the shell's screen rectangle and scale.
screen_point_t project_to_screen(const D3DXVECTOR3& world) {
  const core::view_t& view = core::view_record().current;
  screen_point_t out{};
  D3DXVec3Project(&out.pixel, &world, &view.viewport, nullptr, nullptr, &view.view_projection_world);
  return out;
}

double overlay_screen_scale() { return ShellState().screen_scale; }

float logical_x(const float pixel_x) {
  // With a left edge of 240 and a scale of 1.5, pixel 840 becomes 600 / 1.5 = 400.
  return (pixel_x - static_cast<float>(ShellGlobals().ScreenRect.left)) / static_cast<float>(overlay_screen_scale());
}

float logical_y(const float pixel_y) {
  return (pixel_y - static_cast<float>(ShellGlobals().ScreenRect.top)) / static_cast<float>(overlay_screen_scale());
}

}  // namespace tovrane::Interface
