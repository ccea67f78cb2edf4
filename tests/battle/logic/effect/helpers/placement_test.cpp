// The placement helpers: off the board and back, with their orders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "battle/act/orders/orders.h"
#include "battle/logic/effect/effect_fixture.h"
#include "battle/logic/effect/helpers/placement.h"
#include "battle/logic/geometry/free_cell.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/unit/hug.h"

namespace unit_placement_test {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
namespace act = tovrane::battle::act;
using tovrane::horizontal_t;

// Takes an enemy off the board, puts it back, and checks its area together with what is written
// into the order. A unit off the board has an area at -100, and place_unit acts only on a unit in
// that state, so taking off has to come first. The search for a free cell relies on
// find_free_placement, which is also tested alone. The remaining tests cover the release of a hug
// link and the orders that move or remove figures.
constexpr std::int32_t kHugCondition = 0x24000007;

class UnitPlacement : public effect_test::EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    // Open cells run from x 1 to 8 and y 1 to 6; the border is wall.
    ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, {
        "##########",
        "#11111111#",
        "#11111111#",
        "#11111111#",
        "#11111111#",
        "#11111111#",
        "#11111111#",
        "##########",
    }));
    enemy = Npc(unit_test::kEnemy, 100.0, 0x100, {6, 6});
    // A direction set by hand, so the orders and changes below can be seen to carry the unit's own
    // facing.
    enemy->dir = 3;
  }
  std::shared_ptr<effect_test::HpUnit> enemy;
};

TEST_F(UnitPlacement, OffTheBoardThenBackOnAnOccupiedCellTakesTheFirstFreeSearchCell) {
  // The off-board area keeps the size of one cell, from -100 to -99 on both axes.
  ASSERT_TRUE(logic::take_off_board(system, act_order, *enemy));
  EXPECT_EQ(enemy->area(), (tovrane::h_rect_t<int>{-100, -100, -99, -99}));
  EXPECT_EQ(act_order.direction, 3);
  // The player stands here, so the wanted cell is refused and the search has to move on.
  const horizontal_t<int> taken{player->area().left, player->area().top};
  const logic::placement_change_t change = logic::place_unit(system, act_order, enemy->id, taken);
  // The expected cell is searched after the placement, when the enemy already stands on it. This
  // still finds the same cell because a unit's own cell counts as free for it.
  const logic::found_cell_t expected = logic::find_free_cell(
      taken, 3, [&](horizontal_t<int> cell) { return logic::find_free_placement(system, *enemy, cell); }, 0,
      std::nullopt);
  ASSERT_TRUE(expected.found);
  EXPECT_EQ(enemy->area(), (tovrane::h_rect_t<int>{expected.x, expected.y, expected.x + 1, expected.y + 1}));
  // With free cells around the player, the answer lies at most one step away on each axis.
  EXPECT_LE(std::abs(expected.x - taken.x), 1);
  EXPECT_LE(std::abs(expected.y - taken.y), 1);
  EXPECT_TRUE(change.area_changed);
  EXPECT_EQ(act_order.target_area, enemy->area());
  EXPECT_EQ(act_order.direction, 3);
}

TEST_F(UnitPlacement, AFreePreferredCellIsTakenAndAPlacedUnitStays) {
  logic::take_off_board(system, act_order, *enemy);
  logic::place_unit(system, act_order, enemy->id, {2, 2});
  EXPECT_EQ(enemy->area(), (tovrane::h_rect_t<int>{2, 2, 3, 3}));
  logic::place_unit(system, act_order, enemy->id, {5, 5});
  EXPECT_EQ(enemy->area(), (tovrane::h_rect_t<int>{2, 2, 3, 3})) << "on the board already";
  // An id that is not in the map gives a change with nothing changed.
  EXPECT_FALSE(logic::place_unit(system, act_order, 99999, {5, 5}).area_changed);
}

TEST_F(UnitPlacement, TheReservationsReturnStepPutsTheHolderBack) {
  // Fills the shared table of reservation steps, through which the return step is then called.
  logic::install_placement_steps();
  ASSERT_TRUE(logic::reservation_steps().lift_and_replace_unit);
  logic::take_off_board(system, act_order, *enemy);
  const logic::placement_change_t change = logic::reservation_steps().lift_and_replace_unit(*enemy, {4, 2});
  // The table outlives the test, so it is emptied again before the checks.
  logic::reservation_steps() = {};
  EXPECT_TRUE(change.area_changed);
  EXPECT_EQ(change.area, (tovrane::h_rect_t<int>{4, 2, 5, 3}));
  EXPECT_EQ(enemy->area(), change.area);
  EXPECT_EQ(change.facing, 3);
}

TEST_F(UnitPlacement, FreePlacementRefusesWallsAndOtherUnits) {
  EXPECT_TRUE(logic::find_free_placement(system, *enemy, {2, 2}));
  EXPECT_TRUE(logic::find_free_placement(system, *enemy, {6, 6})) << "its own cell";
  EXPECT_FALSE(logic::find_free_placement(system, *enemy, {0, 0}));
  EXPECT_FALSE(logic::find_free_placement(system, *enemy, {player->area().left, player->area().top}));
}

TEST_F(UnitPlacement, AUnitOffTheMapIsNotTakenOff) {
  // Made directly and not entered in the system's map, which is why it is refused and keeps its
  // area.
  auto stray = std::make_shared<effect_test::HpUnit>(Record(unit_test::kEnemy, 0x100, {4, 4}));
  EXPECT_FALSE(logic::take_off_board(system, act_order, *stray));
  EXPECT_EQ(stray->area().left, 4);
}

TEST_F(UnitPlacement, TheHugLinkIsReleasedOnlyWhenTheUnitIsInOne) {
  // The condition alone is not enough: without a hold the release answers false and leaves the
  // condition on the unit.
  Hold(*enemy, kHugCondition);
  EXPECT_FALSE(logic::release_hug_link(act_order, *enemy)) << "no link";
  EXPECT_TRUE(enemy->has_condition(kHugCondition));
  // An empty link is enough for the release to go ahead; it removes the condition, so a second
  // call finds nothing to do.
  enemy->hold = std::make_shared<unit::hug_t>();
  logic::order_list orders;
  EXPECT_TRUE(logic::release_hug_link(orders, *enemy, nullptr));
  EXPECT_FALSE(enemy->has_condition(kHugCondition));
  EXPECT_FALSE(logic::release_hug_link(act_order, *enemy)) << "nothing left to remove";
}

TEST_F(UnitPlacement, ImmediateMoveAndTheFigureRemovalsOfTheUnitsFloorObjects) {
  const std::unique_ptr<act::imm_move_t> move = logic::make_imm_move(*enemy);
  EXPECT_EQ(move->figure, static_cast<tovrane::gameid::UNIT_ID>(enemy->id));
  EXPECT_EQ(move->position, (horizontal_t<int>{6, 6}));
  EXPECT_EQ(move->direction, 3);

  // This object shares the enemy's cell (6, 6) and is collected; the one at (2, 2) is not.
  const auto under = FloorObject(effect_test::kStone, {6, 6});
  FloorObject(effect_test::kStone, {2, 2});
  EXPECT_EQ(logic::collect_floor_objects_of(system, enemy->id), std::vector<std::int32_t>{under->id});
  EXPECT_TRUE(logic::collect_floor_objects_of(system, 99999).empty());
  logic::order_list orders;
  logic::push_del_unit_actor(orders, system, *enemy);
  ASSERT_EQ(orders.size(), 1u);
  const auto* removal = dynamic_cast<const act::del_unit_actor_t*>(orders[0].get());
  ASSERT_NE(removal, nullptr);
  // The figure removed is the floor object's, while `unit` names the enemy it was collected for.
  EXPECT_EQ(removal->figure, static_cast<tovrane::gameid::UNIT_ID>(under->id));
  EXPECT_EQ(removal->unit, static_cast<tovrane::gameid::UNIT_ID>(enemy->id));
}

}  // namespace unit_placement_test
