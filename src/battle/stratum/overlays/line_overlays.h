// The line overlays of the floor: the whole floor's grid lines (white, a pixel wide at the
// display scale), square marks on chosen cells, and a ray of squares from a cell in one
// direction (both three times as wide, in the caller's colour).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/stratum/grid_types.h"
#include "battle/stratum/overlays/line_overlay.h"

namespace tovrane::stratum::implement_t {

inline constexpr D3DCOLOR grid_line_colour = 0xFFFFFFFF;

class grid_line_t : public shared_source_t<2>, public base_line_t<2> {
 public:
  grid_line_t(const std::weak_ptr<grid_line_t>& self, floor_t& floor);
};

class raw_grid_pts_t : public unique_source_t<5>, public base_line_t<5> {
 public:
  raw_grid_pts_t(const std::weak_ptr<raw_grid_pts_t>& self, const floor_t& floor,
                 std::vector<horizontal_t<int>> cells, D3DCOLOR colour);

  const std::vector<horizontal_t<int>> cells;
};

class raw_grid_dir_t : public unique_source_t<5>, public base_line_t<5> {
 public:
  raw_grid_dir_t(const std::weak_ptr<raw_grid_dir_t>& self, const floor_t& floor, horizontal_t<int> start,
                 std::int32_t direction, D3DCOLOR colour, std::int32_t p);

  const horizontal_t<int> start;
  const std::int32_t direction;
};

}  // namespace tovrane::stratum::implement_t
