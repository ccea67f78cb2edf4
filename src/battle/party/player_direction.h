// The direction in which the player stands, seen from a cell of the script's grid. Main thread
// only.
#pragma once

#include <cstdint>

namespace tovrane::battle {

class system_t;

// The direction (0 to 7) from the script's cell (x, y) toward the centre of the player's area:
// the grid border of 2 is added to each coordinate (0x80000000 is a missing one), and for a unit
// kind with a master record the point becomes the centre of a unit of that size standing there.
// The player's own centre gives direction 0, a missing coordinate -1; 4 without a battle or a
// player.
std::int32_t direction_to_player(system_t* battle, std::int32_t x, std::int32_t y, std::int32_t unit_kind);

}  // namespace tovrane::battle
