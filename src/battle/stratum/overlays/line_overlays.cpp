// The grid lines, cell marks and rays.
#include "battle/stratum/overlays/line_overlays.h"

#include "app/shell_state.h"
#include "battle/stratum/overlays/overlay_geometry.h"

namespace tovrane::stratum::implement_t {
namespace {

// Marks and rays are drawn three times as wide as the grid.
void widen(ID3DXLine* const line) {
  // Replaces the width set by the base constructor, so a scale of 2 gives 6; the line is null when
  // it could not be created.
  if (line) line->SetWidth(static_cast<float>(3.0 * ShellState().screen_scale));
}

}  // namespace

// The source base is listed first, so the points exist before base_line_t stores a pointer to them
// and are destroyed after it.
grid_line_t::grid_line_t(const std::weak_ptr<grid_line_t>& self, floor_t& floor)
    : shared_source_t<2>(build_grid_line_list(floor)), base_line_t<2>(self, floor, *source, grid_line_colour, 0) {}

// Bases are initialised before members, so cell_squares has read cells_ by the time it is moved
// into cells.
raw_grid_pts_t::raw_grid_pts_t(const std::weak_ptr<raw_grid_pts_t>& self, const floor_t& floor,
                               std::vector<horizontal_t<int>> cells_, const D3DCOLOR colour_)
    : unique_source_t<5>(cell_squares(cells_)),
      base_line_t<5>(self, floor, source, colour_, 0),
      cells(std::move(cells_)) {
  widen(line.get());
}

raw_grid_dir_t::raw_grid_dir_t(const std::weak_ptr<raw_grid_dir_t>& self, const floor_t& floor,
                               const horizontal_t<int> start_, const std::int32_t direction_, const D3DCOLOR colour_,
                               const std::int32_t p)
    : unique_source_t<5>(build_ray_squares(floor, start_, direction_)),
      base_line_t<5>(self, floor, source, colour_, p),
      start(start_),
      direction(direction_) {
  // Runs in the body because the line exists only once base_line_t is constructed.
  widen(line.get());
}

}  // namespace tovrane::stratum::implement_t
