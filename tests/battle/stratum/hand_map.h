// Floors drawn by hand for the floor tests: a picture of rows ('#' wall, '.' passage on the
// floor, ':' passage off the floor, '1'-'9' cells of that room number) and, per room, up to four
// exit points (the room is one block of a one-row block grid; its sides carry the exits).
#pragma once

#include <string>
#include <vector>

#include "battle/stratum/floor.h"

namespace test_support {

struct hand_room {
  std::vector<ROGUE::SPoint> exits;  // at most four
};

inline tovrane::stratum::rogue_generator HandMap(std::vector<std::string> rows, std::vector<hand_room> rooms,
                                                  std::vector<ROGUE::SRect> tip_rooms = {}) {
  return [rows = std::move(rows), rooms = std::move(rooms), tip_rooms = std::move(tip_rooms)](ROGUE::CRogueMap& map) {
    map.W = static_cast<std::int32_t>(rooms.size());
    map.H = 1;
    map.blocks.assign(rooms.size(), ROGUE::SBlock{});
    for (std::size_t r = 0; r < rooms.size(); ++r) {
      map.rooms.push_back({static_cast<std::int32_t>(r), 0, 1, 1});
      ROGUE::SBlock& block = map.blocks[r];
      block.kind = ROGUE::block_room;
      block.room = static_cast<std::int32_t>(r + 1);
      for (std::size_t side = 0; side < rooms[r].exits.size() && side < 4; ++side) {
        block.pass[side] = ROGUE::pass_forced;
        block.exit[side] = rooms[r].exits[side];
      }
    }
    map.tipH = static_cast<std::int32_t>(rows.size());
    map.tipW = rows.empty() ? 0 : static_cast<std::int32_t>(rows[0].size());
    for (const std::string& row : rows) {
      for (const char c : row) {
        tovrane::stratum::cell_t cell;
        cell.block = 0;
        if (c == '.' || c == ':') {
          cell = {0, tovrane::stratum::cell_passage, -1, static_cast<std::uint8_t>(c == '.'), 0, {0, 0}};
        } else if (c >= '1' && c <= '9') {
          cell = {0, tovrane::stratum::cell_room, c - '0', 1, 0, {0, 0}};
        }
        map.tips.push_back(cell);
      }
    }
    map.tipRooms = tip_rooms;
  };
}

// Saves the grid globals and puts them back.
class GridGlobalsGuard {
 public:
  GridGlobalsGuard()
      : saved_{tovrane::stratum::grid_width, tovrane::stratum::grid_height, tovrane::stratum::grid_cell_count} {}
  ~GridGlobalsGuard() {
    tovrane::stratum::grid_width = saved_[0];
    tovrane::stratum::grid_height = saved_[1];
    tovrane::stratum::grid_cell_count = saved_[2];
  }
  GridGlobalsGuard(const GridGlobalsGuard&) = delete;
  GridGlobalsGuard& operator=(const GridGlobalsGuard&) = delete;

 private:
  std::int32_t saved_[3];
};

}  // namespace test_support
