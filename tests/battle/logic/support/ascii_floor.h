// Floors drawn as text for the battle logic's tests: '#' a wall, ' ' a void cell (off the floor),
// '.' a passage, '1'-'9' a cell of that room. Each room's exits are the passage cells beside
// one of its cells (left, right, above or below), so its rectangle, exits and the route graph
// come from the picture as a generated floor's do.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/stratum/floor.h"
#include "battle/stratum/hand_map.h"

namespace test_support {

inline tovrane::stratum::cell_t AsciiCell(char c) {
  using namespace tovrane::stratum;
  if (c == '.') return {0, cell_passage, -1, 1, 0, {0, 0}};
  if (c >= '1' && c <= '9') return {0, cell_room, c - '0', 1, 0, {0, 0}};
  if (c == ' ') return {0, cell_passage, -1, 0, 0, {0, 0}};
  return {0, cell_wall, 0, 0, 0, {0, 0}};  // '#' and anything else
}

// The exits of room `room`: passage cells beside one of its cells, in row order.
inline std::vector<ROGUE::SPoint> AsciiExits(const std::vector<std::string>& rows, int room) {
  const auto at = [&rows](int x, int y) -> char {
    if (y < 0 || y >= static_cast<int>(rows.size()) || x < 0 || x >= static_cast<int>(rows[y].size())) return '#';
    return rows[y][x];
  };
  std::vector<ROGUE::SPoint> exits;
  for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
    for (int x = 0; x < static_cast<int>(rows[y].size()); ++x) {
      if (at(x, y) != '.') continue;
      const char digit = static_cast<char>('0' + room);
      if (at(x - 1, y) == digit || at(x + 1, y) == digit || at(x, y - 1) == digit || at(x, y + 1) == digit) {
        exits.push_back({x, y});
      }
    }
  }
  return exits;
}

// The generator of the floor the rows picture (all rows as wide as the first). Rooms are blocks
// of one block row, each block carrying two exits (its north and south sides).
inline tovrane::stratum::rogue_generator AsciiFloor(std::vector<std::string> rows) {
  return [rows = std::move(rows)](ROGUE::CRogueMap& map) {
    int rooms = 0;
    for (const std::string& row : rows) {
      for (const char c : row) {
        if (c >= '1' && c <= '9') rooms = std::max(rooms, c - '0');
      }
    }
    map.H = 1;
    map.W = 0;
    for (int room = 1; room <= rooms; ++room) {
      const std::vector<ROGUE::SPoint> exits = AsciiExits(rows, room);
      const int blocks = std::max<int>(1, static_cast<int>((exits.size() + 1) / 2));
      map.rooms.push_back({map.W, 0, blocks, 1});
      for (int b = 0; b < blocks; ++b) {
        ROGUE::SBlock block;
        block.kind = ROGUE::block_room;
        block.room = room;
        for (int side = 0; side < 2; ++side) {
          const std::size_t index = static_cast<std::size_t>(2 * b + side);
          if (index >= exits.size()) break;
          const int stored = side == 0 ? ROGUE::side_north : ROGUE::side_south;
          block.pass[stored] = ROGUE::pass_forced;
          block.exit[stored] = exits[index];
        }
        map.blocks.push_back(block);
      }
      map.W += blocks;
    }
    map.tipH = static_cast<std::int32_t>(rows.size());
    map.tipW = rows.empty() ? 0 : static_cast<std::int32_t>(rows[0].size());
    for (const std::string& row : rows) {
      for (int x = 0; x < map.tipW; ++x) map.tips.push_back(AsciiCell(x < static_cast<int>(row.size()) ? row[x] : '#'));
    }
    for (int room = 1; room <= rooms; ++room) {
      std::int32_t x1, y1, x2, y2;
      map.tipRooms.push_back(map.GetRoomBounds(room, x1, y1, x2, y2) ? ROGUE::SRect{x1, y1, x2 - x1 + 1, y2 - y1 + 1}
                                                                     : ROGUE::SRect{});
    }
  };
}

// Builds the pictured floor into the holder; false when the build failed.
inline bool BuildAsciiFloor(tovrane::stratum::floor_holder_t& holder, std::vector<std::string> rows) {
  holder.floor.reset();
  return tovrane::stratum::build_stratum(holder, nullptr, nullptr, AsciiFloor(std::move(rows)));
}

}  // namespace test_support
