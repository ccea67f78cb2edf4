// SetTip: block columns and rows get sizes in cells, rooms and junctions their places and exit
// points, and rooms and corridors are painted into the cell map.
#include <algorithm>

#include "battle/rogue/rogue_map.h"
#include "data/random/xorshift128_draws.h"

namespace ROGUE {

// Start and size of each block column (or row), each followed by one separator line.
struct track_sizes {
  // Both lists share the track's index, and the separator after track i lies at start[i] +
  // size[i]. Sizes 7 and 9 give starts 0 and 8, separators 7 and 17, and a total of 18.
  std::vector<std::int32_t> start, size;
  std::int64_t total = 0;  // wide: layout numbers from the data may be huge

  track_sizes(std::int32_t count, std::int32_t minimum, std::int32_t maximum) {
    for (std::int32_t i = 0; i < count; ++i) {
      // A start past the 32-bit range is held at its limit; total keeps the true sum, by which
      // SetTip rejects such a layout before it uses the starts.
      start.push_back(static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX)));
      // Equal bounds make no random draw.
      size.push_back(minimum == maximum ? minimum : tovrane::random_range(minimum, maximum));
      total += std::int64_t{size.back()} + 1;
    }
  }
};

namespace {

using tovrane::random_between;
using tovrane::stratum::cell_passage;
using tovrane::stratum::cell_room;
using tovrane::stratum::cell_t;

// lo when lo > min(v, hi), else min(v, hi).
std::int32_t clamp_to(std::int32_t v, std::int32_t lo, std::int32_t hi) {
  // Unlike std::clamp, this accepts a lower bound above the upper one, and lo then wins:
  // clamp_to(5, 4, 2) gives 4.
  const std::int32_t low_end = std::min(v, hi);
  return lo > low_end ? lo : low_end;
}

// widest_span takes size - 3 as the largest offset, so a track of 7 offers 2 to 4. SetTip's
// minimum of 7 keeps the range from being empty.
std::int32_t edge_in(const track_sizes& t, std::int32_t i) { return t.start[i] + random_between(2, t.size[i] - 2); }

// The widest span two edges drawn in the first and last track can give: edges lie 2 cells
// inside their track, so at most size - 3 from its start.
std::int32_t widest_span(const track_sizes& t, std::int32_t first, std::int32_t last) {
  // One track of 7 gives 4 - 2 + 1 = 3; two of them, at starts 0 and 8, give 12 - 2 + 1 = 11.
  return (t.start[last] + t.size[last] - 3) - (t.start[first] + 2) + 1;
}

}  // namespace

// The corners are inclusive and may come in either order, which the corridors need because they
// run towards a separator from both sides. Each cell is replaced whole.
void CRogueMap::FillTip(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, const cell_t& cell) {
  // Nothing is written outside the cell map.
  const std::int32_t left = std::max(std::min(x1, x2), 0), right = std::min(std::max(x1, x2), tipW - 1);
  const std::int32_t top = std::max(std::min(y1, y2), 0), bottom = std::min(std::max(y1, y2), tipH - 1);
  for (std::int32_t y = top; y <= bottom; ++y)
    for (std::int32_t x = left; x <= right; ++x) tips[static_cast<std::size_t>(y * tipW + x)] = cell;
}

// Needs the blocks and rooms that SplitRect leaves. After false from PlaceRoom the cell map
// already has its new size but nothing is painted, so the map must not be used.
bool CRogueMap::SetTip(std::int32_t minCol, std::int32_t minRow, std::int32_t maxCol, std::int32_t maxRow,
                       std::int32_t minRoomW, std::int32_t minRoomH) {
  if (W <= 0 || H <= 0 || blocks.size() != static_cast<std::size_t>(W) * static_cast<std::size_t>(H)) return false;
  // Raises the minimum first and then the maximum to at least that, so the bounds are never
  // reversed.
  const std::int32_t min_col = std::max(minCol, 7), min_row = std::max(minRow, 7);
  const std::int32_t max_col = std::max(maxCol, min_col), max_row = std::max(maxRow, min_row);
  // A room is at least 3 cells wide and may ask for no more than one track of the largest size can
  // hold: 10 - 4 = 6, the same as widest_span gives for a track of 10.
  const std::int32_t room_w = std::min(std::max(minRoomW, 3), max_col - 4);
  const std::int32_t room_h = std::min(std::max(minRoomH, 3), max_row - 4);

  const track_sizes cols(W, min_col, max_col);
  const track_sizes rows(H, min_row, max_row);
  // Tested on the wide totals, before they are narrowed and the cells allocated.
  if (cols.total * rows.total > max_tip_cells) return false;
  tipW = static_cast<std::int32_t>(cols.total);
  tipH = static_cast<std::int32_t>(rows.total);
  tips.assign(static_cast<std::size_t>(tipW) * static_cast<std::size_t>(tipH), cell_t{});
  // The copy only gives tipRooms its length; PlaceRoom replaces each entry's block units with
  // cells.
  tipRooms = rooms;

  // Points, blocks row by row.
  std::int32_t rooms_placed = 0;
  for (std::int32_t y = 0; y < H; ++y) {
    for (std::int32_t x = 0; x < W; ++x) {
      SBlock& block = block_at(x, y);
      if (block.kind == block_junction) {
        // The row is drawn before the column; swapping the two would change the map that a given
        // random state produces.
        const std::int32_t py = edge_in(rows, y);
        const std::int32_t px = edge_in(cols, x);
        // All four sides of a junction share one point, so its corridors meet there.
        for (SPoint& exit : block.exit) exit = {px, py};
      } else if (block.kind == block_room && block.room > rooms_placed) {
        // SplitRect numbers rooms in this same scan order, so a number above the last one placed
        // marks a room's first block, and its other blocks are passed over.
        rooms_placed = block.room;
        if (!PlaceRoom(block.room, cols, rows, room_w, room_h)) return false;
      }
    }
  }
  // Painting waits until all the points are set, because a corridor also reads the exit of the
  // block to the right or below.
  Paint(cols, rows);
  return true;
}

// A room's cell rectangle and its exit points.
bool CRogueMap::PlaceRoom(std::int32_t room, const track_sizes& cols, const track_sizes& rows, std::int32_t room_w,
                          std::int32_t room_h) {
  const SRect& r = rooms[static_cast<std::size_t>(room - 1)];
  const std::int32_t last_col = r.x + r.w - 1, last_row = r.y + r.h - 1;
  // A pair that can never be wide (tall) enough fails the layout instead of drawing forever.
  if (widest_span(cols, r.x, last_col) < room_w || widest_span(rows, r.y, last_row) < room_h) return false;
  std::int32_t left, right, top, bottom;
  // Both edges are drawn anew until they lie far enough apart; the test above has made sure that
  // some pair does.
  do {
    left = edge_in(cols, r.x);
    right = edge_in(cols, last_col);
  } while (right - left + 1 < room_w);
  do {
    top = edge_in(rows, r.y);
    bottom = edge_in(rows, last_row);
  } while (bottom - top + 1 < room_h);
  tipRooms[static_cast<std::size_t>(room - 1)] = {left, top, right - left + 1, bottom - top + 1};
  const auto along_col = [&](std::int32_t c) {
    // The first clamp keeps the exit off the room's corners, the second keeps it inside its own
    // block's track. With start 8, size 7 and a room from 2 to 12, a draw of 8 passes the first
    // and becomes 9 in the second.
    const std::int32_t v = clamp_to(cols.start[c] + random_between(0, cols.size[c]), left + 1, right - 1);
    return clamp_to(v, cols.start[c] + 1, cols.start[c] + cols.size[c] - 1);
  };
  const auto along_row = [&](std::int32_t rr) {
    const std::int32_t v = clamp_to(rows.start[rr] + random_between(0, rows.size[rr]), top + 1, bottom - 1);
    return clamp_to(v, rows.start[rr] + 1, rows.start[rr] + rows.size[rr] - 1);
  };
  // Exits lie one cell outside the rectangle, so a corridor begins beside the room and does not
  // paint over it. Only blocks on the room's rim get them.
  for (std::int32_t c = r.x; c <= last_col; ++c) block_at(c, r.y).exit[side_north] = {along_col(c), top - 1};
  for (std::int32_t c = r.x; c <= last_col; ++c) block_at(c, last_row).exit[side_south] = {along_col(c), bottom + 1};
  for (std::int32_t rr = r.y; rr <= last_row; ++rr) block_at(r.x, rr).exit[side_west] = {left - 1, along_row(rr)};
  for (std::int32_t rr = r.y; rr <= last_row; ++rr) block_at(last_col, rr).exit[side_east] = {right + 1, along_row(rr)};
  return true;
}

// Rooms, then corridors to the separator line between two linked blocks; later fills overwrite
// earlier ones.
void CRogueMap::Paint(const track_sizes& cols, const track_sizes& rows) {
  std::int32_t rooms_painted = 0;
  for (std::int32_t y = 0; y < H; ++y) {
    for (std::int32_t x = 0; x < W; ++x) {
      const std::int32_t index = y * W + x;
      const SBlock& block = block_at(x, y);
      if (block.kind == block_room && block.room > rooms_painted) {
        rooms_painted = block.room;
        const SRect& t = tipRooms[static_cast<std::size_t>(block.room - 1)];
        FillTip(t.x, t.y, t.x + t.w - 1, t.y + t.h - 1, cell_t{index, cell_room, block.room, 1, 0, {0, 0}});
      }
      const cell_t a{index, cell_passage, -1, 1, 0, {0, 0}};
      // Each block paints only its east and south links, so a link is not painted a second time
      // from its other end. Blocks of one room need no corridor between them.
      if (x <= W - 2 && block.pass[side_east] != pass_wall && !SameRoom(block, block_at(x + 1, y))) {
        const cell_t b{index + 1, cell_passage, -1, 1, 0, {0, 0}};
        const std::int32_t sx = cols.start[x] + cols.size[x];
        const SPoint from = block.exit[side_east], to = block_at(x + 1, y).exit[side_west];
        FillTip(from.x, from.y, sx, from.y, a);
        FillTip(to.x, to.y, sx, to.y, b);
        // From (5, 3) to (10, 6) with the separator at 7, the strokes are row 3 from 5 to 7, row 6
        // from 7 to 10, and column 7 from 3 to 6. Coming last, this stroke gives the joints to the
        // current block.
        FillTip(sx, from.y, sx, to.y, a);
      }
      if (y <= H - 2 && block.pass[side_south] != pass_wall && !SameRoom(block, block_at(x, y + 1))) {
        const cell_t b{index + W, cell_passage, -1, 1, 0, {0, 0}};
        const std::int32_t sy = rows.start[y] + rows.size[y];
        const SPoint from = block.exit[side_south], to = block_at(x, y + 1).exit[side_north];
        FillTip(from.x, from.y, from.x, sy, a);
        FillTip(to.x, to.y, to.x, sy, b);
        FillTip(from.x, sy, to.x, sy, a);
      }
    }
  }
}

// Points are appended, and the answer tests the whole list, so entries already in out count too. A
// room number out of range adds nothing.
bool CRogueMap::GetRoomExit(std::int32_t room, std::vector<SPoint>& out) const {
  if (room >= 1 && room <= static_cast<std::int32_t>(rooms.size())) {
    const SRect& r = rooms[static_cast<std::size_t>(room - 1)];
    const auto add = [&out](const SBlock& block, int side) {
      const std::int32_t pass = block.pass[side];
      if (pass == block_junction || pass == block_room || pass == pass_forced) out.push_back(block.exit[side]);
    };
    // A corner block is visited by both loops but for different sides, so a room of one block can
    // give four exits.
    for (std::int32_t c = r.x; c < r.x + r.w; ++c) {
      add(block_at(c, r.y), side_north);
      add(block_at(c, r.y + r.h - 1), side_south);
    }
    for (std::int32_t rr = r.y; rr < r.y + r.h; ++rr) {
      add(block_at(r.x, rr), side_west);
      add(block_at(r.x + r.w - 1, rr), side_east);
    }
  }
  return !out.empty();
}

// Scans the whole cell map and gives inclusive corners. When no cell carries the number, the
// corners stay reversed (2147483647 and -1) and must not be used.
bool CRogueMap::GetRoomBounds(std::int32_t room, std::int32_t& x1, std::int32_t& y1, std::int32_t& x2,
                              std::int32_t& y2) const {
  x1 = y1 = 2147483647;
  x2 = y2 = -1;
  bool found = false;
  for (std::int32_t y = 0; y < tipH; ++y) {
    for (std::int32_t x = 0; x < tipW; ++x) {
      if (tips[static_cast<std::size_t>(y) * static_cast<std::size_t>(tipW) + static_cast<std::size_t>(x)].room != room) continue;
      found = true;
      x1 = std::min(x1, x);
      y1 = std::min(y1, y);
      x2 = std::max(x2, x);
      y2 = std::max(y2, y);
    }
  }
  return found;
}

}  // namespace ROGUE
