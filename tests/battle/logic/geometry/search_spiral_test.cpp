// The search spiral's order and coverage.
#include "battle/logic/geometry/search_spiral.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

namespace search_spiral_test {
namespace {

namespace logic = tovrane::battle::logic;
using Cell = tovrane::horizontal_t<int>;

// Offsets are collected from n = 0, the centre itself, so entry n of the result is the offset for
// n.
std::vector<Cell> First(std::int32_t count, std::int32_t direction) {
  std::vector<Cell> cells;
  for (std::int32_t n = 0; n < count; ++n) cells.push_back(logic::search_offset(n, direction));
  return cells;
}

TEST(SearchSpiral, DirectionFourStartsBelowAndWindsLeftAround) {
  // Ring 1 (n 1 to 8) takes the front, both sides and the back before its corners. From n = 9 the
  // walk is continuous: it starts straight ahead at (0, 2) and goes round the ring until (1, 2),
  // beside its start.
  const std::vector<Cell> expected = {{0, 0},  {0, 1},   {-1, 0},  {1, 0},  {0, -1}, {-1, 1}, {1, -1},
                                      {1, 1},  {-1, -1}, {0, 2},   {-1, 2}, {-2, 2}, {-2, 1}, {-2, 0},
                                      {-2, -1}, {-2, -2}, {-1, -2}, {0, -2}, {1, -2}, {2, -2}, {2, -1},
                                      {2, 0},  {2, 1},   {2, 2},   {1, 2}};
  EXPECT_EQ(First(25, 4), expected);
  // 25 is 5 squared, the first n of ring 3, which again opens straight ahead.
  EXPECT_EQ(logic::search_offset(25, 4), (Cell{0, 3}));
}

TEST(SearchSpiral, DirectionFiveStartsAtTheLowerLeftCorner) {
  // For a diagonal direction ring 1 takes its four corners first and then the four straight
  // neighbours, and ring 2 opens on the corner in front, (-2, 2), at n = 9.
  const std::vector<Cell> expected = {{0, 0},  {-1, 1}, {-1, -1}, {1, -1}, {1, 1},
                                      {-1, 0}, {1, 0},  {0, 1},   {0, -1}, {-2, 2}};
  EXPECT_EQ(First(10, 5), expected);
  EXPECT_EQ(logic::search_offset(10, 5), (Cell{-2, 1}));
  // n = 24 ends ring 2 at (-1, 2), next to the corner where the ring began.
  EXPECT_EQ(logic::search_offset(24, 5), (Cell{-1, 2}));
  EXPECT_EQ(logic::search_offset(25, 5), (Cell{-3, 3}));
}

TEST(SearchSpiral, EveryDirectionPutsTheCellInFrontFirst) {
  // Indexed by direction: 0 points to smaller y, and each step turns by an eighth towards larger x
  // first, so even directions are straight and odd ones diagonal.
  const Cell front[8] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
  for (std::int32_t direction = 0; direction < 8; ++direction) {
    EXPECT_EQ(logic::search_offset(1, direction), front[direction]) << direction;
  }
}

TEST(SearchSpiral, EachRingIsCoveredOnceInEveryDirection) {
  for (std::int32_t direction = 0; direction <= 8; ++direction) {
    std::set<std::pair<int, int>> seen;
    // 201 offsets fill rings 0 to 6, which end at n = 168, and reach into ring 7. As no cell
    // repeats and each lies on its own ring, a ring whose range is complete has no gaps.
    for (std::int32_t n = 0; n <= 200; ++n) {
      const Cell cell = logic::search_offset(n, direction);
      EXPECT_TRUE(seen.insert({cell.x, cell.y}).second) << "n " << n << " direction " << direction;
      // Ring h holds the cells n in [(2h - 1)^2, (2h + 1)^2).
      std::int32_t h = 0;
      while ((2 * h + 1) * (2 * h + 1) <= n) ++h;
      // The larger axis distance from the centre is the ring number: n = 8 still belongs to ring
      // 1, and n = 9 gives h = 2.
      EXPECT_EQ(std::max(std::abs(cell.x), std::abs(cell.y)), h) << "n " << n << " direction " << direction;
    }
    EXPECT_EQ(seen.size(), 201u);
  }
}

TEST(SearchSpiral, DirectionEightWalksAsZeroAndOthersGiveNoCell) {
  EXPECT_EQ(First(200, 8), First(200, 0));
  for (const std::int32_t direction : {9, -1, 1000}) {
    EXPECT_EQ(logic::search_offset(3, direction), logic::spiral_none) << direction;
    // A direction outside 0 to 8 is refused even for n = 0, where every valid direction gives the
    // centre.
    EXPECT_EQ(logic::search_offset(0, direction), logic::spiral_none) << direction;
  }
  for (std::int32_t direction = 0; direction <= 8; ++direction) {
    EXPECT_EQ(logic::search_offset(0, direction), (Cell{0, 0}));
  }
  EXPECT_EQ(logic::search_offset(-1, 0), logic::spiral_none);
  // The ring is 23170, since 46341 squared is the first odd square above INT32_MAX. That square
  // does not fit an int, so finding the ring must not compute it in 32 bits.
  const Cell far = logic::search_offset(INT32_MAX, 3);
  EXPECT_LE(std::max(std::abs(far.x), std::abs(far.y)), 23171);
}

TEST(SearchSpiral, SearchCellsAreMovedToTheCentre) {
  EXPECT_EQ(logic::search_cell(1, {10, 20}, 2), (Cell{11, 20}));
  EXPECT_EQ(logic::search_cell(9, {10, 20}, 4), (Cell{10, 22}));
  // The no-cell value comes back without the centre added, so callers can still compare against
  // it.
  EXPECT_EQ(logic::search_cell(1, {10, 20}, 9), logic::spiral_none);
}

}  // namespace
}  // namespace search_spiral_test
