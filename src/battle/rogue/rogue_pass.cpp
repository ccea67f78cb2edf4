// SetPass: dead ends are resolved by turning empty blocks into junctions, then every side
// between non-empty blocks is opened or walled, keeping the blocks one linked group.
#include <algorithm>
#include <limits>

#include "battle/rogue/rogue_map.h"
#include "data/random/xorshift128_draws.h"

namespace ROGUE {
namespace {

using tovrane::random_nonneg;

// Decides which sides between neighbouring blocks are open. ResolveDeadEnd sets up the passes and
// turns empty blocks into junctions; PickCandidate and DecideSide then settle the unset sides one
// border at a time, and AddShortcuts opens borders whose blocks are far apart by path. A border is
// stored twice, in the blocks on either side, so both entries must be written together. The
// searches share the blocks' mark field, so marks are good only until the next search. Random
// draws happen along the way, so changing the order of steps changes the layout of a seed.
constexpr std::int32_t side_dx[4] = {-1, 0, 1, 0};
constexpr std::int32_t side_dy[4] = {0, -1, 0, 1};
// Searches visit west, east, north, then south.
constexpr int search_order[4] = {side_west, side_east, side_north, side_south};

// A forced side counts as closed in the dead-end tests, although Distance walks through it.
bool closed(std::int32_t pass) { return pass == pass_wall || pass == pass_forced; }

bool HasUnsetSide(const SBlock& block) {
  return std::find(std::begin(block.pass), std::end(block.pass), pass_unset) != std::end(block.pass);
}

}  // namespace

std::int32_t CRogueMap::CountRoomSide(std::int32_t room, std::int32_t value) const {
  if (room < 1 || room > static_cast<std::int32_t>(rooms.size())) return -1;
  const SRect& r = rooms[static_cast<std::size_t>(room - 1)];
  std::int32_t count = 0;
  for (std::int32_t y = r.y; y < r.y + r.h; ++y)
    for (std::int32_t x = r.x; x < r.x + r.w; ++x)
      for (const std::int32_t pass : block_at(x, y).pass) count += pass == value ? 1 : 0;
  return count;
}

bool CRogueMap::IsDeadRoom(std::int32_t room) const {
  if (room < 1 || room > static_cast<std::int32_t>(rooms.size())) return false;
  const SRect& r = rooms[static_cast<std::size_t>(room - 1)];
  // A room of w by h blocks has 2 * (w + h) outer sides and is dead when all but one are closed:
  // for 2 by 1 that is 5 of 6. Sides between blocks of the same room hold block_room and so do not
  // count.
  return CountRoomSide(room, pass_wall) + CountRoomSide(room, pass_forced) == 2 * (r.w + r.h) - 1;
}

bool CRogueMap::IsDeadBlock(const SBlock& block) const {
  // Exactly three: a block closed on all four sides is not a dead end here.
  return std::count_if(std::begin(block.pass), std::end(block.pass), closed) == 3;
}

bool CRogueMap::BlockIsDeadEnd(const SBlock& block) const {
  if (block.kind == block_empty) return false;
  if (block.kind == block_room) return IsDeadRoom(block.room);
  return IsDeadBlock(block);
}

bool CRogueMap::IsDeadEnd(std::int32_t x, std::int32_t y) const { return inside(x, y) && BlockIsDeadEnd(block_at(x, y)); }

bool CRogueMap::SameRoom(const SBlock& a, const SBlock& b) const {
  return a.kind == block_room && b.kind == block_room && a.room == b.room;
}

void CRogueMap::InitPass() {
  for (std::int32_t y = 0; y < H; ++y) {
    for (std::int32_t x = 0; x < W; ++x) {
      SBlock& block = block_at(x, y);
      for (int s = 0; s < 4; ++s) {
        const std::int32_t nx = x + side_dx[s], ny = y + side_dy[s];
        // Sides at the grid's edge or next to an empty block become walls at once, so an unset
        // side has a non-empty neighbour inside the grid.
        const bool open = block.kind != block_empty && inside(nx, ny) && block_at(nx, ny).kind != block_empty;
        block.pass[s] = open ? pass_unset : pass_wall;
        // Inner sides of a room are open from the start and are never picked for a decision.
        if (open && block.kind == block_room && block_at(nx, ny).room == block.room) block.pass[s] = block_room;
      }
    }
  }
}

void CRogueMap::FindPath(std::int32_t x, std::int32_t y, std::int32_t steps, bool needDeadEnd, path_t& path,
                         std::vector<path_t>& out) {
  SBlock& block = block_at(x, y);
  // Marks are not taken back on return, so each block is expanded at most once in a search, by
  // whichever path reaches it first.
  if (block.mark != 0) return;
  --steps;
  block.mark = 1;
  for (const int s : search_order) {
    const std::int32_t nx = x + side_dx[s], ny = y + side_dy[s];
    if (!inside(nx, ny) || block_at(nx, ny).kind != block_empty) continue;
    // A path lists only the empty blocks to convert, not the block it starts from, and a reported
    // path has exactly as many as the steps first asked for.
    path.push_back(ny * W + nx);
    if (steps > 0) {
      path_t copy = path;
      FindPath(nx, ny, steps, needDeadEnd, copy, out);
    } else if (!needDeadEnd) {
      out.push_back(path);
    } else {
      // The neighbour's three other neighbours, seen in the direction of travel.
      const std::int32_t ax = side_dx[s] == 0 ? 1 : 0, ay = side_dy[s] == 0 ? 1 : 0;
      // The block the path came from is left out, since the start is itself a dead end and would
      // match. Moving east, the blocks tested are those to the east, north and south.
      if (IsDeadEnd(nx + side_dx[s], ny + side_dy[s]) || IsDeadEnd(nx - ax, ny - ay) || IsDeadEnd(nx + ax, ny + ay))
        out.push_back(path);
    }
    path.pop_back();
  }
}

std::vector<CRogueMap::path_t> CRogueMap::SearchPaths(std::int32_t x, std::int32_t y, std::int32_t steps,
                                                      bool needDeadEnd) {
  for (SBlock& block : blocks) block.mark = 0;
  std::vector<path_t> out;
  path_t path;
  FindPath(x, y, steps, needDeadEnd, path, out);
  return out;
}

bool CRogueMap::ResolveDeadEnd() {
  // Starts again after every change; each change turns at least one empty block into a junction.
  for (bool changed = true; changed;) {
    changed = false;
    // New junctions change the sides around them, so the passes are rebuilt before dead ends are
    // looked for again.
    InitPass();
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(blocks.size()) && !changed; ++i) {
      if (!BlockIsDeadEnd(blocks[static_cast<std::size_t>(i)])) continue;
      const std::int32_t x = i % W, y = i / W;
      // One block that reaches another dead end is preferred, then two blocks that do, then a
      // single block leading anywhere.
      std::vector<path_t> paths = SearchPaths(x, y, 1, true);
      if (paths.empty()) paths = SearchPaths(x, y, 2, true);
      if (paths.empty()) paths = SearchPaths(x, y, 1, false);
      // With no empty neighbour the dead end stays, and the scan goes on without a draw.
      if (paths.empty()) continue;
      const std::int32_t r = random_nonneg();
      // With 3 paths, a draw of 7 takes path 1.
      for (const std::int32_t index : paths[static_cast<std::size_t>(r) % paths.size()]) {
        blocks[static_cast<std::size_t>(index)].kind = block_junction;
        blocks[static_cast<std::size_t>(index)].room = -1;
      }
      changed = true;
    }
  }
  return true;
}

std::int32_t CRogueMap::Distance(std::int32_t from, std::int32_t to) {
  constexpr std::int32_t unreached = std::numeric_limits<std::int32_t>::max();
  // Blocks that are never reached keep this value, so it is also the answer for an unreachable
  // target or an empty start.
  for (SBlock& block : blocks) block.mark = unreached;
  // Breadth first: the relaxation's fixed point is the shortest distance along open sides.
  std::vector<std::int32_t> frontier;
  if (blocks[static_cast<std::size_t>(from)].kind != block_empty) {
    blocks[static_cast<std::size_t>(from)].mark = 0;
    frontier.push_back(from);
  }
  // Runs by index because the frontier grows inside the loop, which could invalidate iterators.
  for (std::size_t next = 0; next < frontier.size(); ++next) {
    const std::int32_t index = frontier[next];
    const SBlock& block = blocks[static_cast<std::size_t>(index)];
    const std::int32_t x = index % W, y = index / W;
    for (const int s : search_order) {
      const std::int32_t nx = x + side_dx[s], ny = y + side_dy[s];
      // Only a real wall stops the walk; unset and forced sides let it through.
      if (block.pass[s] == pass_wall || !inside(nx, ny)) continue;
      SBlock& neighbour = block_at(nx, ny);
      if (neighbour.kind == block_empty || neighbour.mark <= block.mark + 1) continue;
      neighbour.mark = block.mark + 1;
      frontier.push_back(ny * W + nx);
    }
  }
  return blocks[static_cast<std::size_t>(to)].mark;
}

// The next block to decide a side of: a dead end first, else the first in scan order. A room
// is looked at once, at its top-left block; `cb` is then its first block with an unset side.
bool CRogueMap::PickCandidate(std::int32_t& cb, bool& dead) {
  bool found = false;
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(blocks.size()); ++i) {
    const SBlock& block = blocks[static_cast<std::size_t>(i)];
    bool is_dead = false;
    std::int32_t pick = i;
    if (block.kind == block_room) {
      const SRect& room = rooms[static_cast<std::size_t>(block.room - 1)];
      // Skipping a room's other blocks keeps it from being considered once per block; a room with
      // no unset side left is finished.
      if (room.x != i % W || room.y != i / W || CountRoomSide(block.room, pass_unset) == 0) continue;
      is_dead = IsDeadRoom(block.room);
      pick = FirstUnsetBlock(room);
    } else {
      if (!HasUnsetSide(block)) continue;
      is_dead = BlockIsDeadEnd(block);
    }
    // A dead end ends the scan at once, while an ordinary block is only remembered, as a dead end
    // may still follow.
    if (is_dead) {
      cb = pick;
      dead = true;
      return true;
    }
    if (!found) {
      cb = pick;
      dead = false;
      found = true;
    }
  }
  return found;
}

std::int32_t CRogueMap::FirstUnsetBlock(const SRect& room) const {
  for (std::int32_t y = room.y; y < room.y + room.h; ++y)
    for (std::int32_t x = room.x; x < room.x + room.w; ++x)
      if (HasUnsetSide(block_at(x, y))) return y * W + x;
  // PickCandidate calls this only for a room that has an unset side, so the loop finds one first.
  return -1;
}

void CRogueMap::DecideSide(std::int32_t cb_index, bool dead) {
  SBlock& cb = blocks[static_cast<std::size_t>(cb_index)];
  const std::int32_t x = cb_index % W, y = cb_index / W;
  // The block must have an unset side, otherwise s would be 4 and run past the tables.
  const int s = static_cast<int>(std::find(std::begin(cb.pass), std::end(cb.pass), pass_unset) - std::begin(cb.pass));
  const int o = opposite_side(s);
  const std::int32_t nx = x + side_dx[s], ny = y + side_dy[s];
  SBlock& nb = block_at(nx, ny);
  if (dead) {
    // A dead end's side is opened without a draw. The neighbour's side becomes forced, which its
    // own dead-end test counts as closed, so the neighbour may be the next dead end to be picked.
    cb.pass[s] = nb.kind;
    nb.pass[o] = pass_forced;
    return;
  }
  // The wall is put up on trial, so that the link count and the dead-end tests below see the grid
  // with it in place.
  cb.pass[s] = pass_wall;
  nb.pass[o] = pass_wall;
  // A wall that leaves two or more groups is taken down again without any draw.
  bool reopen = CountLink() >= 2;
  bool coin = !reopen;
  if (!reopen && (BlockIsDeadEnd(cb) || BlockIsDeadEnd(nb))) {
    const std::uint32_t r = static_cast<std::uint32_t>(random_nonneg());
    // A wall that makes a dead end is nearly always taken down: with 20 blocks, only a draw
    // divisible by 40 leaves it to the coin below.
    reopen = r % (2u * static_cast<std::uint32_t>(blocks.size())) != 0;
    coin = !reopen;
  }
  // Reached directly when the wall does no harm, so such a border costs one draw; one that makes a
  // dead end costs one or two.
  if (coin) reopen = (random_nonneg() & 1) != 0;
  if (reopen) {
    // An open side stores the kind of the block it leads to.
    cb.pass[s] = nb.kind;
    nb.pass[o] = cb.kind;
  }
}

void CRogueMap::AddShortcuts() {
  const std::int32_t far = std::max(W, H);
  for (std::int32_t y = 0; y < H; ++y) {
    for (std::int32_t x = 0; x < W; ++x) {
      SBlock& b = block_at(x, y);
      if (b.kind == block_empty) continue;
      // On an 8 by 6 grid, neighbours more than 8 steps apart get a direct opening; an unreachable
      // neighbour counts as farther than any limit. Openings made here shorten the distances
      // measured later, so the scan order matters.
      if (x <= W - 2 && block_at(x + 1, y).kind != block_empty && Distance(y * W + x, y * W + x + 1) > far) {
        b.pass[side_east] = block_at(x + 1, y).kind;
        block_at(x + 1, y).pass[side_west] = b.kind;
      }
      if (y <= H - 2 && block_at(x, y + 1).kind != block_empty && Distance(y * W + x, (y + 1) * W + x) > far) {
        b.pass[side_south] = block_at(x, y + 1).kind;
        block_at(x, y + 1).pass[side_north] = b.kind;
      }
    }
  }
}

bool CRogueMap::SetPass() {
  // Has to come first, because it also fills the passes that the loop below works on.
  ResolveDeadEnd();
  std::int32_t cb = -1;
  bool dead = false;
  while (PickCandidate(cb, dead)) DecideSide(cb, dead);
  AddShortcuts();
  // Fails when the blocks fall into several groups or a side is still unset.
  return CountLink() == 1 && std::none_of(blocks.begin(), blocks.end(), HasUnsetSide);
}

}  // namespace ROGUE
