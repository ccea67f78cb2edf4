// The repositioning's, combining's and equipment drop's orders: the ally order of the valet
// slots, the facing orders, the ring and direction sorts over the callables they are given (the
// direction sort stable), the unit on a cell, the record-id and drop-distance orders.
#include "battle/logic/effect/helpers/repositioning_orders.h"

#include <gtest/gtest.h>

#include <cmath>

#include "battle/logic/placement/placement_fixture.h"

namespace repositioning_orders_test {
namespace {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using Cell = tovrane::horizontal_t<int>;
using Cells = std::vector<Cell>;

class RepositioningOrders : public placement_test::PlacementTest {
 protected:
  std::shared_ptr<unit::valet_unit_t> FlaggedAlly(std::int32_t order, Cell at) {
    auto ally = Enter<unit::valet_unit_t>(Record(unit_test::kAlly, 0x02, at), order, true, 0);
    system.add_ally(order, ally);
    return ally;
  }
  static logic::valet_slot_t Slot(unit::unit_t* unit) { return {unit, 0, 0, 0, 0, 0}; }
};

TEST_F(RepositioningOrders, SlotsWithoutTheFlagComeFirstEachByValue) {
  const auto three = MakeAlly(3, unit_test::kAlly, {1, 1});
  const auto one = MakeAlly(1, unit_test::kAlly, {2, 1});
  const auto hundred = MakeAlly(100, unit_test::kAlly, {3, 1});
  const auto flagged_zero = FlaggedAlly(0, {4, 1});
  EXPECT_TRUE(logic::valet_slot_less(Slot(one.get()), Slot(three.get())));
  EXPECT_FALSE(logic::valet_slot_less(Slot(three.get()), Slot(one.get())));
  EXPECT_TRUE(logic::valet_slot_less(Slot(hundred.get()), Slot(flagged_zero.get())));
  EXPECT_FALSE(logic::valet_slot_less(Slot(flagged_zero.get()), Slot(hundred.get())));
  // An empty slot is a flag-false slot at 0x7FFFFFFF: after 100, before any flagged slot.
  EXPECT_TRUE(logic::valet_slot_less(Slot(hundred.get()), Slot(nullptr)));
  EXPECT_TRUE(logic::valet_slot_less(Slot(nullptr), Slot(flagged_zero.get())));

  std::vector<logic::valet_slot_t> slots = {Slot(flagged_zero.get()), Slot(nullptr), Slot(three.get()),
                                            Slot(hundred.get()), Slot(one.get())};
  logic::sort_valet_slots(slots);
  std::vector<unit::unit_t*> sorted;
  for (const auto& slot : slots) sorted.push_back(slot.unit);
  EXPECT_EQ(sorted, (std::vector<unit::unit_t*>{one.get(), three.get(), hundred.get(), nullptr, flagged_zero.get()}));
}

struct FacingCase {
  std::int32_t facing;
  Cells in;
  Cells out;
};

class FacingOrder : public ::testing::TestWithParam<FacingCase> {};

TEST_P(FacingOrder, RunsAcrossTheFacing) {
  Cells cells = GetParam().in;
  logic::sort_cells_for_facing(cells, GetParam().facing);
  EXPECT_EQ(cells, GetParam().out);
}

// Cases without ties on the compared axis, so each answer is the only one.
INSTANTIATE_TEST_SUITE_P(
    Facings, FacingOrder,
    ::testing::Values(FacingCase{2, {{5, 3}, {4, 1}, {9, 2}}, {{4, 1}, {9, 2}, {5, 3}}},
                      FacingCase{3, {{2, 1}, {5, 1}, {3, 0}}, {{3, 0}, {5, 1}, {2, 1}}},
                      FacingCase{0, {{5, 3}, {4, 1}, {9, 2}}, {{4, 1}, {5, 3}, {9, 2}}},
                      FacingCase{1, {{4, 3}, {4, 1}, {2, 9}}, {{2, 9}, {4, 1}, {4, 3}}},
                      FacingCase{4, {{5, 3}, {4, 1}, {9, 2}}, {{9, 2}, {5, 3}, {4, 1}}},
                      FacingCase{5, {{4, 1}, {4, 3}, {9, 0}}, {{9, 0}, {4, 3}, {4, 1}}},
                      FacingCase{6, {{5, 3}, {4, 1}, {9, 2}}, {{5, 3}, {9, 2}, {4, 1}}},
                      FacingCase{7, {{5, 1}, {2, 1}, {3, 4}}, {{3, 4}, {2, 1}, {5, 1}}},
                      FacingCase{8, {{5, 3}, {4, 1}, {9, 2}}, {{5, 3}, {4, 1}, {9, 2}}},
                      FacingCase{-1, {{5, 3}, {4, 1}, {9, 2}}, {{5, 3}, {4, 1}, {9, 2}}}));

// The repositioning's direction key as its caller binds it: the 8-way direction of the cell seen
// from the centre (atan2 + 90 degrees, nearest eighth, ties to even), minus facing, minus 4.
logic::cell_key DirectionKey(Cell centre, std::int32_t facing) {
  return [centre, facing](const Cell& cell) {
    const double angle = std::atan2(cell.y - centre.y, cell.x - centre.x) + std::acos(-1.0) / 2.0;
    const auto index = static_cast<std::int32_t>(std::nearbyint(angle * 4.0 / std::acos(-1.0)));
    return (((index - facing - 4) % 8) + 16) % 8;
  };
}

TEST(DirectionOrder, FacingOrderThenDirectionKeysAsTheRepositioningRunsThem) {
  // The acting unit at (5, 5) facing east.
  Cells cells = {{4, 4}, {4, 6}, {6, 5}, {4, 5}};
  logic::sort_cells_for_facing(cells, 2);
  EXPECT_EQ(cells.front(), (Cell{4, 4}));
  EXPECT_EQ(cells.back(), (Cell{4, 6}));
  const logic::cell_key key = DirectionKey({5, 5}, 2);
  EXPECT_EQ(key({4, 5}), 0);
  EXPECT_EQ(key({4, 4}), 1);
  EXPECT_EQ(key({6, 5}), 4);
  EXPECT_EQ(key({4, 6}), 7);
  logic::stable_sort_cells_by_direction(cells, key);
  EXPECT_EQ(cells, (Cells{{4, 5}, {4, 4}, {6, 5}, {4, 6}}));
}

TEST(DirectionOrder, EqualKeysKeepTheirInputOrderShortAndLong) {
  for (const std::size_t count : {std::size_t{5}, std::size_t{40}}) {
    Cells cells;
    // x is the input position; the key takes only three values.
    for (std::size_t i = 0; i < count; ++i) cells.push_back({static_cast<int>(i), static_cast<int>((i * 7) % 3)});
    logic::stable_sort_cells_by_direction(cells, [](const Cell& cell) { return cell.y; });
    for (std::size_t i = 1; i < cells.size(); ++i) {
      ASSERT_LE(cells[i - 1].y, cells[i].y);
      if (cells[i - 1].y == cells[i].y) {
        EXPECT_LT(cells[i - 1].x, cells[i].x) << count;
      }
    }
  }
}

TEST(RingOrder, CellsSortByTheGivenComparator) {
  // Nearest ring round (5, 5) first; within a ring, column then row.
  const logic::cell_less ring = [](const Cell& a, const Cell& b) {
    const auto ring_of = [](const Cell& c) { return std::max(std::abs(c.x - 5), std::abs(c.y - 5)); };
    return std::tuple(ring_of(a), a.x, a.y) < std::tuple(ring_of(b), b.x, b.y);
  };
  Cells cells = {{7, 5}, {5, 4}, {3, 3}, {6, 6}};
  logic::sort_cells_around(cells, ring);
  EXPECT_EQ(cells, (Cells{{5, 4}, {6, 6}, {3, 3}, {7, 5}}));
}

TEST_F(RepositioningOrders, TheUnitOnACellIsTheFirstWhoseAreaCoversIt) {
  auto big = Enter<unit::enemy_unit_t>(Record(placement_test::kBig, 0x100, {3, 5}), 1);
  big->has_area_t::area = {3, 5, 5, 7};  // x 3..4, y 5..6
  const auto found = logic::find_unit_on_cell(system.units, {4, 6});
  ASSERT_NE(found, system.units.end());
  EXPECT_EQ(found->second, big);
  EXPECT_EQ(logic::find_unit_on_cell(system.units, {5, 6}), system.units.end());
  EXPECT_EQ(logic::find_unit_on_cell(system.units, {4, 7}), system.units.end());
}

TEST_F(RepositioningOrders, UnitsSortByTheirRecordIdAndDropCellsByDistance) {
  const auto enemy = EnemyAt({1, 1});                          // record 30
  const auto ally = MakeAlly(1, unit_test::kAlly, {2, 1});    // record 20
  const auto player = MakePlayer({3, 1});                      // record 10
  std::vector<unit::unit_t*> units = {enemy.get(), ally.get(), player.get()};
  logic::sort_units_by_info_id(units);
  EXPECT_EQ(units, (std::vector<unit::unit_t*>{player.get(), ally.get(), enemy.get()}));

  std::vector<logic::drop_cell_t> drops = {{1, 1, 3}, {2, 2, -1}, {3, 3, 2}};
  logic::sort_drop_cells(drops);
  EXPECT_EQ(drops[0].distance, -1);
  EXPECT_EQ(drops[1].distance, 2);
  EXPECT_EQ(drops[2].x, 1);
}

}  // namespace
}  // namespace repositioning_orders_test
