// What the floor object keeps of the grid overlays: the whole-floor segment list, which every
// grid-line overlay of the floor shares, and weak references to the live overlays of each kind,
// so that asking again for an overlay that still lives returns it.
#pragma once

#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "battle/stratum/grid_types.h"
#include "platform/d3dx/d3dx9_math_types.h"

namespace tovrane::stratum {

namespace implement_t {
class grid_line_t;
class raw_grid_pts_t;
class raw_grid_box_t;
class raw_grid_dir_t;
class grid_dir_t;
class grid_oblique_t;
class grid_enclosed_t;
}  // namespace implement_t

// Orders rectangles by left, top, right, bottom.
struct rect_less {
  bool operator()(const h_rect_t<int>& a, const h_rect_t<int>& b) const {
    return std::tie(a.left, a.top, a.right, a.bottom) < std::tie(b.left, b.top, b.right, b.bottom);
  }
};

struct overlay_caches_t {
  // Two points a segment; built once for the floor.
  std::shared_ptr<const std::vector<D3DXVECTOR3>> grid_segments;
  std::weak_ptr<implement_t::grid_line_t> grid_line;
  std::vector<std::weak_ptr<implement_t::raw_grid_pts_t>> point_marks;
  std::vector<std::weak_ptr<implement_t::raw_grid_box_t>> cell_boxes;
  std::vector<std::weak_ptr<implement_t::raw_grid_dir_t>> rays;
  std::vector<std::weak_ptr<implement_t::grid_dir_t>> facing_rays;
  std::vector<std::weak_ptr<implement_t::grid_oblique_t>> diagonals;
  std::map<h_rect_t<int>, std::weak_ptr<implement_t::grid_enclosed_t>, rect_less> frames;
};

}  // namespace tovrane::stratum
