// The floor's radar operations over its map's cells and textures.
#include "battle/stratum/floor_radar.h"

#include <algorithm>

#include "battle/stratum/floor.h"
#include "device/d3d/texture.h"
#include "tlib/rounding.h"

namespace tovrane::stratum {
namespace {

// Records what the player has seen in the radar word of each cell and raises floor.changed when a
// watched word differs afterwards. Single cells and lists go through touch, while enter_room has
// the map reveal a whole room and compares the words itself. forget_map wipes all of it, and
// reveal_all and clear_revealed switch radar_revealed without raising the flag. Positions are
// tested before radar_word is called, because it does no test of its own.
bool inside(const floor_t& floor, std::int32_t x, std::int32_t y) {
  return x >= 0 && y >= 0 && x < floor.mapRef->tipW && y < floor.mapRef->tipH;
}
std::uint32_t& radar_word(floor_t& floor, std::int32_t x, std::int32_t y) {
  return floor.mapRef->tips[static_cast<std::size_t>(y) * static_cast<std::size_t>(floor.mapRef->tipW) +
                            static_cast<std::size_t>(x)]
      .radar;
}
bool index_inside(const floor_t& floor, std::int32_t index) {
  // The width must be above 0 because callers divide by it to get the column and row.
  return index >= 0 && static_cast<std::size_t>(index) < floor.mapRef->tips.size() && floor.mapRef->tipW > 0;
}

// Touches one cell and sees the square around it; the changed flag follows the cell's word.
void touch(floor_t& floor, std::int32_t x, std::int32_t y, std::int32_t r) {
  std::uint32_t& word = radar_word(floor, x, y);
  const std::uint32_t before = word;
  word |= radar_touched;
  // The sum is made in 64 bits and then clamped, so a very large radius stops at the 32-bit limit
  // and does not wrap. The corners may lie off the map: x 1 with r 2 gives -1 to 3.
  const auto grow = [](std::int32_t v, std::int64_t by) { return clamp_to_int32(v + by); };
  floor.mapRef->RevealRect(grow(x, -std::int64_t{r}), grow(y, -std::int64_t{r}), grow(x, r), grow(y, r));
  // word is a reference, so this also notices what RevealRect changed in the middle cell.
  if (!floor.changed && word != before) floor.changed = 1;
}

}  // namespace

void reveal_around(floor_t& floor, horizontal_t<int> point, std::int32_t r) {
  if (inside(floor, point.x, point.y)) touch(floor, point.x, point.y, r);
}

void reveal_around_index(floor_t& floor, std::int32_t index, std::int32_t r) {
  if (!index_inside(floor, index)) return;
  const std::int32_t w = floor.mapRef->tipW;
  // On a map 25 wide, index 53 is column 3 of row 2.
  touch(floor, index % w, index / w, r);
}

void touch_cells(floor_t& floor, const std::vector<std::int32_t>& cells) {
  if (cells.empty()) return;
  if (cells.size() == 1) {
    reveal_around_index(floor, cells.front(), 0);
    return;
  }
  const std::int32_t w = floor.mapRef->tipW;
  for (const std::int32_t index : cells) {
    if (index == -1 || !index_inside(floor, index)) continue;
    touch(floor, index % w, index / w, 0);
  }
  // A longer list is redrawn once after the loop, not once per cell; the single cell above returns
  // without this redraw.
  floor.mapRef->RedrawOpenMap();
}

void enter_room(floor_t& floor, std::int32_t index) {
  // A room is revealed only on a change of room. forget_map sets currentRoom back to -1 so that
  // the room the player stands in can be revealed again.
  if (index == floor.currentRoom) return;
  floor.currentRoom = index;
  if (index == -1) return;
  // The words of the room's rectangle before, when a change still has to be noticed.
  const bool watch = !floor.changed && index >= 0 && index < floor.roomCount;
  // With nothing to watch the rectangle is empty, and both comparison loops run zero times.
  const h_rect_t<int> rect = watch ? floor.roomRects[static_cast<std::size_t>(index)] : h_rect_t<int>{0, 0, 0, 0};
  std::vector<std::uint32_t> before;
  for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
    // Cells off the map add a 0, which keeps the list in step with the counter of the second loop.
    for (std::int32_t x = rect.left; x < rect.right; ++x) before.push_back(inside(floor, x, y) ? radar_word(floor, x, y) : 0);
  }
  std::int32_t x1, y1, x2, y2;
  // The map counts rooms from 1, hence index + 1; the test before it keeps that sum from
  // overflowing.
  if (index < INT32_MAX && floor.mapRef->GetRoomBounds(index + 1, x1, y1, x2, y2)) floor.mapRef->RevealRect(x1, y1, x2, y2);
  std::size_t at = 0;
  for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
    for (std::int32_t x = rect.left; x < rect.right; ++x, ++at) {
      if (inside(floor, x, y) && radar_word(floor, x, y) != before[at]) floor.changed = 1;
    }
  }
}

void forget_map(floor_t& floor) {
  for (cell_t& cell : floor.mapRef->tips) cell.radar = 0;
  if (floor.mapRef->openMap) floor.mapRef->openMap->ColorFill(nullptr, 0x00000000);
  // The stored backup still holds the old radar words, so it is dropped together with them.
  floor.backup.clear();
  floor.changed = 1;
  floor.currentRoom = -1;
}

void reveal_all(floor_t& floor) {
  for (cell_t& cell : floor.mapRef->tips) cell.radar |= radar_revealed;
  floor.mapRef->RedrawOpenMap();
}

void clear_revealed(floor_t& floor) {
  // Only the bits of radar_revealed are taken away; the rest of the word stays.
  for (cell_t& cell : floor.mapRef->tips) cell.radar &= ~radar_revealed;
}

}  // namespace tovrane::stratum
