// The free-cell search over the spiral with a stub cell test: the first ring's nearest cell to a
// reference (lowest index on ties), the walk on from index 9, the first index, and failure.
// Then the search with the cell test of a placement query on a floor.
#include "battle/logic/geometry/free_cell.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "battle/logic/placement/placement_fixture.h"
#include "battle/logic/geometry/search_spiral.h"

namespace free_cell_test {
namespace {

namespace logic = tovrane::battle::logic;
using Cell = tovrane::horizontal_t<int>;

constexpr Cell kOrigin = {10, 10};
constexpr std::int32_t kFacing = 0;  // up: index 1 is (10, 9)

Cell SpiralCell(std::int32_t n) { return logic::search_cell(n, kOrigin, kFacing); }

// A cell test that passes the cells of the listed spiral indices and records every question.
struct StubTest {
  explicit StubTest(std::set<std::int32_t> passing_indices) {
    for (const std::int32_t n : passing_indices) passing.insert(Key(SpiralCell(n)));
  }
  static std::pair<int, int> Key(Cell cell) { return {cell.x, cell.y}; }
  logic::free_cell_test Test() {
    return [this](Cell cell) {
      asked.push_back(cell);
      return passing.count(Key(cell)) != 0;
    };
  }
  std::set<std::pair<int, int>> passing;
  std::vector<Cell> asked;
};

void ExpectFound(const logic::found_cell_t& found, Cell cell) {
  EXPECT_TRUE(found.found);
  EXPECT_EQ(found.x, cell.x);
  EXPECT_EQ(found.y, cell.y);
}

TEST(FreeCell, TheFirstRingsPassingCellNearestTheReferenceWins) {
  ASSERT_EQ(SpiralCell(1), (Cell{10, 9}));
  StubTest stub({0, 1, 5, 7});  // the origin, (10, 9), (11, 9), (9, 9) for facing 0
  ExpectFound(logic::find_free_cell(kOrigin, kFacing, stub.Test(), 0, Cell{13, 8}), SpiralCell(5));
  EXPECT_EQ(stub.asked.size(), 9u);  // every index of the ring is weighed
  // Without a reference the first passing index wins.
  ExpectFound(logic::find_free_cell(kOrigin, kFacing, stub.Test(), 0, std::nullopt), kOrigin);
  ExpectFound(logic::find_free_cell(kOrigin, kFacing, stub.Test(), 2, std::nullopt), SpiralCell(5));
}

TEST(FreeCell, OnATieTheLowerIndexWins) {
  ASSERT_EQ(SpiralCell(6), (Cell{9, 11}));
  ASSERT_EQ(SpiralCell(8), (Cell{11, 11}));
  StubTest stub({6, 8, 4});  // (10, 11) at 4 lies nearer (10, 14) than either
  ExpectFound(logic::find_free_cell(kOrigin, kFacing, stub.Test(), 0, Cell{10, 14}), SpiralCell(4));
  StubTest tie({8, 6});  // equally near (10, 13)
  ExpectFound(logic::find_free_cell(kOrigin, kFacing, tie.Test(), 0, Cell{10, 13}), SpiralCell(6));
}

TEST(FreeCell, WhenNoCellOfTheFirstRingPassesTheWalkGoesOnAtIndexNine) {
  StubTest stub({30, 12});
  ExpectFound(logic::find_free_cell(kOrigin, kFacing, stub.Test(), 0, SpiralCell(30)), SpiralCell(12));
  ASSERT_EQ(stub.asked.size(), 9u + 4u);
  EXPECT_EQ(stub.asked[9], SpiralCell(9));
}

TEST(FreeCell, AFirstIndexFromNineIgnoresTheReference) {
  StubTest stub({3, 10, 20});
  ExpectFound(logic::find_free_cell(kOrigin, kFacing, stub.Test(), 9, SpiralCell(20)), SpiralCell(10));
  EXPECT_EQ(stub.asked.front(), SpiralCell(9));
  // A first index inside the ring weighs only the indices from it.
  StubTest ring({1, 2, 3});
  ExpectFound(logic::find_free_cell(kOrigin, kFacing, ring.Test(), 2, SpiralCell(1)), SpiralCell(2));
  EXPECT_EQ(ring.asked.size(), 7u);
}

TEST(FreeCell, WhenEveryCandidateFailsTheOriginIsReturnedNotFound) {
  StubTest none({});
  const logic::found_cell_t found = logic::find_free_cell(kOrigin, kFacing, none.Test(), 0, Cell{0, 0});
  EXPECT_FALSE(found.found);
  EXPECT_EQ(found.x, kOrigin.x);
  EXPECT_EQ(found.y, kOrigin.y);
  EXPECT_EQ(none.asked.size(), 200u);  // indices 0-199, each once
  none.asked.clear();
  EXPECT_FALSE(logic::find_free_cell(kOrigin, kFacing, none.Test(), 5, std::nullopt).found);
  EXPECT_EQ(none.asked.size(), 195u);
  none.asked.clear();
  EXPECT_FALSE(logic::find_free_cell(kOrigin, kFacing, none.Test(), -4, std::nullopt).found);
  EXPECT_EQ(none.asked.size(), 200u);  // a negative first index starts at 0
}

TEST(FreeCell, AFirstIndexOf200OrAFacingWithoutOffsetsTriesNothing) {
  StubTest all({0, 1, 9});
  for (const std::int32_t first : {200, 255, INT32_MAX}) {
    const logic::found_cell_t found = logic::find_free_cell(kOrigin, kFacing, all.Test(), first, Cell{10, 9});
    EXPECT_FALSE(found.found) << first;
    EXPECT_EQ(found.x, kOrigin.x);
    EXPECT_EQ(found.y, kOrigin.y);
  }
  EXPECT_FALSE(logic::find_free_cell(kOrigin, 9, all.Test(), 0, std::nullopt).found);
  EXPECT_TRUE(all.asked.empty());
}

using FreeCellOnFloor = placement_test::PlacementTest;

TEST_F(FreeCellOnFloor, TheRingSearchAsksTheCellTestOfTheQuery) {
  Floor({
      "######",
      "#1111#",
      "#1111#",
      "######",
  });
  const auto enemy = EnemyAt({2, 1});
  const logic::placement_query_t units{false, 1, 1, unit_test::kEnemy, &system, nullptr};
  // Facing 4 (down) tries the origin, then (2, 2) in front.
  ExpectFound(logic::find_free_cell_ring({2, 1}, 4, units), {2, 2});
  // A two-cell thing fits only where its square is open and free.
  const logic::placement_query_t big{false, 1, 2, placement_test::kBig, &system, nullptr};
  ExpectFound(logic::find_free_cell_ring({1, 1}, 4, big), {3, 1});
  const logic::placement_query_t no_battle{false, 1, 1, unit_test::kEnemy, nullptr, nullptr};
  EXPECT_FALSE(logic::find_free_cell_ring({2, 1}, 4, no_battle).found);
}

}  // namespace
}  // namespace free_cell_test
