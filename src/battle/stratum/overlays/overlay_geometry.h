// The world points of the grid overlays (5 world units a cell, marks centred on their cells)
// and the camera test and projection their nodes share. An overlay with nothing to show gets
// one element of NaN points, which never lies on the screen.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/stratum/grid_types.h"
#include "platform/d3dx/d3dx9_math_types.h"

namespace tovrane::stratum {

class floor_t;

inline constexpr float line_height = 0.2f;   // grid lines, marks and rays above the floor
inline constexpr float box_height = 0.175f;  // filled boxes
inline constexpr float cell_half = 2.5f;     // half a cell: the grid's edges
inline constexpr float mark_half = 2.0f;     // half a mark or a box

// The colour of a drawing pass: the alpha scaled by scale / 255 (truncating), the red, green and
// blue unchanged. The full pass takes 191, the see-through pass 64.
constexpr std::uint32_t full_pass_alpha = 191, see_through_alpha = 64;
constexpr D3DCOLOR pass_colour(const D3DCOLOR colour, const std::uint32_t scale) {
  return (colour >> 24) * scale / 255 << 24 | (colour & 0x00FFFFFFu);
}

// The floor's segment list (two points a segment): the right and lower edge of every floor cell,
// its left and upper edge where the neighbour there is off the floor, so every edge is listed
// once and the outline is closed. Built on the first call and kept in the floor object.
std::shared_ptr<const std::vector<D3DXVECTOR3>> build_grid_line_list(floor_t& floor);
// One closed square (five points) for each cell.
std::vector<D3DXVECTOR3> cell_squares(const std::vector<horizontal_t<int>>& cells);
// The four corners of one box for each cell.
std::vector<D3DXVECTOR3> cell_corners(const std::vector<horizontal_t<int>>& cells);
// The squares of the floor cells from the start (not marked) in the direction, up to the first
// cell off the floor.
std::vector<D3DXVECTOR3> build_ray_squares(const floor_t& floor, horizontal_t<int> start, std::int32_t direction);

// When the camera record's revision differs from `seen_revision`, stores it and projects the
// points with the record's viewport and view-projection into `projected` (as many as `world`);
// false when nothing was projected.
bool project_when_moved(std::uint32_t& seen_revision, const D3DXVECTOR3* world, std::vector<D3DXVECTOR3>& projected);
// Whether one of the projected points lies in the screen's drawing rectangle (right and bottom
// exclusive).
bool any_point_on_screen(const D3DXVECTOR3* projected, std::size_t count);

}  // namespace tovrane::stratum
