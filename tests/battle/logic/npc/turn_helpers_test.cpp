// The helpers of the enemy and valet turns, and the registry walks that ask the view test.
#include "battle/logic/npc/turn_helpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "battle/logic/registry/registry_fixture.h"
#include "battle/stratum/grid.h"

namespace turn_helpers_test {
namespace {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using tovrane::horizontal_t;
using Steps = std::vector<logic::turn_step_t>;

// Checks the small rules behind a turn: wrapping numbers, nearness, the order in which steps are
// tried, and walks over registered units. Step lists are reordered in place, and the cell numbers
// are read back so that a new order compares as plain integers. The partitions also return the
// boundary between their two halves. The view walks depend on the global grid size set by their
// fixture, because units are filed under a cell number made of row times width plus column.
std::vector<std::int32_t> Cells(const Steps& steps) {
  std::vector<std::int32_t> cells;
  for (const auto& step : steps) cells.push_back(step.cell);
  return cells;
}

TEST(TurnHelpers, WrapIntoRangeTakesTheRemainderAboveTheLowEnd) {
  EXPECT_EQ(logic::wrap_into_range(-1, 0, 8), 7);
  EXPECT_EQ(logic::wrap_into_range(17, 0, 8), 1);
  EXPECT_EQ(logic::wrap_into_range(8, 0, 8), 0);
  // The range is 2 to 4, three values wide: -9 lies 11 below the low end, and -11 has the
  // non-negative remainder 1, which gives 2 + 1 = 3.
  EXPECT_EQ(logic::wrap_into_range(-9, 2, 5), 3);
  EXPECT_EQ(logic::wrap_into_range(INT_MIN, 0, 8), 0);
  // The width here is 2^32 - 1, too large for an int, and INT_MAX lies exactly that far above
  // INT_MIN, so the remainder is 0.
  EXPECT_EQ(logic::wrap_into_range(INT_MAX, INT_MIN, INT_MAX), INT_MIN);
  EXPECT_EQ(logic::wrap_into_range(5, 3, 3), 3);  // an empty range gives its low end
}

TEST(TurnHelpers, NearAndAdjacentCells) {
  const tovrane::h_rect_t<int> one{3, 3, 4, 4};
  EXPECT_TRUE(logic::is_near_rect(one, {2, 2}));
  EXPECT_TRUE(logic::is_near_rect(one, {4, 4}));
  EXPECT_TRUE(logic::is_near_rect(one, {3, 3}));
  EXPECT_FALSE(logic::is_near_rect(one, {5, 3}));
  EXPECT_FALSE(logic::is_near_rect(tovrane::stratum::unset_rect, {INT_MAX, INT_MAX}));
  EXPECT_TRUE(logic::is_adjacent_cell({4, 4}, {4, 4}));
  EXPECT_TRUE(logic::is_adjacent_cell({4, 4}, {5, 3}));
  EXPECT_FALSE(logic::is_adjacent_cell({4, 4}, {6, 4}));
  // The distance does not fit an int: a wrapped 32-bit difference would come out as one step and
  // make the two ends neighbours.
  EXPECT_FALSE(logic::is_adjacent_cell({INT_MIN, 0}, {INT_MAX, 0}));
}

TEST(TurnHelpers, TheRememberedCellsOrderTheSteps) {
  logic::ai_t ai;
  EXPECT_EQ(logic::first_remembered_cell(ai), -1);
  Steps steps{{0, 0, 0, 11}, {1, 0, 0, 12}, {2, 0, 0, 13}, {3, 0, 0, 14}};
  logic::sort_by_remembered_order(steps.begin(), steps.end(), ai);
  EXPECT_EQ(Cells(steps), (std::vector<std::int32_t>{11, 12, 13, 14}));  // nothing remembered: unchanged
  // 13 leads and its second entry changes nothing, 99 matches no step, and 11 follows. Steps 12
  // and 14 are not remembered, so they go behind in their old order.
  ai.exit_memory = {13, 99, 11, 13};
  EXPECT_EQ(logic::first_remembered_cell(ai), 13);
  logic::sort_by_remembered_order(steps.begin(), steps.end(), ai);
  EXPECT_EQ(Cells(steps), (std::vector<std::int32_t>{13, 11, 12, 14}));
}

TEST(TurnHelpers, PartitionsAreStable) {
  Steps steps{{2, 0, 0, 1}, {5, 0, 0, 2}, {2, 0, 0, 3}, {7, 0, 0, 4}};
  Steps faced = steps;
  EXPECT_EQ(logic::facing_first(faced.begin(), faced.end(), 2) - faced.begin(), 2);
  EXPECT_EQ(Cells(faced), (std::vector<std::int32_t>{1, 3, 2, 4}));
  Steps others = steps;
  EXPECT_EQ(logic::others_first(others.begin(), others.end(), 2) - others.begin(), 2);
  EXPECT_EQ(Cells(others), (std::vector<std::int32_t>{2, 4, 1, 3}));
  std::vector<std::int32_t> values{4, 3, 8, 5, -1};
  // -1 must count as odd although its remainder by 2 is -1 in C++, so a comparison with 1 would
  // miss it.
  logic::odd_first(values.begin(), values.end());
  EXPECT_EQ(values, (std::vector<std::int32_t>{3, 5, -1, 4, 8}));
  std::vector<horizontal_t<int>> cells{{9, 9}, {5, 6}, {3, 3}, {4, 4}, {6, 4}};
  // Near means at most one cell off on both axes: {6, 4} is two off in x and {3, 3} two off in y.
  EXPECT_EQ(logic::near_first(cells.begin(), cells.end(), {4, 5}) - cells.begin(), 2);
  EXPECT_EQ(cells, (std::vector<horizontal_t<int>>{{5, 6}, {4, 4}, {9, 9}, {3, 3}, {6, 4}}));
}

TEST(TurnHelpers, ScoresAscendWithNaNLast) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<logic::scored_step_t> records;
  // Every fourth score is NaN, 13 of the 50, and the others fall, so the sort has to reverse them.
  // NaN compares false with everything; a plain less-than would break the strict weak order
  // std::sort needs.
  for (int i = 0; i < 50; ++i) records.push_back({i, i % 4 == 0 ? nan : static_cast<float>(50 - i), 0, 0});
  logic::sort_by_score(records.begin(), records.end());
  ASSERT_EQ(records.size(), 50u);
  const auto first_nan = std::find_if(records.begin(), records.end(), [](const auto& r) { return std::isnan(r.score); });
  EXPECT_EQ(records.end() - first_nan, 13);
  EXPECT_TRUE(std::is_sorted(records.begin(), first_nan, [](const auto& a, const auto& b) { return a.score < b.score; }));
  EXPECT_TRUE(std::all_of(first_nan, records.end(), [](const auto& r) { return std::isnan(r.score); }));
}

using TurnWalks = registry_test::RegistryTest;

TEST_F(TurnWalks, ListedUnitsAreRemovedByAddress) {
  const auto a = Registered(1);
  const auto b = Registered(2);
  const auto c = Registered(3);
  std::vector<std::shared_ptr<unit::unit_t>> units{c, a, b, a};
  std::vector<const unit::unit_t*> listed{a.get(), b.get()};
  std::sort(listed.begin(), listed.end());
  units.erase(logic::remove_listed(units.begin(), units.end(), listed), units.end());
  EXPECT_EQ(units, (std::vector<std::shared_ptr<unit::unit_t>>{c}));
}

class ViewWalks : public registry_test::RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    tovrane::stratum::grid_width = 10;
    tovrane::stratum::grid_height = 10;
    tovrane::stratum::grid_cell_count = 100;
  }
  void TearDown() override {
    // Zeroes the sizes instead of restoring earlier ones, so a later test that needs a grid has to
    // set its own.
    tovrane::stratum::grid_width = tovrane::stratum::grid_height = tovrane::stratum::grid_cell_count = 0;
    RegistryTest::TearDown();
  }
};

TEST_F(ViewWalks, UnitsInViewAreCountedByCellInWalkOrder) {
  const auto acting = Make(unit_test::kAlly, 0, {5, 5});
  const auto first = Registered(1, {6, 5});
  Registered(2, {9, 9});  // out of sight
  const auto hidden = Registered(3, {6, 6});
  hidden->second_form = true;
  const auto second = Registered(4, {6, 5});
  const unit::sight_t view{1, false};
  logic::in_view_map seen;
  logic::collect_units_in_view(system, *acting, -1, view, seen);
  // Cell 56 is row 5, column 6. The unit in its second form at 66 is left out although it stands
  // within one cell, and the two entries under 56 keep the order of the walk.
  EXPECT_EQ(logic::count_in_view(seen, 56), 2);
  EXPECT_EQ(logic::count_in_view(seen, 66), 0);
  EXPECT_EQ(seen.size(), 2u);
  const auto [from, to] = seen.equal_range(56);
  EXPECT_EQ(from->second, first);
  EXPECT_EQ(std::next(from)->second, second);
  EXPECT_TRUE(logic::any_unit_in_reach(system, *acting, -1, view));
  EXPECT_FALSE(logic::any_unit_in_reach(system, *acting, -1, unit::sight_t{0, false}));
}

TEST_F(ViewWalks, NoTargetIsInReachWithoutADefaultAction) {
  const auto acting = Registered(1, {5, 5});
  Registered(2, {6, 5});
  int asked = 0;
  // The callback accepts every pair, so the false answer cannot come from it. The walk depth must
  // be back at zero afterwards.
  EXPECT_FALSE(logic::any_target_in_reach(system, *acting, [&](unit::unit_t&, unit::unit_t&) {
    ++asked;
    return true;
  }));
  EXPECT_EQ(system.ally_walk_depth(), 0);
}

}  // namespace
}  // namespace turn_helpers_test
