// The block picture of the log: two lines of six characters per block, showing rooms, junctions
// and which sides are open.
#include <cstdio>

#include "battle/rogue/rogue_map.h"
#include "platform/kernel/codepage.h"
#include "tlib/sys/log.h"

namespace ROGUE {
namespace {

// Draws the block grid as text for the log. In its six by two characters a block uses the upper
// left three for itself, the upper right for the border to the east, the lower left for the border
// to the south and the lower right for the corner. dump_lines builds the picture from kinds, room
// numbers and passes, and dump writes it out. Building it also overwrites the blocks' marks,
// through CountLink.
bool open(std::int32_t pass) { return pass != pass_wall; }

std::string room_digits(std::int32_t room) {
  char digits[16];
  // Padding keeps the columns aligned up to room 999: room 7 prints as 007.
  std::snprintf(digits, sizeof digits, "%03d", room);
  return digits;
}

}  // namespace

std::vector<std::string> CRogueMap::dump_lines() {
  std::vector<std::string> lines;
  if (blocks.empty()) return lines;
  const std::string dashes = "---------------------------------";
  lines.push_back(dashes);
  lines.push_back("room: " + std::to_string(rooms.size()));
  lines.push_back("rink: " + std::to_string(CountLink()));
  lines.push_back("");
  for (std::int32_t y = 0; y < H; ++y) {
    std::string top, below;
    for (std::int32_t x = 0; x < W; ++x) {
      const SBlock& b = block_at(x, y);
      const std::string digits = room_digits(b.room);
      top += b.kind == block_empty      ? "   "
             : b.kind == block_junction ? "-+-"
             : b.kind == block_room     ? digits
                                        : "\\\\\\";
      if (x == W - 1) {
        top += "   ";
      } else if (SameRoom(b, block_at(x + 1, y))) {
        top += digits;
      } else {
        // Both blocks store their own side of the border, and the three characters show them
        // apart: the left one is this block's side, the right one the neighbour's, and the middle
        // one appears only when both are open.
        const bool own = open(b.pass[side_east]), other = open(block_at(x + 1, y).pass[side_west]);
        top += own ? '-' : ' ';
        top += own && other ? '-' : ' ';
        top += other ? '-' : ' ';
      }
      if (y == H - 1) {
        below += "      ";
        continue;
      }
      if (SameRoom(b, block_at(x, y + 1))) {
        below += digits;
      } else {
        const bool own = open(b.pass[side_south]), other = open(block_at(x, y + 1).pass[side_north]);
        below += ' ';
        // A bar means open from both blocks, an apostrophe only from this one and a comma only
        // from the one below.
        below += own && other ? '|' : own ? '\'' : other ? ',' : ' ';
        below += ' ';
      }
      // Rooms are rectangles, so a diagonal neighbour in the same room means the corner lies
      // inside it.
      below += x < W - 1 && SameRoom(b, block_at(x + 1, y + 1)) ? digits : "   ";
    }
    lines.push_back(top);
    lines.push_back(below);
  }
  lines.push_back("");
  lines.push_back(dashes);
  return lines;
}

void CRogueMap::dump() {
  if (blocks.empty() || !GetLogSwitch()) return;
  for (const std::string& line : dump_lines()) WriteLogA(CP_UTF8, line.c_str(), true);
}

}  // namespace ROGUE
