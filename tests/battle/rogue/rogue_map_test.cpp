// The random map generator: reproducibility, its draws counted in steps, failing layouts, and
// the invariants of every generated map over many seeds and layouts.
#include "battle/rogue/rogue_map.h"

#include <gtest/gtest.h>

#include <deque>

#include "data/random/xorshift128_draws.h"
#include "data/stratum/room_records.h"
#include "support/test_names.h"

namespace {

using ROGUE::CRogueMap;
using ROGUE::SBlock;
using tovrane::stratum::room_layout_t;

// Compares the generator's four state words. When two copies start from one seed, equal states
// afterwards mean that both took the same number of steps, which is how the tests below count
// draws without a counter.
bool SameState(const xorshift128_t& a, const xorshift128_t& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Saves and restores the global random state around each test.
class RogueMap : public testing::Test {
 protected:
  void SetUp() override { saved_ = global_xorshift128(); }
  void TearDown() override { global_xorshift128() = saved_; }

  // The three stages as the floor generator runs them, with `seed` as the global state.
  static bool Generate(CRogueMap& map, const room_layout_t& l, const xorshift128_t& seed) {
    // The global state must be seeded before the first stage, since the stages draw from it in
    // turn.
    global_xorshift128() = seed;
    // room_min fills both bounds of the room count, so the count itself is fixed. The && chain
    // stops at the first stage that fails, and a later stage then never runs on a half-built map.
    return map.SplitRect(l.room_min, l.room_min, l.block_w, l.block_h, l.room_min_w, l.room_min_h, l.room_max_w,
                         l.room_max_h) &&
           map.SetPass() && map.SetTip(l.col_min, l.row_min, l.col_max, l.row_max, l.tip_room_min_w, l.tip_room_min_h);
  }

  xorshift128_t saved_{};
};

TEST_F(RogueMap, OneSeedAndLayoutAlwaysGiveTheSameMap) {
  const room_layout_t layout = tovrane::stratum::default_room_layout;
  CRogueMap first, second;
  ASSERT_TRUE(Generate(first, layout, {11, 22, 33, 44}));
  ASSERT_TRUE(Generate(second, layout, {11, 22, 33, 44}));
  ASSERT_EQ(first.blocks.size(), second.blocks.size());
  // The sizes were asserted equal first, so indexing the second map by the first one's range stays
  // in bounds.
  for (std::size_t i = 0; i < first.blocks.size(); ++i) {
    EXPECT_EQ(first.blocks[i].kind, second.blocks[i].kind);
    EXPECT_EQ(first.blocks[i].room, second.blocks[i].room);
    EXPECT_TRUE(std::equal(std::begin(first.blocks[i].pass), std::end(first.blocks[i].pass),
                           std::begin(second.blocks[i].pass)));
    EXPECT_TRUE(std::equal(std::begin(first.blocks[i].exit), std::end(first.blocks[i].exit),
                           std::begin(second.blocks[i].exit)));
  }
  EXPECT_EQ(first.rooms, second.rooms);
  EXPECT_EQ(first.tipRooms, second.tipRooms);
  ASSERT_EQ(first.tips.size(), second.tips.size());
  for (std::size_t i = 0; i < first.tips.size(); ++i) {
    EXPECT_EQ(first.tips[i].kind, second.tips[i].kind);
    EXPECT_EQ(first.tips[i].room, second.tips[i].room);
    EXPECT_EQ(first.tips[i].block, second.tips[i].block);
  }
  // The seed differs in its last word alone, 45 for 44. A generator that ignored that word, or the
  // seed as a whole, would fail the comparison below.
  CRogueMap other;
  ASSERT_TRUE(Generate(other, layout, {11, 22, 33, 45}));
  EXPECT_FALSE(first.tipRooms == other.tipRooms && first.tipW == other.tipW && first.tipH == other.tipH);
}

TEST_F(RogueMap, EqualBoundsTakeNoDrawAndEachBlockDrawTakesOneStep) {
  // One block, one room of one block: each attempt draws r once; the room's size has equal
  // bounds; attempts repeat until r mod 3 is 2.
  const xorshift128_t seed{3, 1, 4, 1};
  xorshift128_t expected = seed;
  // Replays the attempts on a copy of the state. The mask keeps 31 bits so that the remainder is
  // never negative, and the step that yields 2 is itself consumed before the loop ends, just as
  // the accepted attempt consumes it in SplitRect.
  while ((xorshift128_step(expected) & 0x7FFFFFFF) % 3 != 2) {
  }
  global_xorshift128() = seed;
  CRogueMap map;
  ASSERT_TRUE(map.SplitRect(1, 1, 1, 1, 1, 1, 1, 1));
  EXPECT_TRUE(SameState(global_xorshift128(), expected));
  EXPECT_EQ(map.rooms.size(), 1u);

  // A junction in one block of fixed size: no column or row draw, then py and px.
  CRogueMap junction;
  // Grid and block are filled in by hand, which skips SplitRect and SetPass, so any step taken
  // from the seed belongs to SetTip.
  junction.W = junction.H = 1;
  junction.blocks.assign(1, SBlock{ROGUE::block_junction, -1});
  global_xorshift128() = seed;
  xorshift128_t copy = seed;
  // Declarators are evaluated from left to right, so py takes the first draw and px the second.
  // Swapping them would swap the expected coordinates.
  const std::int32_t py = tovrane::random_between_on(2, 5, copy), px = tovrane::random_between_on(2, 5, copy);
  ASSERT_TRUE(junction.SetTip(7, 7, 7, 7, 3, 3));
  EXPECT_TRUE(SameState(global_xorshift128(), copy));
  // One column of 7 cells plus one separator line gives 7 + 1 = 8.
  EXPECT_EQ(junction.tipW, 8);
  // A junction is a single point, so its sides share that point as their exit.
  for (const ROGUE::SPoint& exit : junction.blocks[0].exit) EXPECT_EQ(exit, (ROGUE::SPoint{px, py}));
}

TEST_F(RogueMap, TooManyRoomsFailAtOnce) {
  const xorshift128_t seed{1, 2, 3, 4};
  global_xorshift128() = seed;
  CRogueMap map;
  EXPECT_FALSE(map.SplitRect(9, 9, 5, 5, 2, 2, 2, 2));  // (5 / 2) * (5 / 2) = 4 < 9
  // An untouched state shows that the request is refused before the first draw, not after a number
  // of failed attempts.
  EXPECT_TRUE(SameState(global_xorshift128(), seed));
  EXPECT_TRUE(map.blocks.empty());
}

TEST_F(RogueMap, MinimumSizesBelowOneAndEmptyGridsFail) {
  CRogueMap map;
  // The fifth and sixth arguments are the minimum width and height of a room. Each is set to 0 on
  // its own, so neither check can hide behind the other.
  EXPECT_FALSE(map.SplitRect(1, 1, 5, 5, 0, 1, 2, 2));
  EXPECT_FALSE(map.SplitRect(1, 1, 5, 5, 1, 0, 2, 2));
  // Zero rooms are requested, so the refusal cannot come from asking for more rooms than the grid
  // holds.
  EXPECT_FALSE(map.SplitRect(0, 0, 0, 5, 1, 1, 2, 2));
  EXPECT_FALSE(map.SetTip(10, 10, 13, 13, 6, 6));  // no blocks
}

TEST_F(RogueMap, AnImpossibleRoomWidthFailsWithoutHanging) {
  // One room in one column; its edges lie at most width - 4 apart, so a minimum of 96 cells
  // fits only a column of the largest width, 100.
  for (std::uint32_t s = 1; s <= 40; ++s) {
    CRogueMap map;
    map.W = map.H = 1;
    map.blocks.assign(1, SBlock{ROGUE::block_room, 1});
    map.rooms.assign(1, ROGUE::SRect{0, 0, 1, 1});
    global_xorshift128() = {s, 2 * s, 3 * s, 4 * s};
    const bool built = map.SetTip(7, 7, 100, 7, 96, 3);
    // tipW - 1 takes the separator line off and leaves the drawn column width. Width 100 leaves
    // 100 - 4 = 96 cells and must succeed, while width 99 leaves 95 and must return false instead
    // of drawing again without end.
    EXPECT_EQ(built, map.tipW - 1 >= 100) << "seed " << s << " column " << map.tipW - 1;
  }
}

TEST_F(RogueMap, DumpDrawsBlocksAndTheirSides) {
  CRogueMap map;
  map.W = map.H = 2;
  map.blocks.assign(4, SBlock{});
  // In the braces 9 is a closed side. Block 1, to the right, opens back through index 0, and block
  // 2, below, opens back through index 1, so both links are open from either end.
  map.blocks[0] = {ROGUE::block_room, 1, 0, {9, 9, 3, 2}};
  map.blocks[1] = {ROGUE::block_room, 1, 0, {3, 9, 9, 9}};
  map.blocks[2] = {ROGUE::block_junction, -1, 0, {9, 3, 9, 9}};
  map.blocks[3] = {ROGUE::block_empty, -1, 0, {9, 9, 9, 9}};
  map.rooms.assign(1, ROGUE::SRect{0, 0, 2, 1});
  const std::string dashes(33, '-');
  // A block takes three characters and the gap to its right three more, so two columns make lines
  // of 12. The room number also fills the gap between blocks 0 and 1 because both belong to room
  // 1.
  EXPECT_EQ(map.dump_lines(), (std::vector<std::string>{dashes, "room: 1", "rink: 1", "", "001001001   ",
                                                       " |          ", "-+-         ", "            ", "", dashes}));
  // A side open from one block only.
  map.blocks[0].pass[ROGUE::side_south] = 9;
  // Entry 5 is the line under the first block row, after the dashes, two counts, a blank line and
  // the row itself. Block 2 still opens north, so the bar becomes a comma instead of vanishing.
  EXPECT_EQ(map.dump_lines()[5], " ,          ");
  EXPECT_TRUE(CRogueMap().dump_lines().empty());
}

// ---- Invariants over many maps --------------------------------------------------------------

struct LayoutCase {
  std::string name;
  room_layout_t layout;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LayoutCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

// RogueMap already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class RogueMapInvariants : public RogueMap, public testing::WithParamInterface<LayoutCase> {};

// Cells outside the grid count as unpainted. The range check comes before the row-major index y *
// tipW + x, so the searches below can queue neighbours without checking them first.
bool Painted(const CRogueMap& map, std::int32_t x, std::int32_t y) {
  return x >= 0 && y >= 0 && x < map.tipW && y < map.tipH && map.tips[static_cast<std::size_t>(y * map.tipW + x)].flag == 1;
}

// Whether two painted cells are joined by painted cells inside their bounding box: the corridor
// between two linked blocks runs there, across the separator line between them.
bool JoinedWithin(const CRogueMap& map, ROGUE::SPoint from, ROGUE::SPoint to) {
  const std::int32_t left = std::min(from.x, to.x), right = std::max(from.x, to.x);
  const std::int32_t top = std::min(from.y, to.y), bottom = std::max(from.y, to.y);
  std::vector<bool> seen(map.tips.size());
  std::deque<ROGUE::SPoint> pending{from};
  while (!pending.empty()) {
    const ROGUE::SPoint p = pending.front();
    pending.pop_front();
    // Filtering when a cell is taken out, not when it is queued, also covers the start cell: an
    // unpainted `from` makes the answer false.
    if (p.x < left || p.x > right || p.y < top || p.y > bottom || !Painted(map, p.x, p.y)) continue;
    const std::size_t index = static_cast<std::size_t>(p.y * map.tipW + p.x);
    // A cell can be queued by several neighbours. Skipping those already seen is what ends the
    // search.
    if (seen[index]) continue;
    seen[index] = true;
    if (p == to) return true;
    // Steps go to the four edge neighbours. Cells that touch only at a corner are not joined.
    for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
      pending.push_back({p.x + dx, p.y + dy});
  }
  return false;
}

// Flood-fills from the first painted cell in row order and returns how many cells it reaches, or 0
// when nothing is painted. A result below the total of painted cells means that the floor has a
// detached part.
std::size_t PaintedRegionSize(const CRogueMap& map) {
  std::vector<bool> seen(map.tips.size());
  std::deque<ROGUE::SPoint> pending;
  // The loop ends once a start cell is queued. An index turns into x by remainder and y by
  // division: with tipW 10, index 23 is the cell (3, 2).
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(map.tips.size()) && pending.empty(); ++i)
    if (map.tips[static_cast<std::size_t>(i)].flag == 1) pending.push_back({i % map.tipW, i / map.tipW});
  std::size_t count = 0;
  while (!pending.empty()) {
    const ROGUE::SPoint p = pending.front();
    pending.pop_front();
    if (!Painted(map, p.x, p.y) || seen[static_cast<std::size_t>(p.y * map.tipW + p.x)]) continue;
    seen[static_cast<std::size_t>(p.y * map.tipW + p.x)] = true;
    ++count;
    for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
      pending.push_back({p.x + dx, p.y + dy});
  }
  return count;
}

void CheckInvariants(CRogueMap& map) {
  EXPECT_EQ(map.CountLink(), 1);
  for (std::int32_t y = 0; y < map.H; ++y) {
    for (std::int32_t x = 0; x < map.W; ++x) {
      const SBlock& b = map.block_at(x, y);
      // Checked before empty blocks are skipped, so their sides must have been decided too.
      EXPECT_EQ(std::count(std::begin(b.pass), std::end(b.pass), ROGUE::pass_unset), 0);
      if (b.kind == ROGUE::block_empty) continue;
      EXPECT_NE(b.kind, ROGUE::block_undecided);
      // A non-empty block needs at least one open side, except in a grid of one block, which has
      // no neighbour to open to.
      if (map.W * map.H > 1) { EXPECT_LT(std::count(std::begin(b.pass), std::end(b.pass), ROGUE::pass_wall), 4); }
      if (b.kind == ROGUE::block_junction) {
        EXPECT_GE(b.exit[0].x, 0);
        for (const ROGUE::SPoint& exit : b.exit) EXPECT_EQ(exit, b.exit[0]);
      }
      // Neighbouring blocks of one room meet inside that room, with no corridor between them, so
      // their shared side is left out of the link check.
      const bool room_east = x + 1 < map.W && b.kind == ROGUE::block_room && map.block_at(x + 1, y).room == b.room;
      // The bound is tested first because the block to the east does not exist in the last column.
      // Looking east and south alone visits a shared side once.
      if (x + 1 < map.W && b.pass[ROGUE::side_east] != ROGUE::pass_wall && !room_east) {
        const ROGUE::SPoint from = b.exit[ROGUE::side_east], to = map.block_at(x + 1, y).exit[ROGUE::side_west];
        EXPECT_LT(from.x, to.x);
        EXPECT_TRUE(JoinedWithin(map, from, to)) << "east link of block " << x << "," << y;
      }
      const bool room_south = y + 1 < map.H && b.kind == ROGUE::block_room && map.block_at(x, y + 1).room == b.room;
      if (y + 1 < map.H && b.pass[ROGUE::side_south] != ROGUE::pass_wall && !room_south) {
        const ROGUE::SPoint from = b.exit[ROGUE::side_south], to = map.block_at(x, y + 1).exit[ROGUE::side_north];
        EXPECT_LT(from.y, to.y);
        EXPECT_TRUE(JoinedWithin(map, from, to)) << "south link of block " << x << "," << y;
      }
    }
  }
  // The outermost ring of cells must stay unpainted, so that the floor never touches the edge of
  // the map.
  for (std::int32_t x = 0; x < map.tipW; ++x) {
    EXPECT_FALSE(Painted(map, x, 0));
    EXPECT_FALSE(Painted(map, x, map.tipH - 1));
  }
  for (std::int32_t y = 0; y < map.tipH; ++y) {
    EXPECT_FALSE(Painted(map, 0, y));
    EXPECT_FALSE(Painted(map, map.tipW - 1, y));
  }
  const auto painted = static_cast<std::size_t>(std::count_if(map.tips.begin(), map.tips.end(), [](const auto& c) { return c.flag == 1; }));
  EXPECT_EQ(PaintedRegionSize(map), painted) << "the floor is one region";
  // Room numbers start at 1, so the last one equals the size of the list.
  for (std::int32_t room = 1; room <= static_cast<std::int32_t>(map.rooms.size()); ++room) {
    std::vector<ROGUE::SPoint> exits;
    map.GetRoomExit(room, exits);
    for (const ROGUE::SPoint& exit : exits) EXPECT_TRUE(Painted(map, exit.x, exit.y)) << "room " << room;
  }
}

TEST_P(RogueMapInvariants, HoldForManySeeds) {
  const room_layout_t& layout = GetParam().layout;
  for (std::uint32_t s = 0; s < 60; ++s) {
    CRogueMap map;
    // The first word is s * 7919 + 1, which runs from 1 to 467222 over these seeds. It is never 0,
    // so the state can never be all zeros.
    ASSERT_TRUE(Generate(map, layout, {s * 7919u + 1, s ^ 0x9E3779B9u, 12345u + s, 0xDEADBEEFu - s})) << "seed " << s;
    CheckInvariants(map);
    // The EXPECT checks do not end the test on their own. Stopping at the first bad seed keeps the
    // output short, and the extra failure names that seed.
    if (testing::Test::HasFailure()) {
      ADD_FAILURE() << "seed " << s;
      return;
    }
  }
}

// The one-block layout reaches the exemption in the open-side check, while the larger grids
// exercise the corridor checks between blocks.
INSTANTIATE_TEST_SUITE_P(
    Layouts, RogueMapInvariants,
    testing::Values(LayoutCase{"default", tovrane::stratum::default_room_layout},
                    LayoutCase{"eight by eight", {8, 8, 1, 1, 3, 3, 12, 12, 10, 10, 13, 13, 6, 6, 21, 15}},
                    LayoutCase{"thin rooms", {6, 3, 1, 1, 1, 1, 6, 6, 7, 7, 9, 9, 3, 3, 21, 15}},
                    LayoutCase{"big rooms", {4, 4, 2, 2, 3, 3, 2, 2, 8, 8, 12, 12, 4, 4, 21, 15}},
                    LayoutCase{"one room", {1, 1, 1, 1, 1, 1, 1, 1, 10, 10, 13, 13, 6, 6, 21, 15}},
                    LayoutCase{"wide corridor grid", {7, 2, 1, 1, 2, 1, 3, 3, 7, 7, 7, 7, 3, 3, 21, 15}}),
    test_support::ByName());

}  // namespace
