// What a render node gets for one layer of a 3D scene: the view as of this draw, the layer,
// the draw's stamp and whether fog is on. The view record is one global record that the 3D
// part refreshes at every draw.
#pragma once

#include <cstdint>

#include "core/scene3d/has_3d.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::core {

// The view of this draw, as render nodes see it.
struct view_t {
  D3DVIEWPORT9 viewport;
  D3DXMATRIX view;
  D3DXMATRIX projection;
  D3DXMATRIX world;                  // the identity
  D3DXMATRIX view_projection_world;  // view x projection x world
  D3DXVECTOR3 eye;
  D3DXVECTOR3 look_at;
  D3DXVECTOR3 up;
  float distance;                    // from the eye to the look-at point
  float yaw;                         // atan2 of the look direction's x over its z
  float pitch;                       // asin of minus its y over the distance; pi/2 at distance 0
  D3DXVECTOR3 direction;             // normalised look direction
  D3DXVECTOR3 horizontal_direction;  // the same with y set to 0, normalised
};

struct view_record_t {
  // Counts changes of the viewport or the view-projection product (never 0 after a change).
  std::uint32_t revision = 0;
  D3DVIEWPORT9 revised_viewport{};
  D3DXMATRIX revised_view_projection{};
  view_t current{};
};

// The one record.
view_record_t& view_record();
// Refreshes the record from the device layer's application record.
void refresh_view_record();

}  // namespace tovrane::core

namespace tovrane::render {

struct state_t {
  const core::view_t* view;
  core::has_3d_t::LAYER layer;
  std::uint32_t draw_stamp;
  std::uint8_t fog;
  std::uint8_t reserved = 0;
};

}  // namespace tovrane::render
