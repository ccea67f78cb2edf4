// The box overlay's construction, projection, pulse and drawing.
#include "battle/stratum/overlays/box_overlay.h"

#include <algorithm>
#include <cmath>

#include "battle/stratum/floor.h"
#include "battle/stratum/overlays/overlay_geometry.h"
#include "core/graphic/saved_states.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/graphic_texture.h"
#include "tlib/rounding.h"

namespace tovrane::stratum::implement_t {
namespace {

constexpr std::int32_t box_full_priority = full_pass_priority(0), box_see_through_priority = 6;

// The colour's alpha times the pulse factor, rounded half to even and held in 0-255.
D3DCOLOR pulsed(const D3DCOLOR colour, const double factor) {
  const double alpha = round_even_double(static_cast<double>(colour >> 24) * factor);
  const DWORD byte = alpha > 255.0 ? 255u : alpha > 0.0 ? static_cast<DWORD>(alpha) : 0u;
  return byte << 24 | (colour & 0x00FFFFFFu);
}

}  // namespace

base_box_n::drawer_t::drawer_t(const std::int32_t priority, const std::int32_t colour_index_,
                               const std::uint8_t depth_test_, base_box_n* const owner_)
    : draw::node_t(priority), advancer::node_t(priority), colour_index(colour_index_), depth_test(depth_test_),
      owner(owner_) {}

void base_box_n::drawer_t::advance(const advancer::state_t& state) {
  if (!state.running) return;
  phase += 2.0 * state.frame_time;
  factor = std::fabs(std::cos(phase));
}

void base_box_n::drawer_t::draw(const draw::state_t& /*state*/) {
  base_box_n& box = *owner;
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (box.indices.empty() || !device) return;
  const D3DCOLOR diffuse = pulsed(box.colours[colour_index], factor);
  for (vertex_t& vertex : box.vertices) vertex.diffuse = diffuse;
  scoped_stage_texture_t texture(0);
  texture.set(nullptr);
  const graphic::scoped_fvf_t fvf(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  const graphic::scoped_states_t states{
      graphic::render_setting(D3DRS_ALPHATESTENABLE, FALSE), graphic::render_setting(D3DRS_ZWRITEENABLE, FALSE),
      graphic::render_setting(D3DRS_ZENABLE, depth_test), graphic::render_setting(D3DRS_CULLMODE, D3DCULL_NONE)};
  const std::size_t boxes = std::min(box.indices.size() / 6, box.vertices.size() / 4);
  for (std::size_t first = 0; first < boxes; first += boxes_per_draw) {
    const std::size_t count = std::min(boxes_per_draw, boxes - first);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(count * 4), static_cast<UINT>(count * 2),
                                   &box.indices[first * 6], D3DFMT_INDEX16, &box.vertices[first * 4],
                                   sizeof(vertex_t));
  }
}

base_box_n::base_box_n(const std::weak_ptr<base_box_n>& self, const floor_t& floor, const D3DXVECTOR3* const corners_,
                       const std::int32_t boxes, const D3DCOLOR colour)
    : node_t(box_full_priority),
      corners(corners_),
      corner_count(boxes * 4),
      projected(static_cast<std::size_t>(corner_count)),
      colours{pass_colour(colour, full_pass_alpha), pass_colour(colour, see_through_alpha)} {
  if (floor.draw_nodes) floor.draw_nodes->add(self.lock());
  drawers[0] = std::make_shared<drawer_t>(box_full_priority, 0, TRUE, this);
  drawers[1] = std::make_shared<drawer_t>(box_see_through_priority, 1, FALSE, this);
  for (const std::shared_ptr<drawer_t>& drawer : drawers) {
    if (floor.draw_nodes) floor.draw_nodes->add(drawer);
    if (floor.advancer_nodes) floor.advancer_nodes->add(drawer);
  }
}

void base_box_n::prepare(const draw::state_t& /*state*/) {
  if (!project_when_moved(seen_revision, corners, projected)) return;
  vertices.resize(projected.size());
  std::size_t written = 0;
  for (std::size_t first = 0; first + 4 <= projected.size(); first += 4) {
    if (!any_point_on_screen(&projected[first], 4)) continue;
    for (std::size_t i = 0; i < 4; ++i) {
      vertex_t& vertex = vertices[written++];
      const D3DXVECTOR3& point = projected[first + i];
      vertex.x = point.x;
      vertex.y = point.y;
      vertex.z = point.z;
    }
  }
  vertices.resize(written);
  const std::size_t needed = written / 4 * 6;
  if (indices.size() < needed) {
    indices.resize(needed);
    for (std::size_t box = 0; box < written / 4; ++box) {
      // Each run of boxes is indexed from its first vertex.
      const auto base = static_cast<std::uint16_t>(box % boxes_per_draw * 4);
      const std::uint16_t quad[6] = {0, 1, 2, 2, 3, 0};
      for (std::size_t i = 0; i < 6; ++i) indices[box * 6 + i] = static_cast<std::uint16_t>(base + quad[i]);
    }
  } else {
    indices.resize(needed);
  }
}

raw_grid_box_t::raw_grid_box_t(const std::weak_ptr<raw_grid_box_t>& self, const floor_t& floor,
                               std::vector<horizontal_t<int>> cells_, const D3DCOLOR colour)
    : unique_source_t<4>(cell_corners(cells_)), base_box_t(self, floor, source, colour), cells(std::move(cells_)) {}

}  // namespace tovrane::stratum::implement_t
