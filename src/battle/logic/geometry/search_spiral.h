// The search spiral: cell n of a walk around a centre that starts with the cell in front of a
// direction and then covers ring after ring (Chebyshev distance 1, 2, ...), each cell once.
// The free-cell search and the NPC turns walk it.
#pragma once

#include <cstdint>

#include "battle/stratum/grid_types.h"

namespace tovrane::battle::logic {

// The none pair of the spiral: no cell.
inline constexpr horizontal_t<int> spiral_none = {INT32_MIN, INT32_MIN};

// Offset n (from 0) of the spiral for a direction 0-8 (8 walks as 0); the none pair for any
// other direction or a negative n. Cell 0 is the centre, cells 1-8 the first ring starting in
// front of the direction, cells from 9 the rings of distance h over n in [(2h-1)^2, (2h+1)^2).
horizontal_t<int> search_offset(std::int32_t n, std::int32_t direction);
// The centre moved by `search_offset`; the none pair where the offset is.
horizontal_t<int> search_cell(std::int32_t n, horizontal_t<int> centre, std::int32_t direction);

}  // namespace tovrane::battle::logic
