// What the battle marks on the floor's radar: touched and seen cells, rooms entered, a whole
// floor revealed or forgotten. Each sets the floor's changed flag when a radar word changes.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/stratum/grid_types.h"

namespace tovrane::stratum {

class floor_t;

inline constexpr std::uint32_t radar_touched = 0x1, radar_seen = 0x2, radar_revealed = 0x4;

// Touches the cell and sees the square of radius r around it; nothing outside the map.
void reveal_around(floor_t& floor, horizontal_t<int> point, std::int32_t r);
void reveal_around_index(floor_t& floor, std::int32_t index, std::int32_t r);
// Touches the cells (-1 entries and indexes outside the map are skipped), then redraws OpenMap;
// a single cell is revealed with radius 0 and no redraw.
void touch_cells(floor_t& floor, const std::vector<std::int32_t>& cells);
// Makes the room (index, -1 for none) the current one and sees its cells.
void enter_room(floor_t& floor, std::int32_t index);
// Every radar word 0, the backup emptied, no current room.
void forget_map(floor_t& floor);
// Every cell revealed.
void reveal_all(floor_t& floor);
// No cell revealed any more (touched and seen cells stay); OpenMap is not redrawn.
void clear_revealed(floor_t& floor);

}  // namespace tovrane::stratum
