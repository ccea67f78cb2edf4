// The small cell steps of the effects that move units: a unit's area origin, its area moved with
// the size kept, and the one-cell offset of a facing.
#pragma once

#include <cstdint>

#include "battle/stratum/grid.h"
#include "battle/stratum/grid_types.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::logic {

inline horizontal_t<int> area_origin(const unit::unit_t& unit) {
  const h_rect_t<int> area = unit.area();
  return {area.left, area.top};
}

// The unit's area put with its top-left cell on `cell`, its size kept.
inline void move_area_origin(unit::unit_t& unit, const horizontal_t<int> cell) {
  const h_rect_t<int> area = unit.area();
  unit.has_area_t::area = {cell.x, cell.y, cell.x + (area.right - area.left), cell.y + (area.bottom - area.top)};
}

// The offset of a facing; a facing outside 0-7 does not move.
inline horizontal_t<int> facing_cell_offset(const std::int32_t facing) {
  if (facing < 0 || facing > 7) return {0, 0};
  const stratum::grid_offset offset = stratum::dir_offset(facing);
  return {offset.dx, offset.dy};
}

}  // namespace tovrane::battle::logic
