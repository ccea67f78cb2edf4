// The floor grid's types: integer points and rectangles with a reserved none value, float points
// with NaN as none, the cell index, the floor cell record, and the size of the current floor.
#pragma once

#include <cstdint>
#include <limits>

#include "battle/rogue/map_cell.h"

namespace tovrane {

// A grid point: x the column (rightwards), y the row (downwards); 0x80000000 means none.
template <class T>
struct horizontal_t {
  T x, y;
  friend bool operator==(const horizontal_t&, const horizontal_t&) = default;
};

// A grid rectangle, right and bottom exclusive. Its first two fields double as a unit's point.
template <class T>
struct h_rect_t {
  T left, top, right, bottom;
  friend bool operator==(const h_rect_t&, const h_rect_t&) = default;
};

}  // namespace tovrane

namespace tovrane::stratum {

inline constexpr std::int32_t grid_none = INT32_MIN;
// A rectangle of one cell at the none point.
inline constexpr h_rect_t<int> unset_rect = {grid_none, grid_none, grid_none + 1, grid_none + 1};

// A float grid point in cell units; NaN means none.
struct grid_fpoint {
  float x, y;
};

// The cell index x + y * grid_width inside the grid, -1 for none.
enum grid_no : std::int32_t { grid_no_none = -1 };

// The floor cell record `cell_t` and its kinds come with the map generator that paints them
// (battle/rogue/map_cell.h).

// The record every position outside the grid reads: a wall with no room, not on the floor.
inline constexpr cell_t outside_cell = {-1, cell_wall, -1, 0, 0, {0, 0}};

// The size of the current floor, set when a floor is built; zero before the first.
inline std::int32_t grid_width = 0;
inline std::int32_t grid_height = 0;
inline std::int32_t grid_cell_count = 0;

}  // namespace tovrane::stratum
