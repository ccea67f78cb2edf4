// The darkness after units went: a side's level lasts while a unit of that side holds the
// darkness passive, the record goes with the last holder, and the screen order or sub-order is
// made only when something changed.
#include "battle/logic/turn_end/darkness.h"

#include "battle/logic/support/floor_effects_fixture.h"

namespace darkness_test {

using floor_effects_test::FloorEffectsTest;
using floor_effects_test::kDarkness;
namespace logic = tovrane::battle::logic;
namespace battle = tovrane::battle;

namespace {

class Darkness : public FloorEffectsTest {};

TEST_F(Darkness, TheEnemySidesLevelLastsWhileAnEnemyHoldsThePassive) {
  const auto enemy = Npc(unit_test::kEnemy, 50.0);
  Hold(*enemy, kDarkness);
  battle::test::set_floor_effects(Flags(), {.darkness = battle::darkness_state_t{2.0f, 3.0f}});
  const logic::darkness_result_t first = logic::update_darkness(system);
  EXPECT_TRUE(first.changed) << "no party unit holds the passive";
  EXPECT_EQ(first.level, 3.0f);
  ASSERT_TRUE(Flags().darkness);
  EXPECT_EQ(Flags().darkness->party_level, 0.0f);
  EXPECT_EQ(Flags().darkness->other_level, 3.0f);
  // The party's level is already 0, so a second update finds nothing to alter and reports no
  // change, yet still returns the level.
  const logic::darkness_result_t again = logic::update_darkness(system);
  EXPECT_FALSE(again.changed);
  EXPECT_EQ(again.level, 3.0f);
}

// The steps take one holder away at a time: with both sides held there is no order, without the
// enemy the level shown is 1, and without the ally it is 0 and the record is deleted.
TEST_F(Darkness, TheLastHolderGoneDeletesTheRecordAndShowsLevelZero) {
  const auto enemy = Npc(unit_test::kEnemy, 50.0);
  Hold(*enemy, kDarkness);
  Hold(*ally, kDarkness);
  battle::test::set_floor_effects(Flags(), {.darkness = battle::darkness_state_t{1.0f, 3.0f}});
  logic::order_list orders;
  logic::push_show_dark(system, orders, player.get(), false);
  EXPECT_TRUE(orders.empty()) << "both sides still hold it";

  // The local pointer still keeps the enemy alive; leaving system.units is what ends its hold on
  // the darkness.
  system.units.erase(enemy->id);
  logic::push_show_dark(system, orders, player.get(), false);
  system.units.erase(ally->id);
  // A null source gives unit 0 in the dump, and the true shows as the second number after the
  // brackets. The order is made although the record goes in the same call.
  logic::push_show_dark(system, orders, nullptr, true);
  EXPECT_FALSE(Flags().darkness);
  EXPECT_EQ(order_dump::dump_floor_orders(orders),
            "show_dark_t " + std::to_string(player->id) + " [] 0 0 0 1 1\n"
            "show_dark_t 0 [] 0 1 0 0 1\n");
}

// All three entry points must accept a floor that has no darkness record.
TEST_F(Darkness, WithoutARecordNothingIsShown) {
  logic::order_list orders;
  logic::push_show_dark(system, orders, player.get(), true);
  logic::add_show_dark_so(system, act_order);
  EXPECT_TRUE(orders.empty());
  EXPECT_TRUE(act_order.suborders.empty());
  EXPECT_FALSE(logic::update_darkness(system).changed);
}

// No enemy holds the passive, so 4.0 is dropped and the party's 2.5 is the level carried.
TEST_F(Darkness, TheSubOrderCarriesTheNewLevel) {
  Hold(*ally, kDarkness);
  battle::test::set_floor_effects(Flags(), {.darkness = battle::darkness_state_t{2.5f, 4.0f}});
  logic::add_show_dark_so(system, act_order);
  EXPECT_EQ(Suborders(), "show_dark_so 2.5 1\n");
}

}  // namespace

}  // namespace darkness_test
