// The view record's refresh.
#include "core/scene3d/render_state.h"

#include <cmath>
#include <cstring>

#include "device/d3d/d3d_application.h"

namespace tovrane::core {

// One record for the whole program. Render states keep a pointer to its `current`, so a refresh
// changes what they see.
view_record_t& view_record() {
  static view_record_t record;
  return record;
}

void refresh_view_record() {
  const D3DApplication* const app = GetD3DApplication();
  // Without an application the last values stay in force.
  if (!app) return;
  view_record_t& record = view_record();
  view_t& view = record.current;
  view.viewport = app->viewport;
  view.view = app->view;
  view.projection = app->projection;
  D3DXMatrixIdentity(&view.world);
  D3DXMATRIX view_projection;
  D3DXMatrixMultiply(&view_projection, &view.view, &view.projection);
  D3DXMatrixMultiply(&view.view_projection_world, &view_projection, &view.world);
  view.eye = app->eye;
  view.look_at = app->look_at;
  view.up = app->up;
  const D3DXVECTOR3 look = view.look_at - view.eye;
  view.distance = D3DXVec3Length(&look);
  // Yaw is 0 when looking along +z, and pitch is positive when looking down: a look of (0, -1, 1)
  // gives pi/4. If eye and target coincide, pitch is set to pi/2 to avoid dividing by zero.
  view.yaw = std::atan2(look.x, look.z);
  view.pitch = view.distance == 0.0f ? static_cast<float>(M_PI / 2) : std::asin(-look.y / view.distance);
  D3DXVec3Normalize(&view.direction, &look);
  const D3DXVECTOR3 flat(look.x, 0.0f, look.z);
  D3DXVec3Normalize(&view.horizontal_direction, &flat);
  const bool changed = std::memcmp(&record.revised_viewport, &view.viewport, sizeof view.viewport) != 0 ||
                       !(record.revised_view_projection == view_projection);
  if (changed) {
    record.revised_viewport = view.viewport;
    record.revised_view_projection = view_projection;
    // The revision moves only when the viewport or view-projection differs from the last one
    // counted, and it skips 0 when it wraps.
    if (++record.revision == 0) record.revision = 1;
  }
}

}  // namespace tovrane::core
