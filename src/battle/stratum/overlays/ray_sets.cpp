// The facing rays and the diagonals, each ray asked of the floor (so equal rays are shared).
#include "battle/stratum/overlays/ray_sets.h"

#include "battle/stratum/overlays/grid_overlays.h"
#include "battle/stratum/overlays/line_overlays.h"

namespace tovrane::stratum::implement_t {
namespace {

// The last column or row of a rectangle (right and bottom are exclusive).
std::int32_t last(const std::int32_t end) {
  // Subtracts as unsigned so that the lowest integer wraps instead of overflowing; an end of 7
  // gives 6.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(end) - 1u);
}

}  // namespace

grid_dir_t::grid_dir_t(floor_t& floor, const h_rect_t<int>& rect_, const std::int32_t direction_)
    : direction(direction_), rect(rect_) {
  // Each ray is kept by a shared pointer, so it lives at least as long as this set. The narrowing
  // loses nothing, as the coordinates come from 32-bit bounds.
  const auto ray = [&](const std::int64_t x, const std::int64_t y) {
    rays.push_back(dir_ray(floor, {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)}, direction,
                           facing_ray_colour));
  };
  const std::int32_t right = last(rect.right), bottom = last(rect.bottom);
  switch (direction) {
    case 0:
      // With left 3, right 6 and top 4, rays start from (3,4), (4,4) and (5,4); an empty side
      // gives none.
      for (std::int64_t x = rect.left; x < rect.right; ++x) ray(x, rect.top);
      break;
    case 1: ray(right, rect.top); break;
    case 2:
      for (std::int64_t y = rect.top; y < rect.bottom; ++y) ray(right, y);
      break;
    case 3: ray(right, bottom); break;
    case 4:
      for (std::int64_t x = rect.left; x < rect.right; ++x) ray(x, bottom);
      break;
    case 5: ray(rect.left, bottom); break;
    case 6:
      for (std::int64_t y = rect.top; y < rect.bottom; ++y) ray(rect.left, y);
      break;
    case 7: ray(rect.left, rect.top); break;
    // Negative directions also end here, leaving rays empty.
    default: break;
  }
}

grid_oblique_t::grid_oblique_t(floor_t& floor, const h_rect_t<int>& rect_) : rect(rect_) {
  const std::int32_t right = last(rect.right), bottom = last(rect.bottom);
  // Each ray leaves from the corner its direction points away from. For columns 3 to 5 and rows 4
  // to 5 the starts are (5,4), (5,5), (3,5) and (3,4); a one-cell rectangle starts all four from
  // the same cell.
  rays = {dir_ray(floor, {right, rect.top}, 1, diagonal_ray_colour),
          dir_ray(floor, {right, bottom}, 3, diagonal_ray_colour),
          dir_ray(floor, {rect.left, bottom}, 5, diagonal_ray_colour),
          dir_ray(floor, {rect.left, rect.top}, 7, diagonal_ray_colour)};
}

}  // namespace tovrane::stratum::implement_t
