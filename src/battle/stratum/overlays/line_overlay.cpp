// The line overlay's construction, projection, drawing and device-reset listener.
#include "battle/stratum/overlays/line_overlay.h"

#include "app/shell_state.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/overlays/overlay_geometry.h"
#include "core/graphic/saved_states.h"
#include "core/scene3d/render_state.h"
#include "device/d3d/d3d_application.h"

namespace tovrane::stratum::implement_t {

// Draws one set of polylines twice through a single ID3DXLine, which the overlay owns and its two
// drawers borrow. The overlay's prepare rebuilds the list of visible polylines after a camera
// change, and each drawer's draw reads that list and the line through a plain owner pointer, so
// prepare has to run before the drawers and the overlay has to outlive their use. The reset
// listener works on the same line.
base_line_t<0>::drawer_t::drawer_t(const draw::priority_id priority, const D3DCOLOR colour_,
                                   const std::uint8_t depth_test_, const base_line_t<0>* const owner_)
    : node_t(priority), colour(colour_), depth_test(depth_test_), owner(owner_) {}

void base_line_t<0>::drawer_t::draw(const draw::state_t& /*state*/) {
  ID3DXLine* const line = owner->line.get();
  if (!line) return;
  const graphic::scoped_states_t states{graphic::render_setting(D3DRS_ZWRITEENABLE, FALSE),
                                        graphic::render_setting(D3DRS_ZENABLE, depth_test)};
  // Ends what was begun and gives the reference back, also when a draw throws.
  struct line_use_t {
    // The guard holds its own reference, so the line lasts until End and Release have both run.
    explicit line_use_t(ID3DXLine* const used) : line(used) { line->AddRef(); }
    ~line_use_t() {
      if (begun) line->End();
      line->Release();
    }
    line_use_t(const line_use_t&) = delete;
    line_use_t& operator=(const line_use_t&) = delete;
    ID3DXLine* line;
    bool begun = false;
  } use(line);
  // When Begin fails, begun stays false: the draws below are still tried, but no End is sent for
  // it.
  use.begun = SUCCEEDED(line->Begin());
  const D3DXMATRIX& view_projection = core::view_record().revised_view_projection;
  const std::vector<D3DXVECTOR3>& visible = owner->visible;
  const auto n = static_cast<std::size_t>(owner->points_per_polyline);
  // Each call gets exactly one polyline, so neighbouring squares are not joined: with n = 5 and 10
  // points it draws from 0 and 5.
  for (std::size_t first = 0; first + n <= visible.size(); first += n) {
    line->DrawTransform(&visible[first], static_cast<DWORD>(n), &view_projection, colour);
  }
}

base_line_t<0>::base_line_t(const std::weak_ptr<base_line_t>& self, const floor_t& floor,
                            const D3DXVECTOR3* const world_points_, const std::int32_t polylines,
                            const std::int32_t points_per_polyline_, const D3DCOLOR colour_, const std::int32_t p)
    : node_t(full_pass_priority(p)),
      points_per_polyline(points_per_polyline_),
      world_points(world_points_),
      point_count(polylines * points_per_polyline_),
      projected(static_cast<std::size_t>(point_count)),
      colour(colour_) {
  // Room for every point is taken here, so refilling the list in prepare does not reallocate.
  visible.reserve(static_cast<std::size_t>(point_count));
  ID3DXLine* made = nullptr;
  if (IDirect3DDevice9Ex* const device = GetD3DDevice(); device && SUCCEEDED(D3DXCreateLine(device, &made))) {
    line.reset(made);
  }
  if (line) {
    line->SetAntialias(TRUE);
    line->SetWidth(static_cast<float>(ShellState().screen_scale));
  }
  if (floor.draw_nodes) floor.draw_nodes->add(self.lock());
  // The alpha is scaled for each pass: white 0xFFFFFFFF becomes 0xBFFFFFFF here and 0x40FFFFFF in
  // the see-through drawer below.
  drawers[0] = std::make_shared<drawer_t>(full_pass_priority(p), pass_colour(colour, full_pass_alpha), TRUE, this);
  drawers[1] = std::make_shared<drawer_t>(static_cast<draw::priority_id>(static_cast<std::uint32_t>(p) + 6u),
                                          pass_colour(colour, see_through_alpha), FALSE, this);
  if (floor.draw_nodes) {
    for (const std::shared_ptr<drawer_t>& drawer : drawers) floor.draw_nodes->add(drawer);
  }
  // Registered last, when the members the callback reads are set; the destructor has to pass the
  // same function and pointer to undo it.
  D3DApplication::AddResetCallback(&base_line_t::on_device_reset, this);
}

base_line_t<0>::~base_line_t() {
  // Goes first, so that a reset cannot call back into an object whose line is being released.
  D3DApplication::RemoveResetCallback(&base_line_t::on_device_reset, this);
  for (std::shared_ptr<drawer_t>& drawer : drawers) drawer.reset();
  line.reset();
}

void base_line_t<0>::prepare(const draw::state_t& /*state*/) {
  // With an unmoved camera the previous visible list stays in use.
  if (!project_when_moved(seen_revision, world_points, projected)) return;
  visible.clear();
  const auto n = static_cast<std::size_t>(points_per_polyline);
  for (std::size_t first = 0; first + n <= projected.size(); first += n) {
    if (any_point_on_screen(&projected[first], n)) {
      // The test uses projected points but the world points are copied, because DrawTransform
      // applies the view-projection itself; both arrays share their indexes.
      visible.insert(visible.end(), world_points + first, world_points + first + n);
    }
  }
}

void base_line_t<0>::on_device_reset(const int phase, int /*succeeded*/, void* const user) {
  ID3DXLine* const line = static_cast<base_line_t*>(user)->line.get();
  if (!line) return;
  // Phase 0 comes before the reset, when a D3DX line must let go of its device resources; other
  // phases take them up again.
  if (phase == 0) {
    line->OnLostDevice();
  } else {
    line->OnResetDevice();
  }
}

}  // namespace tovrane::stratum::implement_t
