// The valet's turn step and the NPC turn dispatch on the movement fixture's text floor: the
// regroup pass without a recorded leader valet, the raised tracking flag that skips the following
// moves, the rest turn that follows but never places, the adjacent valet whose leader stood
// still, and the dispatch's order sequence, classes and step-memory release.
#include <gtest/gtest.h>

#include <deque>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/movement/movement_fixture.h"
#include "battle/logic/npc/npc_dispatch.h"
#include "battle/logic/npc/valet_turn.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/stratum/grid.h"
#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "data/state/tables/global_object.h"

namespace valet_turn_test {
namespace {

using movement_test::Cell;
using test_support::FldRecord;
namespace logic = movement_test::logic;
namespace unit = movement_test::unit;

constexpr std::int32_t kKeepsTurn = 0x24000620;  // grants passive 28: the alternating value stays

class ValetTurn : public movement_test::MovementTest {
 protected:
  void SetUp() override {
    MovementTest::SetUp();
    WriteTable("btPassive", test_support::Fld1(48, {Passive(kKeepsTurn, 28, 0)}));
    WriteTable("btCondition", test_support::Fld1(54, {FldRecord(54).Set(0, kKeepsTurn)}));
    tovrane::master_table<tovrane::info::passiveinf_t>().reset();
    tovrane::master_table<tovrane::info::conditioninf_t>().reset();
    player = MakePlayer({3, 2});
  }
  void TearDown() override {
    tovrane::battle::set_running_battle(nullptr);
    MovementTest::TearDown();
  }
  static std::int32_t Index(Cell c) { return tovrane::stratum::grid_index(c); }
  static void Walked(unit::unit_t& who, std::deque<std::int32_t> trail) {
    logic::log_t& log = logic::get_unit_log(who);
    log.acted = true;
    log.trail = std::move(trail);
  }
  std::int32_t Run(unit::unit_t& who, logic::npc_turn_inputs_t inputs = {}) {
    return logic::run_npc_turn(orders, &made, who, *player, inputs);
  }

  std::shared_ptr<unit::player_unit_t> player;
  std::shared_ptr<tovrane::battle::act::action_t> made;
};

TEST_F(ValetTurn, TheRegroupPassWithoutARecordedLeaderValetDoesNothing) {
  auto ahead = MakeAlly(1, unit_test::kAlly, {2, 2});
  auto valet = MakeAlly(2, unit_test::kAlly, {2, 3});
  Walked(*ahead, {Index({2, 2}), Index({1, 3})});
  tovrane::data::global_object().step_count_b = 4;
  EXPECT_EQ(Run(*valet, {.phase_kind = 3}), 0);
  EXPECT_EQ(At(*valet), (Cell{2, 3}));
  EXPECT_TRUE(orders.empty());
}

// Counter A raised past the valet's mark is a regroup: a valet that is not stacked skips its
// following moves (and in phase kind 0 its action is put off).
TEST_F(ValetTurn, ARaisedTrackingFlagSkipsTheFollowingMoves) {
  for (const bool flag : {true, false}) {
    auto valet = MakeAlly(1, unit_test::kAlly, {1, 2});
    Walked(*player, {Index({3, 2}), Index({2, 2})});
    tovrane::data::global_object_t& tracking = tovrane::data::global_object();
    tracking.step_flag = flag;
    tracking.step_count = 5;
    logic::get_ai(*valet).tracking_mark_a = 0;
    EXPECT_EQ(Run(*valet), flag ? 0 : -1) << flag;
    EXPECT_EQ(At(*valet), (flag ? Cell{1, 2} : Cell{2, 2}));
    system.units.erase(valet->id);
    system.allies.clear();
    orders.entries.clear();
  }
}

// A negative alternating value ends the step at the rest turn: the keep-away placement the
// sacrifice mark would make is not made. It still follows.
TEST_F(ValetTurn, ANegativeAlternatingValueFollowsButNeverPlaces) {
  system.sacrifice_mark = -1;
  EnemyAt({1, 4});
  for (const std::int32_t alternate : {0, -1}) {
    auto valet = MakeAlly(1, unit_test::kAlly, {2, 2});
    Grant(*valet, kKeepsTurn);
    logic::get_ai(*valet).alternate_turn = alternate;
    EXPECT_EQ(Run(*valet), alternate == 0 ? -1 : 0) << alternate;
    EXPECT_EQ(At(*valet), (alternate == 0 ? Cell{3, 1} : Cell{2, 2}));
    system.units.erase(valet->id);
    system.allies.clear();
  }
  auto behind = MakeAlly(1, unit_test::kAlly, {1, 2});
  Grant(*behind, kKeepsTurn);
  logic::get_ai(*behind).alternate_turn = -1;
  Walked(*player, {Index({3, 2}), Index({2, 2})});
  EXPECT_EQ(Run(*behind), -1);
  EXPECT_EQ(At(*behind), (Cell{2, 2}));
}

// Next to a leader that did not act, the valet stays (no chain-trail search toward the leader's
// trail); once the leader acted, it follows.
TEST_F(ValetTurn, AnAdjacentValetWhoseLeaderStoodStillStays) {
  for (const bool acted : {false, true}) {
    auto valet = MakeAlly(1, unit_test::kAlly, {2, 2});
    logic::log_t& log = logic::get_unit_log(*player);
    log.trail = {Index({3, 1})};
    log.acted = acted;
    EXPECT_EQ(Run(*valet, {.phase_kind = 2}), acted ? -1 : 0) << acted;
    EXPECT_EQ(At(*valet), (acted ? Cell{3, 1} : Cell{2, 2}));
    system.units.erase(valet->id);
    system.allies.clear();
    orders.entries.clear();
  }
}

TEST_F(ValetTurn, APlainComputerControlledUnitDoesNothingButRaisesTheSequence) {
  tovrane::battle::set_running_battle(&system);
  auto plain = Enter<unit_test::TestUnit>(Record(unit_test::kEnemy, 0x100, {2, 2}));
  system.order_sequence = 10;
  EXPECT_EQ(Run(*plain), 0);
  EXPECT_EQ(system.order_sequence, 11u);
  EXPECT_EQ(Run(*plain), 0);
  EXPECT_EQ(system.order_sequence, 12u);
  const auto line = logic::make_log_order(tovrane::wstring_t(u"line"));
  EXPECT_EQ(line->first, 12);
  EXPECT_EQ(line->second, 0);
  EXPECT_TRUE(orders.empty());

  system.order_sequence = 0xFFFFFFFFull;
  Run(*plain);
  EXPECT_EQ(system.order_sequence, 0x100000000ull);
  const auto carried = logic::make_log_order(tovrane::wstring_t(u"line"));
  EXPECT_EQ(carried->first, 0);
  EXPECT_EQ(carried->second, 1);
}

// The side-step memory's unarmed choice is forgotten only after an enemy step that did something.
TEST_F(ValetTurn, AnEnemyStepReleasesTheStepMemoriesOnlyWhenItDidSomething) {
  std::int32_t zero = 0;
  std::int32_t other = 0;
  for (const std::int32_t phase : {0, 1, 2}) {
    for (const bool free : {false, true}) {
      auto enemy = EnemyAt({9, 2});
      logic::ai_t& ai = logic::get_ai(*enemy);
      ai.side_step.needs_prepare = false;
      ai.side_step.data = std::make_unique<logic::side_step_t::data_t>();
      ai.side_step.data->choice = player;
      const std::int32_t result = Run(*enemy, {.phase_kind = phase, .may_move_freely = free});
      ASSERT_TRUE(ai.side_step.data);
      EXPECT_EQ(ai.side_step.data->choice.expired(), result != 0) << phase << free;
      (result == 0 ? zero : other) += 1;
      system.units.erase(enemy->id);
    }
  }
  EXPECT_GT(zero, 0);
  EXPECT_GT(other, 0);
}

}  // namespace
}  // namespace valet_turn_test
