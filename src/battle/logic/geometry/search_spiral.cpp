// The search spiral's cells.
#include "battle/logic/geometry/search_spiral.h"

#include <cmath>

namespace tovrane::battle::logic {
namespace {

// The first ring in front of facing 4 (even turns) and of facing 5 (odd turns).
constexpr horizontal_t<int> spiral_ring_even[8] = {{0, 1}, {-1, 0}, {1, 0}, {0, -1}, {-1, 1}, {1, -1}, {1, 1}, {-1, -1}};
constexpr horizontal_t<int> spiral_ring_odd[8] = {{-1, 1}, {-1, -1}, {1, -1}, {1, 1}, {-1, 0}, {1, 0}, {0, 1}, {0, -1}};

// Cell m (0 to 8h - 1) of the ring at distance h. Facing 4's ring starts below the centre and
// runs left, up the left side, along the top, down the right side and back; facing 5's starts
// at the lower left corner and runs up, right, down and back left.
horizontal_t<int> spiral_ring_cell(std::int64_t m, std::int64_t h, bool odd) {
  const auto at = [](std::int64_t x, std::int64_t y) { return horizontal_t<int>{static_cast<int>(x), static_cast<int>(y)}; };
  if (!odd) {
    if (m <= h) return at(-m, h);
    if (m <= 3 * h) return at(-h, h - (m - h));
    if (m <= 5 * h) return at(-h + (m - 3 * h), -h);
    if (m <= 7 * h) return at(h, -h + (m - 5 * h));
    return at(h - (m - 7 * h), h);
  }
  if (m <= 2 * h) return at(-h, h - m);
  if (m <= 4 * h) return at(-h + (m - 2 * h), -h);
  if (m <= 6 * h) return at(h, -h + (m - 4 * h));
  return at(h - (m - 6 * h), h);
}

horizontal_t<int> quarter_turned(const horizontal_t<int>& o, std::int32_t turns) {
  switch (turns) {
    case 1: return {-o.y, o.x};
    case 2: return {-o.x, -o.y};
    case 3: return {o.y, -o.x};
    default: return o;
  }
}

}  // namespace

horizontal_t<int> search_offset(std::int32_t n, std::int32_t direction) {
  if (direction < 0 || direction > 8 || n < 0) return spiral_none;
  if (n == 0) return {0, 0};
  const std::int32_t a = (direction + 4) % 8;
  const bool odd = a % 2 == 1;
  horizontal_t<int> cell;
  if (n <= 8) {
    cell = (odd ? spiral_ring_odd : spiral_ring_even)[n - 1];
  } else {
    auto f = static_cast<std::int64_t>(std::floor(std::sqrt(static_cast<double>(n))));
    if (f % 2 == 0) --f;
    const std::int64_t h = (f + 1) / 2;
    cell = spiral_ring_cell(n - f * f, h, odd);
  }
  return quarter_turned(cell, a / 2);
}

horizontal_t<int> search_cell(std::int32_t n, horizontal_t<int> centre, std::int32_t direction) {
  const horizontal_t<int> offset = search_offset(n, direction);
  if (offset == spiral_none) return spiral_none;
  return {static_cast<std::int32_t>(static_cast<std::uint32_t>(centre.x) + static_cast<std::uint32_t>(offset.x)),
          static_cast<std::int32_t>(static_cast<std::uint32_t>(centre.y) + static_cast<std::uint32_t>(offset.y))};
}

}  // namespace tovrane::battle::logic
