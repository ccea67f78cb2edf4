// The follow-up of a move on the two-room floor: the trail of a walk, a stay and a jump, the exit
// the player leaves a room by and the exits the enemies left behind remember, the exit a unit
// enters a room by, the immediate queue, an ally's follow cell and the refreshes into orders.
#include "battle/logic/view/after_move.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/view/aura.h"
#include "battle/logic/view/follow_fixture.h"
#include "battle/stratum/floor.h"
#include "battle/support/bridge_doubles.h"
#include "battle/system/battle_flags.h"
#include "data/info/floor_records.h"

namespace follow_test {
namespace {

using cells_t = std::deque<std::int32_t>;

// The player starts at (2,2) in the left room. The two turn counts differ, 4 for the player and 5
// for the enemies, so a trail stamp checked against the wrong one shows in the trails.
class AfterMoveTest : public FollowTest {
 protected:
  void SetUp() override {
    FollowTest::SetUp();
    player_ = MakePlayer({2, 2});
    system.pc = 4;
    system.en = 5;
  }
  // A walk of the player from `from` to where it stands now, seeing two cells.
  void PlayerMoved(cell_t from, cell_t to, unit::sight_t view = {2, false}) {
    MoveTo(*player_, to);
    logic::follow_player_move(*player_, Cell(to), Cell(from), view, {});
  }
  logic::pc_t& Pc() { return logic::get_pc(*player_); }

  std::shared_ptr<unit::player_unit_t> player_;
};

// The old and the new cell are the same here, and the trail must not hold it twice.
TEST_F(AfterMoveTest, AStayPushesTheCellOnceAndMarksTheTurn) {
  PlayerMoved({2, 2}, {2, 2});
  EXPECT_EQ(Pc().trail, cells_t{Cell({2, 2})});
  EXPECT_TRUE(Pc().acted);
}

// The most recent cell stands first. (3,2) ends one walk and starts the next, yet it stands in the
// trail once.
TEST_F(AfterMoveTest, AWalkJoinsTheOldCellAndTheNew) {
  PlayerMoved({2, 2}, {3, 2});
  PlayerMoved({3, 2}, {4, 2});
  EXPECT_EQ(Pc().trail, (cells_t{Cell({4, 2}), Cell({3, 2}), Cell({2, 2})}));
}

TEST_F(AfterMoveTest, AJumpStampedAtThisTurnKeepsOnlyTheNewCell) {
  PlayerMoved({2, 2}, {3, 2});
  // A stamp equal to the current turn makes the next move throw the old trail away and leave out
  // the cell it came from. The move then uses up the stamp: it goes to -1, and the turn is kept in
  // trail_reset_done.
  Pc().trail_reset_turn = system.pc;
  // Cleared so that the last check sees the jump set it, not the walk before.
  Pc().acted = false;
  PlayerMoved({3, 2}, {6, 2});
  EXPECT_EQ(Pc().trail, cells_t{Cell({6, 2})});
  EXPECT_EQ(Pc().trail_reset_turn, -1);
  EXPECT_EQ(Pc().trail_reset_done, system.pc);
  EXPECT_TRUE(Pc().acted);
}

TEST_F(AfterMoveTest, AnEnemysTrailCountsAgainstTheEnemyTurns) {
  auto enemy = EnemyAt({3, 2});
  logic::get_ai(*enemy).trail_reset_turn = system.pc;  // the player's count means nothing here
  MoveTo(*enemy, {4, 2});
  logic::follow_npc_move(*enemy, Cell({4, 2}), Cell({3, 2}), false, {}, {});
  // The stamp of 4 does not match the enemy count of 5, so the walk joins both cells; set to 5
  // below, it cuts the trail to the new cell.
  EXPECT_EQ(logic::get_ai(*enemy).trail, (cells_t{Cell({4, 2}), Cell({3, 2})}));
  logic::get_ai(*enemy).trail_reset_turn = system.en;
  MoveTo(*enemy, {5, 2});
  logic::follow_npc_move(*enemy, Cell({5, 2}), Cell({4, 2}), false, {}, {});
  EXPECT_EQ(logic::get_ai(*enemy).trail, cells_t{Cell({5, 2})});
  EXPECT_EQ(logic::get_ai(*enemy).trail_reset_done, system.en);
}

// By number, x + 14y, the exits of the left room are 1, 3, 5, 7, 36, 57, 59, 61 and 63. The player
// leaves by 36, which is (8,2). The other eight go into the memory in ascending order, each at the
// front, and with five kept it reads 63, 61, 59, 57, 7.
TEST_F(AfterMoveTest, LeavingARoomByAnExitTellsTheEnemiesInItTheOtherExits) {
  auto inside = EnemyAt({3, 2});
  auto beyond = EnemyAt({12, 2});
  ASSERT_EQ(tovrane::stratum::room_exit_cells(system.floor, 0).size(), 9u);
  MoveTo(*player_, {7, 2});
  PlayerMoved({7, 2}, {8, 2});
  EXPECT_EQ(Pc().room_exit_cell, Cell({8, 2}));
  // The other eight exits in ascending order, the five latest kept, most recent first.
  EXPECT_EQ(logic::get_ai(*inside).exit_memory,
            (cells_t{Cell({7, 4}), Cell({5, 4}), Cell({3, 4}), Cell({1, 4}), Cell({7, 0})}));
  EXPECT_TRUE(logic::get_ai(*beyond).exit_memory.empty());
  // A further step along the corridor leaves no room, so the exit stays as it was.
  PlayerMoved({8, 2}, {9, 2});
  EXPECT_EQ(Pc().room_exit_cell, Cell({8, 2}));
}

// The step from (10,2), the one exit of the right room, to (11,2) is the entry. The next step
// starts inside the room and adds nothing.
TEST_F(AfterMoveTest, AUnitEnteringARoomByAnExitRemembersIt) {
  auto enemy = EnemyAt({10, 2});
  MoveTo(*enemy, {11, 2});
  logic::follow_npc_move(*enemy, Cell({11, 2}), Cell({10, 2}), false, {}, {});
  EXPECT_EQ(logic::get_ai(*enemy).exit_memory, cells_t{Cell({10, 2})});
  MoveTo(*enemy, {12, 2});
  logic::follow_npc_move(*enemy, Cell({12, 2}), Cell({11, 2}), false, {}, {});
  EXPECT_EQ(logic::get_ai(*enemy).exit_memory, cells_t{Cell({10, 2})});
}

TEST_F(AfterMoveTest, AMoverThatChecksTheQueueQueuesTheUnitsItOverlapsThatActWhenFelled) {
  auto stubborn = EnemyAt({5, 2}, kStubborn);
  EnemyAt({5, 2});  // overlapped, but not of the kind
  EnemyAt({6, 2}, kStubborn);  // of the kind, beside it
  auto plain = EnemyAt({4, 2});
  MoveTo(*plain, {5, 2});
  logic::follow_npc_move(*plain, Cell({5, 2}), Cell({4, 2}), false, {}, {});
  // The plain mover lands on the same marked unit, and the queue is not even created: the check
  // hangs on the mover's own record.
  EXPECT_EQ(system.hi, nullptr);
  auto checker = EnemyAt({4, 2}, kChecker);
  MoveTo(*checker, {5, 2});
  logic::follow_npc_move(*checker, Cell({5, 2}), Cell({4, 2}), false, {}, {});
  ASSERT_NE(system.hi, nullptr);
  // By now three units share the cell with the checker: the marked one, the unmarked one and the
  // plain mover. The marked one alone is queued.
  EXPECT_EQ(*system.hi, std::deque<std::int32_t>{stubborn->id});
}

// The cached cells 1 and 2 are filler; what counts is whether the cache is still there. Both units
// stay in place, so an inert one drops it even without a change of cell.
TEST_F(AfterMoveTest, AnInertMoverDropsTheInertCellCache) {
  system.blocking_cells = std::vector<std::int32_t>{1, 2};
  auto plain = EnemyAt({4, 2});
  logic::follow_npc_move(*plain, Cell({4, 2}), Cell({4, 2}), false, {}, {});
  EXPECT_TRUE(system.blocking_cells.has_value());
  auto inert = EnemyAt({5, 2}, kInert);
  logic::follow_npc_move(*inert, Cell({5, 2}), Cell({5, 2}), false, {}, {});
  EXPECT_FALSE(system.blocking_cells.has_value());
}

// The second ally takes the cell of the first as its leader cell. With the first at 0 HP it falls
// back to (2,2), where the player stands.
TEST_F(AfterMoveTest, AnAllyFollowsTheLivingAllyBeforeIt) {
  auto first = MakeAlly(1, unit_test::kAlly, {4, 2});
  auto second = MakeAlly(2, unit_test::kAlly, {5, 2});
  logic::follow_npc_move(*second, Cell({5, 2}), Cell({5, 2}), false, {}, {});
  EXPECT_EQ(logic::get_ai(*second).leader_cell, Cell({4, 2}));
  first->set_hp(0.0, false);
  logic::follow_npc_move(*second, Cell({5, 2}), Cell({5, 2}), false, {}, {});
  EXPECT_EQ(logic::get_ai(*second).leader_cell, Cell({2, 2}));
}

TEST_F(AfterMoveTest, TheRefreshOfAComputerControlledUnitShowsItWhenItEntersThePlayersRoom) {
  auto enemy = EnemyAt({8, 2});
  enemy->figure_token = std::make_shared<std::int32_t>(0);
  MoveTo(*enemy, {7, 2});
  logic::order_list orders;
  logic::after_move_refresh_npc(orders, *enemy, Cell({8, 2}), true);
  const std::string id = std::to_string(enemy->id);
  // The figure token and the exclamation over an enemy seen anew.
  EXPECT_EQ(order_dump::dump_orders(orders), "discard_t " + id + " [] 0 1 0 2 set set\n" +
                                                 "marker_t " + id + " [] 0 1 0 1 " + id + "\n");
  EXPECT_EQ(logic::get_ai(*enemy).exit_memory, cells_t{Cell({8, 2})});
  EXPECT_EQ(logic::get_ai(*enemy).trail, (cells_t{Cell({7, 2}), Cell({8, 2})}));
}

// The enemy is in the right room and the player in the left one, so neither a discard nor a marker
// comes. The aura order remains: a holder evaluated for the first time with nothing to light it is
// switched off once, hence the last 0.
TEST_F(AfterMoveTest, TheRefreshOfAUnitElsewhereLeavesItsFigureAlone) {
  auto enemy = EnemyAt({11, 2});
  Grant(*enemy, kAura);
  logic::order_list orders;
  logic::after_move_refresh_npc(orders, *enemy, Cell({10, 2}), true);
  const std::string id = std::to_string(enemy->id);
  EXPECT_EQ(DumpFollowOrders(orders), "change_aura_t " + id + " [] 0 1 0 " + id + " 2 1 1 0\n");
}

TEST_F(AfterMoveTest, ThePlayersRefreshTurnsThePresenceListAndScopesTheCorridor) {
  auto near = PeekingEnemy({10, 2});
  auto far = PeekingEnemy({3, 2});
  unit::peeking_units().push_back(near);
  unit::peeking_units().push_back(far);
  {
    auto gone = PeekingEnemy({4, 2});
    unit::peeking_units().push_back(gone);
    // Gone from the units as well as from this scope, it is the one the refresh takes off the
    // list, which leaves two of three.
    system.units.erase(gone->id);
  }
  EnemyTurn(5);
  MoveTo(*player_, {9, 2});
  logic::order_list orders;
  logic::after_move_refresh(orders, *player_, Cell({9, 2}), Cell({7, 2}), false, true);
  EXPECT_EQ(unit::peeking_units().size(), 2u);
  // The near enemy hides for its turn (following the player); the scope hides the far one.
  const std::string player = std::to_string(player_->id);
  EXPECT_EQ(DumpFollowOrders(orders), "hide_t " + player + " [] 0 0 0 set 0 " + std::to_string(near->id) + " 2 0 0\n" +
                                         "scope_t 0 [] 0 1 0 2 set 0\n" +
                                         "hides_t " + player + " [] 0 1 0 1 " + std::to_string(far->id) + " 0 set 0\n" +
                                         "marker_blind_t " + player + " [] 0 1 0 0\n" +
                                         "marker_t " + player + " [] 0 1 0 0\n");
  // The trail takes the two cells handed over; (8,2) between them is not filled in.
  EXPECT_EQ(Pc().trail, (cells_t{Cell({9, 2}), Cell({7, 2})}));
  EXPECT_NE(Pc().scope_token, nullptr);
}

// Here the results go into an action as suborders instead of a list of orders. The rule bit lights
// the player's aura, so its suborder ends in 1.
TEST_F(AfterMoveTest, TheActionFormMakesTheEnemiesPlanAgainAndSwitchesTheAuraAsASuborder) {
  auto enemy = EnemyAt({3, 2});
  Grant(*player_, kAura);
  system.floor_mode.mode = logic::aura_rule_bit;
  act::action_t action;
  MoveTo(*player_, {3, 2});
  logic::after_move_refresh_action(action, *player_, Cell({3, 2}), Cell({2, 2}));
  EXPECT_TRUE(logic::get_ai(*enemy).player_moved);
  const std::string player = std::to_string(player_->id);
  EXPECT_EQ(order_dump::dump_suborders(action), "change_aura_so " + player + " 2 1 1 1\n" +
                                                 "marker_blind_so 0\n" +
                                                 "marker_so 1 " + std::to_string(enemy->id) + " 0\n");
  // In place, the enemies keep their plans.
  logic::get_ai(*enemy).player_moved = false;
  logic::after_move_refresh_action(action, *player_, Cell({3, 2}), Cell({3, 2}));
  EXPECT_FALSE(logic::get_ai(*enemy).player_moved);
}

TEST_F(AfterMoveTest, TheImmediateRefreshPlaysItsOrdersAtOnceWithTheChangedMarkers) {
  battle_test::RecordingPresentation presentation;
  system.presentation = &presentation;
  system.flags = std::make_unique<tovrane::battle::battle_flags_t>(tovrane::info::default_difficulty());
  // kBits has two entries with the values 1 and 4, which combine to the mask 5 that the marker
  // order and the flags then hold.
  Grant(*player_, unit_test::kBits);
  logic::refresh_player_now(*player_);
  ASSERT_EQ(presentation.played.size(), 1u);
  const std::string player = std::to_string(player_->id);
  EXPECT_EQ(DumpFollowOrders(presentation.played[0].entries),
            "marker_blind_t " + player + " [] 0 1 0 0\n" + "upd_marker_t " + player + " [] 0 1 0 1 5 0\n");
  EXPECT_EQ(*system.flags->player_mask(), 5u);
  EXPECT_EQ(system.flags->combined(), 5u);
  // Nothing changed: the markers stay, and a refresh without orders plays nothing.
  presentation.played.clear();
  logic::refresh_player_now(*player_);
  EXPECT_TRUE(presentation.played.empty());
}

}  // namespace
}  // namespace follow_test
