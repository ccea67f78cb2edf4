// The target evaluation's candidate areas and the helpers on their cell and unit lists.
#include "battle/logic/targets/target_area.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "battle/stratum/grid.h"
#include "battle/unit/unit_fixture.h"

namespace target_area_test {
namespace {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using tovrane::h_rect_t;
using tovrane::horizontal_t;
using Cells = std::vector<horizontal_t<int>>;
// Stands in both coordinates of a cell that is off the floor. Taken as a plain number it would be
// the farthest cell of all, so the distance helpers have to treat it apart.
constexpr std::int32_t kOff = INT_MIN;

class TargetArea : public unit_test::UnitTest {
 protected:
  // Makes a unit and enters it in the system's map under its id. A unit made with Make alone stays
  // out of the map and cannot be found by the map searches.
  std::shared_ptr<unit_test::TestUnit> UnitAt(horizontal_t<int> at, std::uint32_t type = 0) {
    auto made = Make(unit_test::kPlainUnit, type, at);
    system.units[made->id] = made;
    return made;
  }
  // Writes the area field of the base directly, so a test can give a unit any rectangle, even the
  // unset one.
  static void Place(unit::unit_t& target, const h_rect_t<int>& rect) {
    static_cast<unit::has_area_t&>(target).area = rect;
  }
};

TEST_F(TargetArea, TheBuildersFillTheRecordAndEmptyWhatTheyTake) {
  logic::target_area_list areas;
  Cells cells{{1, 1}};
  logic::area_unit_list units{UnitAt({1, 1})};
  const auto& of_rect = logic::make_target_area_of_rect(areas, {4, 7, 6, 10}, std::move(units));
  // The rectangle is half open, two cells wide and three high, and its six cells are listed row by
  // row.
  EXPECT_EQ(of_rect.cells, (Cells{{4, 7}, {5, 7}, {4, 8}, {5, 8}, {4, 9}, {5, 9}}));
  EXPECT_EQ(of_rect.units.size(), 1u);
  EXPECT_TRUE(units.empty());
  logic::make_target_area_copy(areas, {0, 0, 1, 1}, cells, {});
  // The copying builder leaves the caller's cells in place, which the moving builder below still
  // needs.
  EXPECT_EQ(cells.size(), 1u);
  const auto& at_cell = logic::make_target_area_at_cell(areas, {8, 9}, std::move(cells), {});
  EXPECT_EQ(at_cell.area, (h_rect_t<int>{8, 9, 9, 10}));
  // The cell passed in sets only the area; the record's cells are the list as given, even when it
  // does not contain that cell.
  EXPECT_EQ(at_cell.cells, (Cells{{1, 1}}));
  EXPECT_TRUE(cells.empty());
  EXPECT_EQ(areas.size(), 3u);
  // Left equals right, so the rectangle has no width and yields no cells.
  EXPECT_TRUE(logic::make_target_area_of_rect(areas, {5, 5, 5, 9}, {}).cells.empty());
}

TEST_F(TargetArea, RowOrderSortsUniquesAndSearches) {
  Cells cells{{3, 2}, {1, 5}, {0, 2}, {3, 2}, {9, 0}};
  logic::sort_pairs(cells.begin(), cells.end());
  // Order is by y first, then x. Only neighbouring duplicates are dropped, so the sort has to come
  // before this step.
  cells.erase(logic::unique_pairs(cells.begin(), cells.end()), cells.end());
  EXPECT_EQ(cells, (Cells{{9, 0}, {0, 2}, {3, 2}, {1, 5}}));
  EXPECT_TRUE(logic::cell_list_contains(cells, {3, 2}));
  EXPECT_FALSE(logic::cell_list_contains(cells, {2, 2}));
  EXPECT_FALSE(logic::cell_list_contains({}, {0, 0}));
  // A search for an absent pair returns the first pair not below it, here (0, 2) for (5, 1). The
  // caller has to compare the result before taking it as a hit.
  EXPECT_EQ(*logic::binary_search_pairs(cells.begin(), cells.end(), {5, 1}), (horizontal_t<int>{0, 2}));
}

TEST_F(TargetArea, TheFarthestCellIsTheFirstStrictlyFarthest) {
  Cells cells{{0, 0}, {2, 0}, {0, 2}};
  // (2, 0) and (0, 2) are equally far, and the earlier one wins.
  EXPECT_EQ(*logic::farthest_cell(cells.begin(), cells.end(), {0.0f, 0.0f}), (horizontal_t<int>{2, 0}));
  Cells with_off{{1, 0}, {kOff, kOff}, {3, 0}};
  EXPECT_EQ(*logic::farthest_cell(with_off.begin(), with_off.end(), {0.0f, 0.0f}), (horizontal_t<int>{3, 0}));
  Cells empty;
  EXPECT_EQ(logic::farthest_cell(empty.begin(), empty.end(), {0.0f, 0.0f}), empty.end());
}

TEST_F(TargetArea, BlockedCellsGoAndTheRestKeepTheirOrder) {
  Cells cells{{1, 0}, {2, 0}, {3, 0}, {4, 0}};
  // The predicate answers whether a cell is open: true keeps it, so the even x values stay. As
  // with std::remove_if, the caller erases from the returned end.
  const auto end = logic::remove_blocked_cells(cells.begin(), cells.end(), {0, 0},
                                               [](horizontal_t<int>, horizontal_t<int> cell) { return cell.x % 2 == 0; });
  cells.erase(end, cells.end());
  EXPECT_EQ(cells, (Cells{{2, 0}, {4, 0}}));
}

TEST_F(TargetArea, CellsFacedComeFirstAndThePointItselfHasNoDirection) {
  auto facing_down = UnitAt({4, 4});
  facing_down->dir = 4;  // towards larger y
  Cells cells{{4, 4}, {4, 6}, {5, 4}, {4, 5}, {4, 2}};
  const auto boundary = logic::partition_cells_by_facing(cells.begin(), cells.end(), {4, 4}, *facing_down);
  Cells first(cells.begin(), boundary);
  // The order within the faced part is not part of the rule, so it is sorted before comparing.
  logic::sort_pairs(first.begin(), first.end());
  EXPECT_EQ(first, (Cells{{4, 5}, {4, 6}}));
  // If the point itself were given direction 0 by default, a unit facing 0 would count it as
  // faced. The boundary at the start shows that it does not.
  facing_down->dir = 0;
  Cells own{{4, 4}};
  EXPECT_EQ(logic::partition_cells_by_facing(own.begin(), own.end(), {4, 4}, *facing_down), own.begin());
}

TEST_F(TargetArea, DistanceSortsPutCellsOffTheFloorLast) {
  Cells cells;
  // Of the 40 cells the 13 multiples of three become off-floor cells; the other 27 start in
  // descending order.
  for (int i = 40; i > 0; --i) cells.push_back(i % 3 == 0 ? horizontal_t<int>{kOff, kOff} : horizontal_t<int>{i, 0});
  logic::sort_cells_by_distance(cells.begin(), cells.end(), {0.0f, 0.0f});
  ASSERT_EQ(cells.size(), 40u);
  const auto first_off = std::find(cells.begin(), cells.end(), horizontal_t<int>{kOff, kOff});
  EXPECT_TRUE(std::is_sorted(cells.begin(), first_off, [](const auto& a, const auto& b) { return a.x < b.x; }));
  EXPECT_TRUE(std::all_of(first_off, cells.end(), [](const auto& c) { return c.x == kOff; }));
  EXPECT_EQ(cells.front(), (horizontal_t<int>{1, 0}));
}

TEST_F(TargetArea, TheNearestUnitComesFirstAndOffFloorUnitsNeverWin) {
  const auto off = UnitAt({0, 0});
  Place(*off, tovrane::stratum::unset_rect);
  const auto far = UnitAt({9, 9});
  const auto near_a = UnitAt({2, 2});
  const auto near_b = UnitAt({2, 2});
  logic::area_unit_list units{off, far, near_a, near_b, nullptr};
  logic::nearest_unit_first(units.begin(), units.end(), {2.5f, 2.5f});
  // near_a and near_b are equally near, so the earlier one in the list wins. The off-floor unit
  // and the empty reference are passed over.
  EXPECT_EQ(units.front(), near_a);
  EXPECT_EQ(units.size(), 5u);
  logic::area_unit_list only_off{off, nullptr};
  logic::nearest_unit_first(only_off.begin(), only_off.end(), {0.0f, 0.0f});
  // With no unit on the floor there is no winner, and the first entry stays where it is.
  EXPECT_EQ(only_off.front(), off);
}

TEST_F(TargetArea, UnitScreensKeepOrderAndEmptyReferences) {
  const auto inside = UnitAt({3, 3});
  const auto outside = UnitAt({6, 3});
  const auto player = UnitAt({3, 4}, unit::type_bits::player);
  logic::area_unit_list units{outside, inside, player};
  units.erase(logic::keep_units_overlapping(units.begin(), units.end(), {2, 2, 5, 5}), units.end());
  EXPECT_EQ(units, (logic::area_unit_list{inside, player}));
  logic::area_unit_list with_empty{player, nullptr, inside};
  with_empty.erase(logic::remove_flagged_units(with_empty.begin(), with_empty.end()), with_empty.end());
  // The player is removed but the empty reference stays, so callers must still check each entry
  // for null.
  EXPECT_EQ(with_empty, (logic::area_unit_list{nullptr, inside}));
}

TEST_F(TargetArea, UnitMapSearchesTakeTheFirstAcceptedNearEnough) {
  const auto first = UnitAt({1, 1});
  const auto second = UnitAt({8, 1});
  // Made without entering the map, so the searches cannot return the reference itself.
  const auto reference = Make(unit_test::kPlainUnit, 0, {5, 1});
  const logic::unit_filter any = [](unit::unit_t&) { return true; };
  EXPECT_EQ(logic::find_unit_matching(system.units, any)->second, first);
  const logic::unit_filter not_first = [&](unit::unit_t& u) { return &u != first.get(); };
  EXPECT_EQ(logic::find_unit_matching(system.units, not_first)->second, second);
  EXPECT_EQ(logic::find_unit_matching_near(system.units, any, *reference, -3), system.units.end());
  EXPECT_EQ(logic::find_unit_matching_near(system.units, any, *reference, 0), system.units.end());
  // The first unit is four cells away and the second three, so a limit of 3 admits only the
  // second.
  EXPECT_EQ(logic::find_unit_matching_near(system.units, any, *reference, 3)->second, second);
  // At a limit of 4 both are admitted, and the first in map order is returned although the second
  // is nearer.
  EXPECT_EQ(logic::find_unit_matching_near(system.units, any, *reference, 4)->second, first);
  EXPECT_EQ(logic::find_unit_matching_near(system.units, not_first, *reference, 4)->second, second);
}

}  // namespace
}  // namespace target_area_test
