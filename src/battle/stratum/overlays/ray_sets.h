// Rays that go together: the facing rays of a unit's rectangle (one per cell of the side it
// faces, or one from the corner for a diagonal) and the four diagonals from its corners.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/stratum/grid_types.h"
#include "platform/d3d9/d3d9_types.h"

namespace tovrane::stratum {
class floor_t;
}

namespace tovrane::stratum::implement_t {

class raw_grid_dir_t;

inline constexpr D3DCOLOR facing_ray_colour = 0xFFFF8000;
inline constexpr D3DCOLOR diagonal_ray_colour = 0xFFFFFF00;

class grid_dir_t {
 public:
  // No ray for a direction of 8 or more.
  grid_dir_t(floor_t& floor, const h_rect_t<int>& rect, std::int32_t direction);

  const std::int32_t direction;
  const h_rect_t<int> rect;
  std::vector<std::shared_ptr<raw_grid_dir_t>> rays;
};

class grid_oblique_t {
 public:
  grid_oblique_t(floor_t& floor, const h_rect_t<int>& rect);

  const h_rect_t<int> rect;
  std::array<std::shared_ptr<raw_grid_dir_t>, 4> rays;  // directions 1, 3, 5, 7
};

}  // namespace tovrane::stratum::implement_t
