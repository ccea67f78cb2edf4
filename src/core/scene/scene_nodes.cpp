// The letterbox bars and the world-transform restore.
#include "core/scene/scene_nodes.h"

#include <climits>

#include "core/graphic/matrices.h"
#include "core/graphic/world_matrix.h"
#include "device/d3d/d3d_application.h"

namespace tovrane::core {

// Two draw nodes that work on the device around a scene's own drawing, one blackening the margins
// and one resetting the world transform. For the bars, a screen from x 240 to 1680 in a 1920-wide
// client gives 0–240 and 1680–1920; with no margin both stay zero-sized.
letterbox_t::letterbox_t(const RECT& screen, const int client_width, const int client_height)
    : draw::node_t(INT_MAX - 1, 1.0f), bars{} {
  if (screen.left >= 1) {
    bars[0] = {0, 0, screen.left, client_height};
    bars[1] = {screen.right, 0, client_width, client_height};
  } else if (screen.top >= 1) {
    bars[0] = {0, 0, client_width, screen.top};
    bars[1] = {0, screen.bottom, client_width, client_height};
  }
}

void letterbox_t::draw(const draw::state_t& /*state*/) {
  if (IDirect3DDevice9* const device = GetD3DDevice()) {
    device->Clear(2, bars, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 0.0f, 0);
  }
}

void restore_t::draw(const draw::state_t& /*state*/) { set_world_transform(*graphic::shared_view_matrix()); }

}  // namespace tovrane::core
