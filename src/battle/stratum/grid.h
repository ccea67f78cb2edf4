// Helpers over the current floor's grid: cell indexes, point conversions, world coordinates of
// the 3D field (5 units a cell, rows flipped along Z) and the eight directions. All read the
// grid globals; comparisons are unsigned, so negative coordinates and none count as outside.
#pragma once

#include <cstdint>

#include "battle/stratum/grid_types.h"
#include "platform/d3dx/d3dx9_math_types.h"

namespace tovrane::stratum {

grid_no grid_index(horizontal_t<int> point);
grid_no grid_index_xy(std::int32_t x, std::int32_t y);
horizontal_t<int> grid_cell_from_index(std::int32_t index);

grid_fpoint grid_point_to_float(horizontal_t<int> point);
// NaN gives none; other values round to the nearest integer, ties to even.
horizontal_t<int> float_to_grid_point(grid_fpoint point);
grid_fpoint grid_rect_center(const h_rect_t<int>& rect);
grid_fpoint grid_rects_midpoint(const h_rect_t<int>& a, const h_rect_t<int>& b);

float grid_axis_to_world(float v, std::int32_t count, bool flip);
D3DXVECTOR3 fpoint_to_world(grid_fpoint point);
D3DXVECTOR3 fpoint_to_world_at_height(grid_fpoint point, float height);
D3DXVECTOR3 grid_to_world(const h_rect_t<int>& rect);
D3DXVECTOR3 grid_index_to_world(std::int32_t index);
// NaN when X and Z are both 0, else atan2(-Z, X) + pi/2; not wrapped.
float yaw_of_vector(const D3DXVECTOR3& vector);

// Directions 0-7 clockwise from up (row y - 1); 8 and above (unsigned) are no direction.
struct grid_offset {
  std::int32_t dx, dy;
  friend bool operator==(const grid_offset&, const grid_offset&) = default;
};
struct grid_vector {
  float dx, dy;
};
grid_offset dir_offset(std::int32_t direction);
grid_vector dir_unit_vector(std::int32_t direction);
// (direction + turn) mod 8 in 0-7 for any signed turn; -1 for no direction.
std::int32_t rotate_direction8(std::int32_t direction, std::int32_t turn);
// The direction nearest to a grid vector (y grows downward): atan2 plus a quarter turn, in
// eighths of a turn, rounded, modulo 8; -1 for the zero vector or NaN.
std::int32_t direction8_from_vector(float dx, float dy);
// The same with the eighths rounded half to even, in double precision (the battle logic's
// line and aim tests).
std::int32_t direction_of(double dx, double dy);
// The direction of an angle (radians, clockwise from up): the angle wrapped into one turn,
// times 8 / 6.2831855 in single precision, rounded with ties to even, modulo 8; -1 for NaN
// and for an infinite angle.
std::int32_t angle_to_direction(float angle);
// The direction of a grid vector worked out in single precision, as the battle's facings are:
// `angle_to_direction` of atan2(dy, dx) plus a quarter turn; -1 for a zero or NaN vector.
std::int32_t float_vector_direction(float dx, float dy);

}  // namespace tovrane::stratum
