// The walk's and dash's notes and the repositioning's unit positions: the first value entered for
// a key stays, and a dash cell read for a unit without one enters (0, 0).
#include "battle/logic/effect/helpers/movement_bookkeeping.h"

#include <gtest/gtest.h>

#include "battle/logic/placement/placement_fixture.h"

namespace movement_bookkeeping_test {
namespace {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using Cell = tovrane::horizontal_t<int>;
using Rect = tovrane::h_rect_t<int>;

// Enters values twice under one key and checks that the first stays and, where the call answers,
// that the second is refused with false. The walk, dash and repositioning records each start empty
// in their test, so no order between tests matters. The room is 7 columns by 4 rows, and its width
// goes into the cell index that the last test expects.
const std::vector<std::string> bookkeeping_room = {
    "#######",
    "#11111#",
    "#11111#",
    "#######",
};

class MovementBookkeeping : public placement_test::PlacementTest {
 protected:
  // The base is set up first, then the room is laid on its floor.
  void SetUp() override {
    PlacementTest::SetUp();
    Floor(bookkeeping_room);
  }
};

// The two maps have different keys: the ally's pointer for ally cells, and the unit id for
// displaced cells.
TEST_F(MovementBookkeeping, TheWalksNotesKeepTheFirstCell) {
  const auto ally = MakeAlly(1, unit_test::kAlly, {1, 1});
  logic::walk_bookkeeping_t notes;
  EXPECT_TRUE(notes.note_ally_cell(ally, {1, 1}));
  EXPECT_FALSE(notes.note_ally_cell(ally, {2, 1}));
  EXPECT_EQ(notes.ally_cells.at(ally), (Cell{1, 1}));
  EXPECT_TRUE(notes.note_displaced_cell(tovrane::gameid::UNIT_ID{5}, {3, 1}));
  EXPECT_FALSE(notes.note_displaced_cell(tovrane::gameid::UNIT_ID{5}, {4, 1}));
  EXPECT_EQ(notes.displaced_cells.at(tovrane::gameid::UNIT_ID{5}), (Cell{3, 1}));
}

TEST_F(MovementBookkeeping, TheDashKeepsTheFirstMoveOfAUnitAndItsViewAsThen) {
  const auto enemy = EnemyAt({2, 1});
  logic::dash_bookkeeping_t notes;
  // Copied by value before the unit is moved, so it still holds the old area in the checks below.
  const Rect start = enemy->area();
  EXPECT_TRUE(notes.note_move(*enemy, start, {3, 1, 4, 2}));
  // Moves the unit for real, so a view that followed it would now show the wrong area_before.
  enemy->has_area_t::area = {3, 1, 4, 2};
  EXPECT_FALSE(notes.note_move(*enemy, {3, 1, 4, 2}, {4, 1, 5, 2}));
  ASSERT_EQ(notes.dash_moves.size(), 1u);
  const logic::dash_move_t& move = notes.dash_moves.begin()->second;
  EXPECT_EQ(notes.dash_moves.begin()->first, enemy->id);
  EXPECT_EQ(move.view.unit, enemy->id);
  EXPECT_EQ(move.view.area_before, start);  // the view was taken before the unit moved
  EXPECT_EQ(move.area_before, start);
  EXPECT_EQ(move.area_after, (Rect{3, 1, 4, 2}));
}

// Reading is not free of effect: cell_of on the second unit adds (0, 0), which makes two entries
// and causes the later note of (3, 1) to be refused.
TEST_F(MovementBookkeeping, ADashCellReadForAUnitWithoutOneEntersTheOrigin) {
  const auto first = EnemyAt({2, 1});
  const auto second = EnemyAt({3, 1});
  logic::dash_bookkeeping_t notes;
  EXPECT_TRUE(notes.note_cell(*first, {2, 1}));
  EXPECT_FALSE(notes.note_cell(*first, {5, 2}));
  EXPECT_EQ(notes.cell_of(*first), (Cell{2, 1}));
  EXPECT_EQ(notes.cell_of(*second), (Cell{0, 0}));
  EXPECT_EQ(notes.dash_cells.size(), 2u);
  EXPECT_FALSE(notes.note_cell(*second, {3, 1}));  // the entered origin stays
}

// Positions are keyed by the master record id, so two enemies of one record share an entry and
// three units give two. The index is x + width * y: (2, 1) gives 2 + 7 * 1 = 9.
TEST_F(MovementBookkeeping, PositionsAreCellIndicesAndTheFirstUnitOfARecordStays) {
  const auto first = EnemyAt({2, 1});
  first->dir = 3;
  const auto second = EnemyAt({4, 2});  // the same record
  const auto ally = MakeAlly(1, unit_test::kAlly, {1, 1});
  ally->has_area_t::area = {tovrane::stratum::grid_none, tovrane::stratum::grid_none, tovrane::stratum::grid_none, tovrane::stratum::grid_none};
  logic::unit_positions_t positions;
  for (const auto* unit : std::initializer_list<const unit::unit_t*>{first.get(), second.get(), ally.get()}) {
    logic::record_unit_position(positions, *unit);
  }
  ASSERT_EQ(positions.size(), 2u);
  EXPECT_EQ(positions.at(unit_test::kEnemy).cell, 2 + 7 * 1);  // the floor is 7 wide
  EXPECT_EQ(positions.at(unit_test::kEnemy).facing, 3);
  EXPECT_EQ(positions.at(unit_test::kAlly).cell, -1);  // off the grid
}

}  // namespace
}  // namespace movement_bookkeeping_test
