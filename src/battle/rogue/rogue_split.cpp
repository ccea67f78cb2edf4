// SplitRect: the block grid becomes empty blocks, junctions and rooms; and the linked-group
// count the later stages share.
#include <algorithm>

#include "battle/rogue/rogue_map.h"
#include "data/random/xorshift128_draws.h"
#include "tlib/sys/random.h"

namespace ROGUE {

using tovrane::random_nonneg;
using tovrane::random_range;

bool CRogueMap::SplitRect(std::int32_t count, std::int32_t maxCount, std::int32_t W_, std::int32_t H_,
                          std::int32_t minW, std::int32_t minH, std::int32_t maxW, std::int32_t maxH) {
  // An all-zero state yields 0 for ever: every block would come out empty and the start-overs
  // would never end.
  const xorshift128_t& state = global_xorshift128();
  if (state.x == 0 && state.y == 0 && state.z == 0 && state.w == 0) return false;
  // A start-over (too few rooms) keeps the random state running. The room count may be one the
  // grid can hold only by rare chance, so the start-overs are bounded.
  for (std::int64_t decided = 0;; decided += std::int64_t{W_} * H_) {
    if (decided >= max_split_block_draws) return false;
    W = W_;
    H = H_;
    if (W < 1 || H < 1 || minW < 1 || minH < 1) return false;
    if (std::int64_t{W} * H > max_blocks) return false;
    if (std::int64_t{H / minH} * (W / minW) < count) return false;
    blocks.assign(static_cast<std::size_t>(W) * static_cast<std::size_t>(H), SBlock{});
    rooms.clear();
    for (std::int32_t y = 0; y < H; ++y) {
      for (std::int32_t x = 0; x < W; ++x) {
        SBlock& block = block_at(x, y);
        if (block.room != 0) continue;  // part of an earlier room
        block.room = -1;
        if (static_cast<std::int32_t>(rooms.size()) < maxCount) {
          const std::int32_t r = random_nonneg() % 3;
          block.kind = r == 0 ? block_empty : r == 1 ? block_junction : block_room;
          if (block.kind == block_room) TryRoom(x, y, minW, minH, maxW, maxH);
        } else {
          block.kind = (random_nonneg() & 1) ? block_empty : block_junction;
        }
      }
    }
    if (static_cast<std::int32_t>(rooms.size()) >= count) break;
  }
  // Side-by-side contact links blocks while every pass is still unset; junctions join groups.
  while (CountLink() >= 2) {
    for (SBlock& block : blocks) {
      if (block.kind != block_empty) continue;
      if (random_nonneg() % 2 == 0) {
        block.kind = block_junction;
        break;
      }
    }
  }
  return true;
}

// A room from block (x, y), as wide and tall as the free runs right and down allow. A block
// whose run is too short becomes a junction, so it takes part in the later stages like one.
void CRogueMap::TryRoom(std::int32_t x, std::int32_t y, std::int32_t minW, std::int32_t minH, std::int32_t maxW,
                        std::int32_t maxH) {
  std::int32_t runW = 1;
  while (x + runW < W && block_at(x + runW, y).room == 0) ++runW;
  std::int32_t runH = 1;
  while (y + runH < H && block_at(x, y + runH).room == 0) ++runH;
  if (runW < minW || runH < minH) {
    block_at(x, y).kind = block_junction;
    return;
  }
  const std::int32_t fitW = std::min(maxW, runW);
  const std::int32_t width = minW == fitW ? minW : random_range(std::min(minW, fitW), std::max(minW, fitW));
  const std::int32_t fitH = std::min(maxH, runH);
  const std::int32_t height = minH == fitH ? minH : random_range(std::min(minH, fitH), std::max(minH, fitH));
  rooms.push_back({x, y, width, height});
  const std::int32_t number = static_cast<std::int32_t>(rooms.size());
  for (std::int32_t j = 0; j < height; ++j)
    for (std::int32_t i = 0; i < width; ++i) {
      SBlock& block = block_at(x + i, y + j);
      block.kind = block_room;
      block.room = number;
    }
}

std::int32_t CRogueMap::CountLink() {
  for (SBlock& block : blocks) block.mark = 0;
  std::int32_t label = 0;
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(blocks.size()); ++i) {
    if (blocks[static_cast<std::size_t>(i)].kind == block_empty || blocks[static_cast<std::size_t>(i)].mark != 0)
      continue;
    Flood(i % W, i / W, ++label);
  }
  return std::max(label, 1);
}

// Marks every block reachable from (x, y) through sides open on the side being left. The set
// reached does not depend on the visiting order, so an explicit stack stands in for recursion.
void CRogueMap::Flood(std::int32_t x, std::int32_t y, std::int32_t label) {
  std::vector<std::int32_t> pending{y * W + x};
  while (!pending.empty()) {
    const std::int32_t index = pending.back();
    pending.pop_back();
    SBlock& block = blocks[static_cast<std::size_t>(index)];
    if (block.kind == block_empty || block.mark != 0) continue;
    block.mark = label;
    const std::int32_t bx = index % W, by = index / W;
    if (by <= H - 2 && block.pass[side_south] != pass_wall) pending.push_back(index + W);
    if (by >= 1 && block.pass[side_north] != pass_wall) pending.push_back(index - W);
    if (bx <= W - 2 && block.pass[side_east] != pass_wall) pending.push_back(index + 1);
    if (bx >= 1 && block.pass[side_west] != pass_wall) pending.push_back(index - 1);
  }
}

}  // namespace ROGUE
