// The body of the script function that puts the active character and the party on the floor.
#pragma once

#include <cstdint>

namespace tovrane::battle {

// The active character (signed variable 0, else the first of the player table, stored back)
// placed on the running battle's floor at the script's grid coordinates (the grid border of 2
// added; 0x80000000 picks a room's centre) with `direction` (-1: 4), its party beside it and
// their floor-entry conditions given. False with an empty player table (variable 0 becomes 0),
// without a running battle or when the character cannot be placed.
bool set_player_from_script(std::int32_t x, std::int32_t y, std::int32_t direction);

}  // namespace tovrane::battle
