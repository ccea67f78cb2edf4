// The one-cell offset of a facing, for the effects that move units (the area origin and its move
// are `area_origin` and `move_area_to` of `../helpers/relocation.h`).
#pragma once

#include <cstdint>

#include "battle/stratum/grid.h"
#include "battle/stratum/grid_types.h"

namespace tovrane::battle::logic {

// The offset of a facing; a facing outside 0-7 does not move.
inline horizontal_t<int> facing_cell_offset(const std::int32_t facing) {
  if (facing < 0 || facing > 7) return {0, 0};
  const stratum::grid_offset offset = stratum::dir_offset(facing);
  return {offset.dx, offset.dy};
}

}  // namespace tovrane::battle::logic
