// One cell of the floor as the map generator paints it, and the cell kinds. The floor grid
// (battle/stratum/grid_types.h) keeps these cells; they are declared here, below the grid, so
// the generator needs nothing of it.
#pragma once

#include <cstdint>

namespace tovrane::stratum {

// One cell of the floor, as the map generator paints it.
struct cell_t {
  std::int32_t block = -1;  // the generator block the cell belongs to
  std::int32_t kind = 1;    // 1 wall, 2 passage, 3 room
  std::int32_t room = 0;    // 1-based room number; -1 passage; 0 left at the default
  std::uint8_t flag = 0;    // 1: the cell belongs to the floor
  std::uint32_t radar = 0;  // radar bits: 1 touched, 2 seen, 4 revealed
  std::int32_t spare[2] = {0, 0};
};

inline constexpr std::int32_t cell_wall = 1, cell_passage = 2, cell_room = 3;

}  // namespace tovrane::stratum
