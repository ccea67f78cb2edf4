// The battle logic's answer to which cells an effect aimed at a range covers. The act playback
// asks it and sits below the logic, so the logic's function is installed here when a battle
// system is made (`battle/visit`); tests install their own.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "battle/stratum/grid_types.h"

namespace tovrane::battle {

class system_t;

// (the battle (may be null), the range id, the user's size, the direction (8 and above: none),
// the origin area, the floor-object kinds that narrow the cells (none: every cell)) -> cells.
using effect_range_cells_t =
    std::function<std::vector<horizontal_t<int>>(system_t* battle, std::int32_t range_id, std::int32_t size,
                                                 std::int32_t direction, const h_rect_t<int>& origin,
                                                 const std::set<std::int32_t>& object_kinds)>;

// The installed answer; empty until a battle system is made: no cells.
effect_range_cells_t& effect_range_cells_hook();

}  // namespace tovrane::battle
