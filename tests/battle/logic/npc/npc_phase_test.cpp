// The turn step on the movement fixture's text floor: a resumed step and a step while the running
// battle holds a deferred action, the step without a player record, the spawn count, the enemy
// ordering, the start of a turn cycle and the fall of every enemy at once.
#include "battle/logic/npc/npc_phase.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/act/order.h"
#include "battle/act/orders/orders.h"
#include "battle/logic/action_context.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/falls/massacre.h"
#include "battle/logic/movement/movement_fixture.h"
#include "battle/logic/npc/player_steps.h"
#include "battle/system/main.h"
#include "battle/system/system.h"
#include "data/info/floor_records.h"

namespace npc_phase_test {
namespace {

using movement_test::Cell;
namespace act = tovrane::battle::act;
namespace logic = movement_test::logic;
namespace unit = movement_test::unit;

class NpcPhase : public movement_test::MovementTest {
 protected:
  void SetUp() override {
    MovementTest::SetUp();
    player = MakePlayer({1, 1});
    system.pc = 5;
  }

  std::shared_ptr<unit::enemy_unit_t> Boss(Cell at) {
    return Enter<unit::enemy_unit_t>(Record(unit_test::kEnemy, 0x200, at), 1);
  }
  // The closing order's two flags: the player's turn ended, the enemies' turn ended.
  static std::pair<bool, bool> Closing(const logic::order_list& orders) {
    EXPECT_FALSE(orders.empty());
    if (orders.empty()) return {};
    auto close = std::dynamic_pointer_cast<act::turnend_t>(orders.back());
    EXPECT_NE(close, nullptr);
    if (!close) return {};
    return {close->flag, close->reset_move_pace};
  }

  std::shared_ptr<unit::player_unit_t> player;
};

TEST_F(NpcPhase, AResumedStepRunsNoPlayerActionAndSkipsUnitsThatHadTheirTurn) {
  struct row_t {
    bool acted;
    bool waited;
    bool steps;  // the enemy's turn runs (its turn raises the sequence)
  };
  for (const row_t row : {row_t{true, false, false}, row_t{false, true, false}, row_t{false, false, true}}) {
    auto enemy = EnemyAt({10, 2});
    logic::ai_t& ai = logic::get_ai(*enemy);
    ai.turn_flags[0] = row.acted;
    ai.turn_flags[1] = row.waited;
    system.pc = 5;
    system.en = 1;
    system.order_sequence = 10;
    bool player_called = false;
    const logic::order_step_t step = [&](logic::order_list&, std::shared_ptr<act::action_t>&, std::int32_t&) {
      player_called = true;
      return true;
    };
    const logic::order_list out = logic::run_npc_phase(*player, step, false, true);
    EXPECT_FALSE(player_called);
    EXPECT_EQ(system.pc, 5);
    EXPECT_EQ(system.en, 2);
    EXPECT_EQ(Closing(out), std::make_pair(false, true));
    EXPECT_EQ(system.order_sequence > 10, row.steps) << row.acted << row.waited;
    system.units.erase(enemy->id);
  }
}

TEST_F(NpcPhase, ADeferredActionRunsNoUnitAndAdvancesNoCounter) {
  auto running = std::make_shared<tovrane::battle::main_t>(&system);
  system.main = running;
  running->deferred_action = std::make_shared<int>(1);
  EnemyAt({10, 2});
  system.en = 3;
  system.order_sequence = 10;
  const logic::order_list out = logic::run_npc_phase(*player, {}, false, false);
  EXPECT_EQ(system.order_sequence, 10u);
  EXPECT_EQ(system.pc, 5);
  EXPECT_EQ(system.en, 3);
  EXPECT_EQ(Closing(out), std::make_pair(false, false));
  running->deferred_action.reset();
  logic::run_npc_phase(*player, {}, false, false);
  EXPECT_GT(system.order_sequence, 10u);
}

TEST_F(NpcPhase, ARequestWithoutARecordRunsTheStepWithoutAPlayerAction) {
  system.order_sequence = 10;
  system.en = 1;
  logic::get_pc(*player).current_action_id = 0x13000001;
  logic::action_context_t request(nullptr);
  const logic::order_list out = logic::make_order_step(*player, false, request);
  EXPECT_EQ(system.order_sequence, 11u);
  EXPECT_EQ(system.pc, 6);
  EXPECT_EQ(system.en, 2);
  EXPECT_EQ(Closing(out), std::make_pair(true, true));
  EXPECT_EQ(logic::get_pc(*player).current_action_id, 0);
}

TEST_F(NpcPhase, TheTurnAndStandStillStepsRecordTheirActions) {
  std::shared_ptr<act::action_t> made;
  std::int32_t flick = 0;
  logic::order_list orders;
  player->dir = 2;
  EXPECT_TRUE(logic::turn_step(*player, 5)(orders, made, flick));
  EXPECT_EQ(player->dir, 5);
  EXPECT_EQ(logic::get_pc(*player).current_action_id, logic::turn_action);
  EXPECT_TRUE(logic::turn_step(*player, 8)(orders, made, flick));
  EXPECT_EQ(player->dir, 5);
  EXPECT_TRUE(orders.empty());
  EXPECT_TRUE(logic::stand_still_step(*player)(orders, made, flick));
  EXPECT_EQ(logic::get_pc(*player).current_action_id, logic::stand_still_action);
  ASSERT_EQ(orders.size(), 1u);
  auto still = std::dynamic_pointer_cast<act::still_t>(orders[0]);
  ASSERT_NE(still, nullptr);
  EXPECT_EQ(static_cast<std::int32_t>(still->figure), player->id);
}

TEST_F(NpcPhase, TheSpawnCheckCountsTheLivingEnemiesAgainstTheCountDue) {
  tovrane::info::floorinf_t record{};
  record.set_field<std::int16_t>(88, 10);  // every ten enemy turns, a count of 0
  system.floor_mode.record = &record;
  system.en = 20;
  logic::npc_phase_state_t state;
  state.system = &system;
  state.player = player;
  EXPECT_FALSE(logic::run_spawn_check(state)) << "the spawn switch is off";
  system.spawn_switch = true;
  const auto enemy = Enter<unit::enemy_unit_t>(Record(unit_test::kEnemy, 0x100, {3, 3}), 1);
  EXPECT_FALSE(logic::run_spawn_check(state)) << "one living enemy is more than 0";
  EXPECT_EQ(state.step_state, 0);
  system.units.erase(enemy->id);
  EXPECT_TRUE(logic::run_spawn_check(state));
  EXPECT_EQ(state.step_state, -1) << "the player's room scope is redone after a spawn";
  EXPECT_TRUE(state.orders.empty()) << "a floor without races makes no enemy";
  system.floor_mode.record = nullptr;
  system.spawn_switch = false;
}

TEST_F(NpcPhase, TheSpawnCheckTriesEveryIntervalOfEnemyTurns) {
  tovrane::info::floorinf_t record{};
  record.set_field<std::int16_t>(88, 10);
  record.bytes[90] = 3;
  record.bytes[91] = 3;
  system.floor_mode.record = &record;
  struct row_t {
    std::int32_t en;
    std::int32_t due;
  };
  for (const row_t row : {row_t{20, 3}, row_t{25, -1}, row_t{30, 3}}) {
    system.en = row.en;
    EXPECT_EQ(logic::spawn_count_due(system, player.get()), row.due) << row.en;
  }
  record.set_field<std::int16_t>(88, 0);
  system.en = 20;
  EXPECT_EQ(logic::spawn_count_due(system, player.get()), -1);
  system.floor_mode.record = nullptr;
}

TEST_F(NpcPhase, OrdinaryEnemiesGoBeforeBossesAndGoneUnitsLast) {
  auto boss = Boss({10, 2});
  auto enemy = EnemyAt({12, 2});
  logic::enemy_phase_order_t order(system);
  EXPECT_TRUE(order(enemy, boss));
  EXPECT_FALSE(order(boss, enemy));
  std::weak_ptr<unit::unit_t> gone;
  EXPECT_TRUE(order(boss, gone));
  EXPECT_FALSE(order(gone, boss));
}

TEST_F(NpcPhase, ATurnCycleStartsWithFreshTurnsAndPendingTurnEnds) {
  auto enemy = EnemyAt({10, 2});
  logic::get_ai(*enemy).turn_flags[0] = true;
  system.ally_phase_due = false;
  system.enemy_phase_due = false;
  system.order_sequence = 4;
  logic::turn_cycle_start(system);
  EXPECT_EQ(system.order_sequence, 5u);
  EXPECT_FALSE(logic::get_ai(*enemy).turn_flags[0]);
  EXPECT_TRUE(system.ally_phase_due);
  EXPECT_TRUE(system.enemy_phase_due);
}

TEST_F(NpcPhase, TheMassacreFellsOrdinaryEnemiesBeforeTheBoss) {
  auto boss = Boss({10, 2});
  auto first = EnemyAt({11, 2});
  auto second = EnemyAt({12, 2});
  const std::vector<std::int32_t> expected = {first->id, second->id, boss->id};
  const logic::order_list out = logic::massacre_enemies(system);
  std::vector<std::int32_t> poses;
  std::int32_t last_pose = 0;
  for (const auto& order : out) {
    if (auto pose = std::dynamic_pointer_cast<act::dead_anime_t>(order)) {
      poses.push_back(static_cast<std::int32_t>(pose->figure));
      last_pose = poses.back();
    } else if (auto hide = std::dynamic_pointer_cast<act::dead_to_hide_t>(order)) {
      EXPECT_EQ(static_cast<std::int32_t>(hide->figure), last_pose);
    }
  }
  EXPECT_EQ(poses, expected);
  for (const std::int32_t id : expected) EXPECT_FALSE(system.units.contains(id));
  EXPECT_TRUE(system.units.contains(player->id));
}

}  // namespace
}  // namespace npc_phase_test
