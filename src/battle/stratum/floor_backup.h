// The floor map's backup: the map written as bytes (version, block grid, rooms, cell map with
// its radar words, tip rooms; little-endian) and restored onto a floor rebuilt from the same
// seed, which brings back the explored cells.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/rogue/rogue_map.h"

namespace tovrane::stratum {

class floor_t;

inline constexpr std::size_t backup_cell_bytes = 25;  // 17 bytes of the cell, 8 zero bytes

// Appends the map to `bytes`; always true.
bool Serialize(const ROGUE::CRogueMap& map, std::vector<std::uint8_t>& bytes);
// Replaces the map's blocks, rooms, cells and tip rooms from a backup and publishes its size.
// Every count is checked against the bytes left, and the cells against the floor's own cell
// map, before anything is written: on a mismatch the floor stays as it is, one log line says
// so and the result is false. Room rectangles, exits and the route graph are kept.
bool restore_map(floor_t& floor, const std::uint8_t* bytes, std::size_t size);

}  // namespace tovrane::stratum
