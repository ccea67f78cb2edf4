// The floor-wide timers of the player's turn end: the time stop and the loss run out with their
// orders for the source or for no unit, and the periodic drop of the kind-14 passives with its
// interval, caps, first schedule and cancellation.
#include "battle/logic/turn_end/floor_timers.h"

#include "battle/logic/support/floor_effects_fixture.h"

namespace floor_timers_test {

using floor_effects_test::FloorEffectsTest;
using floor_effects_test::kDropEvery3;
using floor_effects_test::kDropEvery5;
namespace logic = tovrane::battle::logic;
namespace battle = tovrane::battle;

namespace {

class FloorTimers : public FloorEffectsTest {
 protected:
  std::string Orders() const { return order_dump::dump_floor_orders(orders); }
  logic::order_list orders;
};

// The count goes from 2 to 1 without an order, and the second call brings it to 0, removes the
// state and makes the two orders, the restore before the log line.
TEST_F(FloorTimers, ATimeStopOfTwoTurnsEndsAtTheSecondTurnEnd) {
  battle::test::set_floor_effects(Flags(), {.time_stop = battle::time_stop_state_t{2}});
  // Any shared value will do as the hold: the test only asks whether the pointer is still set.
  Flags().time_stop_hold = std::make_shared<int>(1);
  logic::time_stop_countdown(*player, orders, player.get());
  EXPECT_TRUE(orders.empty());
  // An ASSERT, because the next line reads through the pointer.
  ASSERT_TRUE(Flags().time_stop);
  EXPECT_EQ(Flags().time_stop->turns, 1);
  EXPECT_TRUE(system.time_stopped());

  logic::time_stop_countdown(*player, orders, player.get());
  EXPECT_FALSE(system.time_stopped());
  EXPECT_FALSE(Flags().time_stop_hold) << "the presentation's hold is let go";
  const std::string id = std::to_string(player->id);
  EXPECT_EQ(Orders(),
            "restore_time_t " + id + " [] 0 0 0\n"
            "log_t " + id + " [] 0 0 0 0 0 \"Time flows for [80ffff]Hero[].\" empty 0\n");
}

// Both states have one turn left, so a single call of each ends it. The text still names the
// player, who is passed separately from the source; the null source changes only the unit to 0 and
// the log's second number from 0 to 1.
TEST_F(FloorTimers, WithoutASourceTheOrdersAddressNoUnitAndTheLineStartsAtOnce) {
  battle::test::set_floor_effects(Flags(), {.loss = battle::loss_state_t{1}, .time_stop = battle::time_stop_state_t{1}});
  logic::time_stop_countdown(*player, orders, nullptr);
  logic::loss_countdown(*player, orders, nullptr);
  EXPECT_FALSE(Flags().loss);
  EXPECT_EQ(Orders(),
            "restore_time_t 0 [] 0 0 0\n"
            "log_t 0 [] 0 1 0 0 0 \"Time flows for [80ffff]Hero[].\" empty 0\n"
            "show_loss_t 0 [] 0 0 0 0\n"
            "log_t 0 [] 0 1 0 0 0 \"[80ffff]Hero[] recovers.\" empty 0\n");
}

// Both countdowns are called on every turn end they belong to, so a floor without the states must
// pass through them without an order.
TEST_F(FloorTimers, WithoutTheStatesTheCountdownsDoNothing) {
  logic::time_stop_countdown(*player, orders, player.get());
  logic::loss_countdown(*player, orders, player.get());
  EXPECT_TRUE(orders.empty());
}

// The batch of 3 is cut to the room under the cap: 4 - 2 = 2. The stone is of another kind and
// does not count towards it.
TEST_F(FloorTimers, APassiveWithCapFourAndBatchThreeAddsTwoBesideTwoObjects) {
  Hold(*player, kDropEvery5);
  FloorObject(effect_test::kKind4, {1, 1});
  FloorObject(effect_test::kKind4, {2, 1});
  FloorObject(effect_test::kStone, {3, 1});
  system.ex = 10;
  // The drop is due when the turn equals the scheduled one, and the next is set at 10 + 5 = 15.
  SetNextDropTurn(10);
  logic::periodic_drop(*player, orders, nullptr);
  ASSERT_EQ(system.floor_object_spawns.size(), 1u);
  EXPECT_EQ(system.floor_object_spawns[0].count, 2);
  EXPECT_EQ(NextDropTurn(), 15);
  EXPECT_EQ(Orders(), "discard_t " + std::to_string(player->id) + " [] 0 1 0 1 set\n");
}

// The passives are taken in turn, and what the first adds counts for the second: 2 objects + 2
// reach the cap of 4, then 1 more comes under the cap of 9. Both shares end up in one spawn of 3.
TEST_F(FloorTimers, TwoPassivesTakeTheShorterPeriodAndStopAtEachCap) {
  Hold(*player, kDropEvery5);
  Hold(*player, kDropEvery3);
  FloorObject(effect_test::kKind4, {1, 1});
  FloorObject(effect_test::kKind4, {2, 1});
  system.ex = 7;
  // The drop is a turn overdue. The next one counts from the current turn with the shorter period,
  // 7 + 3 = 10, not from the missed turn 6.
  SetNextDropTurn(6);
  logic::periodic_drop(*player, orders, ally.get());
  ASSERT_EQ(system.floor_object_spawns.size(), 1u);
  EXPECT_EQ(system.floor_object_spawns[0].count, 3) << "2 up to the cap of 4, then 1 more under the cap of 9";
  EXPECT_EQ(NextDropTurn(), 10);
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(std::dynamic_pointer_cast<tovrane::battle::act::discard_t>(orders[0])->unit, ally->id) << "for the source";
}

// No drop is scheduled at first, so the first call just sets 4 + 5 = 9. At turn 8 that is not yet
// reached, and the schedule must not be pushed on.
TEST_F(FloorTimers, TheFirstHoldingOnlySchedules) {
  Hold(*player, kDropEvery5);
  system.ex = 4;
  logic::periodic_drop(*player, orders, nullptr);
  EXPECT_TRUE(system.floor_object_spawns.empty());
  EXPECT_TRUE(orders.empty());
  EXPECT_EQ(NextDropTurn(), 9);
  system.ex = 8;
  logic::periodic_drop(*player, orders, nullptr);
  EXPECT_TRUE(system.floor_object_spawns.empty()) << "not due yet";
  EXPECT_EQ(NextDropTurn(), 9);
}

// The player holds no drop passive here, so the turn 12 is replaced by 0, which means that nothing
// is scheduled.
TEST_F(FloorTimers, LosingThePassiveCancelsAScheduledDrop) {
  SetNextDropTurn(12);
  logic::periodic_drop(*player, orders, nullptr);
  EXPECT_EQ(NextDropTurn(), 0);
  EXPECT_TRUE(orders.empty());
}

TEST_F(FloorTimers, AFullFloorSchedulesWithoutADrop) {
  Hold(*player, kDropEvery5);
  // Five objects are already one above the cap of 4, so the room left is below zero and must not
  // turn into a spawn count.
  for (int x = 0; x < 5; ++x) FloorObject(effect_test::kKind4, {x, 2});
  system.ex = 10;
  SetNextDropTurn(3);
  logic::periodic_drop(*player, orders, nullptr);
  EXPECT_TRUE(system.floor_object_spawns.empty());
  // The schedule moves on to 10 + 5 = 15 even though nothing was dropped.
  EXPECT_EQ(NextDropTurn(), 15);
}

}  // namespace

}  // namespace floor_timers_test
