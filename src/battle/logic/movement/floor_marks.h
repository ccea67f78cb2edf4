// What the movement of computer-controlled units reads of the floor beyond the grid: the cells
// of the floor objects every step keeps away from, and the cells of neutral units that a route
// through the rooms goes around.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/stratum/grid_types.h"

namespace tovrane::battle {
class system_t;
}

namespace tovrane::battle::logic {

// Master ids of the floor objects steps keep away from.
inline constexpr std::int32_t avoided_object_a = 1015;
inline constexpr std::int32_t avoided_object_b = 1016;

// The cell indices of the floor objects of those records, ascending and distinct. Taken from the
// cell index each time, so an object just added counts at once.
std::vector<std::int32_t> trap_cells(system_t& battle);
// Whether a cell of the rectangle is one of `trap_cells`.
bool covers_listed(system_t& battle, const h_rect_t<int>& rect);
// The top-left cell indices of the units whose current record has the neutral flag, ascending
// and distinct.
std::vector<std::int32_t> neutral_unit_cells(const system_t& battle);

}  // namespace tovrane::battle::logic
