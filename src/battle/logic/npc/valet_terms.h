// The small cell terms the valet's stages share: a unit's position (its top-left cell), its own
// shared reference, the Chebyshev and Manhattan distances of two cells and "within one cell of a
// rectangle". Differences are taken in 64 bits.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>

#include "battle/stratum/grid.h"
#include "battle/stratum/grid_types.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::logic {

inline horizontal_t<int> top_left_of(const unit::unit_t& unit) {
  const h_rect_t<int> area = unit.area();
  return {area.left, area.top};
}
// The unit's own shared reference; empty for a unit nobody owns.
inline std::shared_ptr<unit::unit_t> shared_unit_of(unit::unit_t& unit) {
  return std::static_pointer_cast<unit::unit_t>(unit.weak_from_this().lock());
}
inline std::int64_t chebyshev(horizontal_t<int> a, horizontal_t<int> b) {
  return std::max(std::llabs(std::int64_t{a.x} - b.x), std::llabs(std::int64_t{a.y} - b.y));
}
inline std::int64_t manhattan(horizontal_t<int> a, horizontal_t<int> b) {
  return std::llabs(std::int64_t{a.x} - b.x) + std::llabs(std::int64_t{a.y} - b.y);
}
// The cell lies inside the rectangle grown by one cell on every side.
inline bool within_one_cell(const h_rect_t<int>& rect, horizontal_t<int> cell) {
  return std::int64_t{cell.x} >= std::int64_t{rect.left} - 1 && std::int64_t{cell.x} <= rect.right &&
         std::int64_t{cell.y} >= std::int64_t{rect.top} - 1 && std::int64_t{cell.y} <= rect.bottom;
}
// The controller's meddle cells as the cell indices of a meddling scope.
inline std::deque<stratum::grid_no> as_grid_cells(const std::deque<std::int32_t>& cells) {
  std::deque<stratum::grid_no> out;
  for (const std::int32_t cell : cells) out.push_back(static_cast<stratum::grid_no>(cell));
  return out;
}
// The one-cell rectangle of the cell.
inline h_rect_t<int> cell_rect(horizontal_t<int> cell) { return {cell.x, cell.y, cell.x + 1, cell.y + 1}; }
inline horizontal_t<int> moved_by(horizontal_t<int> cell, std::int32_t dir) {
  const stratum::grid_offset d = stratum::dir_offset(dir);
  return {cell.x + d.dx, cell.y + d.dy};
}

}  // namespace tovrane::battle::logic
