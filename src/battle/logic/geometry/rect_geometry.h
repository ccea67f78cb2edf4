// Whole-cell geometry of unit and object areas: adjacency, the corner distances every range,
// target and placement rule measures with, and two vector helpers of the action resolver.
// Areas larger than one cell are measured to their four corner cells, not to their edges, so a
// cell beside the middle of a wide area measures to the nearer corner.
//
// Differences are taken in 64 bits and distances saturate at INT32_MAX: an area off the floor
// (every side 0x80000000) gives a large distance, never an overflow.
#pragma once

#include <cstdint>

#include "battle/stratum/grid_types.h"

namespace tovrane::battle::logic {

// True when `b` overlaps `a` grown by one cell on every side: two one-cell areas on the same
// cell or one step apart (diagonals included) are adjacent.
bool is_adjacent_rect(const h_rect_t<int>& a, const h_rect_t<int>& b);

// The smallest Chebyshev distance from the cell to a corner cell of `rect`: (left, top),
// (right - 1, top), (left, bottom - 1), (right - 1, bottom - 1).
std::int32_t rect_distance(horizontal_t<int> cell, const h_rect_t<int>& rect);
// The same with the Manhattan distance.
std::int32_t rect_distance_ex(horizontal_t<int> cell, const h_rect_t<int>& rect);
// The smallest Chebyshev distance between a corner cell of `a` and one of `b` (the plain
// distance of two one-cell areas).
std::int32_t rect_gap_distance(const h_rect_t<int>& a, const h_rect_t<int>& b);
// The same with the Manhattan distance (the route step's distance between unit areas).
std::int32_t unit_rect_distance(const h_rect_t<int>& a, const h_rect_t<int>& b);

// The Chebyshev distance of two cells.
std::int32_t cell_distance(horizontal_t<int> a, horizontal_t<int> b);
// `rect_distance` of the cell to the rectangle (for a one-cell rectangle, the distance to it).
std::int32_t rect_cell_distance(const h_rect_t<int>& rect, horizontal_t<int> cell);

// sqrt(a * a + b * b) in single precision.
float vec2_length(float a, float b);
struct polar_t {
  float angle;   // atan2(y, x), radians
  float length;
};
polar_t vec2_to_polar(float x, float y);

}  // namespace tovrane::battle::logic
