// The turn step on the movement fixture's text floor: a resumed step and a step while the running
// battle holds a deferred action, the step without a player record, the pick-up after the
// player's move, the answers queued by the player's action, the extra-action grants, allies whose
// turns make orders, the join request taken by a unit step, the spawn count, the enemy ordering,
// the floor-wide countdowns and the darkness that close a step, the start of a turn cycle, the
// fall of every enemy at once, and the step that ends where an enemy's attack put the player on
// a trap.
#include "battle/logic/npc/npc_phase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/order.h"
#include "battle/act/orders/orders.h"
#include "battle/logic/action_context.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/falls/massacre.h"
#include "battle/logic/movement/movement_fixture.h"
#include "battle/logic/npc/enemy_turn_fixture.h"
#include "battle/logic/npc/player_steps.h"
#include "battle/logic/records/reaction_entry.h"
#include "battle/logic/support/turn_order_dump.h"
#include "battle/support/bridge_doubles.h"
#include "battle/system/battle_flags.h"
#include "battle/system/main.h"
#include "battle/system/system.h"
#include "data/info/floor_records.h"
#include "data/state/tables/floor_state.h"
#include "support/golden_text.h"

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
    system.flags = std::make_unique<tovrane::battle::battle_flags_t>(tovrane::info::default_difficulty());
  }
  void TearDown() override {
    system.logic = nullptr;
    MovementTest::TearDown();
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

  // A working state of a step whose current actor is `actor`.
  logic::npc_phase_state_t State(const std::shared_ptr<unit::unit_t>& actor) {
    logic::npc_phase_state_t state;
    state.system = &system;
    state.player = player;
    state.current_actor = actor;
    return state;
  }
  template <class Order>
  static std::vector<std::shared_ptr<Order>> OfClass(const logic::order_list& orders) {
    std::vector<std::shared_ptr<Order>> found;
    for (const auto& order : orders) {
      if (auto typed = std::dynamic_pointer_cast<Order>(order)) found.push_back(typed);
    }
    return found;
  }
  // The step's orders against the reference text of the phase folder.
  static testing::AssertionResult MatchesDump(const logic::order_list& orders, const std::string& name) {
    return test_support::MatchesGoldenText(order_dump::dump_turn_orders(orders), "battle/logic/phase/" + name);
  }
  // A step that moves the player one cell east.
  logic::order_step_t WalkEast() {
    return [this](logic::order_list&, std::shared_ptr<act::action_t>&, std::int32_t&) {
      const tovrane::h_rect_t<int> at = player->area();
      player->has_area_t::area = {at.left + 1, at.top, at.right + 1, at.bottom};
      return true;
    };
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
    if (row.steps) {
      EXPECT_TRUE(MatchesDump(out, "npc_phase_resumed.txt"));
    }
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
  EXPECT_TRUE(MatchesDump(out, "npc_phase_deferred.txt"));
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
  EXPECT_TRUE(MatchesDump(out, "npc_phase_no_record.txt"));
}

TEST_F(NpcPhase, APickUpThatLeavesSomethingUnderThePlayerShortensTheStep) {
  battle_test::RecordingLogic services(system);
  system.logic = &services;
  auto enemy = EnemyAt({10, 2});
  system.en = 1;
  system.order_sequence = 10;
  for (const bool leaves_something : {true, false}) {
    services.pick_up_flag = leaves_something;
    services.pick_ups = 0;
    system.pc = 5;
    system.en = 1;
    const std::uint64_t sequence = system.order_sequence;
    logic::get_ai(*enemy).reset_turn();
    player->has_area_t::area = {1, 1, 2, 2};
    const logic::order_list out = logic::run_npc_phase(*player, WalkEast(), false, false);
    EXPECT_EQ(services.pick_ups, 1);
    EXPECT_EQ(system.pc, 6);
    EXPECT_EQ(system.en, leaves_something ? 1 : 2);
    EXPECT_EQ(Closing(out), std::make_pair(true, !leaves_something));
    // Only the allies' entry runs in a short step: the enemy takes no turn.
    EXPECT_EQ(system.order_sequence > sequence, !leaves_something) << leaves_something;
    if (leaves_something) {
      EXPECT_TRUE(MatchesDump(out, "npc_phase_pick_up.txt"));
    }
  }
  // A step that does not move the player picks nothing up.
  services.pick_ups = 0;
  logic::run_npc_phase(*player, [](auto&, auto&, auto&) { return true; }, false, false);
  EXPECT_EQ(services.pick_ups, 0);
}

TEST_F(NpcPhase, AfterAPickUpOnlyTheAlliesRunTheirTurnEndAndTheirTurn) {
  battle_test::RecordingLogic services(system);
  system.logic = &services;
  services.pick_up_flag = true;
  auto enemy = EnemyAt({10, 2});
  auto ally = MakeAlly(1, unit_test::kAlly, {4, 3});
  system.ally_phase_due = system.enemy_phase_due = true;
  system.en = 1;
  system.order_sequence = 10;
  const logic::order_list out = logic::run_npc_phase(*player, WalkEast(), false, false);
  EXPECT_EQ(services.pick_ups, 1);
  EXPECT_EQ(system.pc, 6);
  EXPECT_EQ(system.en, 1);
  EXPECT_EQ(Closing(out), std::make_pair(true, false));
  EXPECT_FALSE(system.ally_phase_due) << "the allies' turn end ran in the short step";
  EXPECT_TRUE(system.enemy_phase_due) << "the enemies' did not";
  EXPECT_FALSE(logic::get_ai(*enemy).turn_flags[0] || logic::get_ai(*enemy).turn_flags[1]);
  EXPECT_FALSE(logic::get_ai(*ally).turn_end_seen) << "the short turn end takes only the HP changes";
  EXPECT_TRUE(MatchesDump(out, "npc_phase_pick_up_allies.txt"));
  // A full step after it runs the allies' whole turn end.
  services.pick_up_flag = false;
  system.ally_phase_due = true;
  logic::run_npc_phase(*player, WalkEast(), false, false);
  EXPECT_TRUE(logic::get_ai(*ally).turn_end_seen);
  EXPECT_EQ(system.en, 2);
}

TEST_F(NpcPhase, OnlyTheFirstValidAnswerToThePlayersActionIsTakenTheRestWaitForTheNextUnitSteps) {
  auto enemy = EnemyAt({10, 2});
  std::weak_ptr<unit::unit_t> gone;
  {
    auto brief = EnemyAt({12, 2});
    gone = brief;
    system.units.erase(brief->id);
  }
  const auto queue_three = [&](logic::order_list&, std::shared_ptr<act::action_t>&, std::int32_t&) {
    for (const std::weak_ptr<unit::unit_t>& reactor :
         {gone, std::weak_ptr<unit::unit_t>(enemy), std::weak_ptr<unit::unit_t>(enemy)}) {
      auto entry = std::make_unique<logic::reaction_entry_t>();
      entry->reactor = reactor;
      entry->other = player;
      system.reaction_queue.push_back(std::move(entry));
    }
    return true;
  };
  // A step the allies alone follow: no unit steps, so the two untaken entries stay.
  const logic::order_list first_step = logic::run_npc_phase(*player, queue_three, true, false);
  ASSERT_EQ(system.reaction_queue.size(), 2u);
  EXPECT_TRUE(system.reaction_queue[0]->reactor.expired());
  EXPECT_EQ(system.reaction_queue[1]->reactor.lock(), enemy);
  // A later step in which the enemy steps drops them when its unit steps begin.
  logic::get_ai(*enemy).reset_turn();
  const logic::order_list next_step = logic::run_npc_phase(*player, {}, false, true);
  EXPECT_TRUE(system.reaction_queue.empty());
  EXPECT_TRUE(test_support::MatchesGoldenText(order_dump::dump_turn_orders(first_step) + "-- next step\n" +
                                                  order_dump::dump_turn_orders(next_step),
                                              "battle/logic/phase/npc_phase_reactions.txt"));
}

TEST_F(NpcPhase, AnExtraActionIsGrantedByTheUnitsAlternationPhase) {
  constexpr std::int32_t kExtra = 0x24000710;   // passive 27, value 0: an extra action each turn
  constexpr std::int32_t kSitOut = 0x24000711;  // passive 27, value 1: every other turn
  WriteTable("btPassive", test_support::Fld1(48, {Passive(kExtra, 27, 0), Passive(kSitOut, 27, 1)}));
  tovrane::master_table<tovrane::info::passiveinf_t>().reset();
  WriteTable("btCondition", test_support::Fld1(54, {test_support::FldRecord(54).Set(0, kExtra),
                                                    test_support::FldRecord(54).Set(0, kSitOut)}));
  tovrane::master_table<tovrane::info::conditioninf_t>().reset();
  // The enemy, out of the player's sight, does not act, so its acted flag stays clear and a grant
  // is made for either non-zero phase: the sequence then rises by one for the grant and by as much
  // for the extra side phase's turn as for the first one's. Only the positive phase makes the
  // enemy a candidate of the extra side phase's turn end; the negative one gets the floor
  // objects' part alone.
  struct row_t {
    std::int32_t grant;  // 0: none
    std::int32_t phase;
    std::uint64_t raised;
    bool turn_end;  // the enemies' turn end ran for it
    const char* reference;
  };
  for (const row_t row : {row_t{0, 0, 2, false, "npc_phase_no_grant.txt"},
                          row_t{kExtra, 1, 5, true, "npc_phase_extra_action.txt"},
                          row_t{kSitOut, -1, 5, false, "npc_phase_sit_out.txt"}}) {
    auto enemy = EnemyAt({4, 3});
    if (row.grant != 0) Grant(*enemy, row.grant);
    ASSERT_EQ(enemy->passive_pair_27(), row.phase);
    system.order_sequence = 10;
    // No turn end is due for either side: only a grant raises the enemies' one.
    system.ally_phase_due = system.enemy_phase_due = false;
    const logic::order_list out = logic::run_npc_phase(*player, {}, false, false);
    EXPECT_EQ(system.order_sequence - 10, row.raised) << row.phase;
    EXPECT_TRUE(MatchesDump(out, row.reference)) << row.phase;
    EXPECT_EQ(logic::get_ai(*enemy).turn_end_seen, row.turn_end) << row.phase;
    EXPECT_FALSE(system.enemy_phase_due) << row.phase;
    system.units.erase(enemy->id);
  }
}

TEST_F(NpcPhase, AnAllyWhoseTurnMakesOrdersEndsItsSidesLoopAndTheEntryRepeatsWithoutIt) {
  // Both allies stand away from the player and follow it: the first one's move ends the unit
  // steps, the entry repeats and selects only the second one; neither takes a second turn.
  auto first = MakeAlly(1, unit_test::kAlly, {4, 3});
  auto second = MakeAlly(2, unit_test::kAlly, {5, 3});
  const logic::order_list out = logic::run_npc_phase(*player, {}, false, false);
  std::vector<std::int32_t> movers;
  for (const auto& move : OfClass<act::move_t>(out)) {
    const auto id = static_cast<std::int32_t>(move->figure);
    if (movers.empty() || movers.back() != id) movers.push_back(id);
  }
  EXPECT_EQ(movers, (std::vector<std::int32_t>{first->id, second->id}));
  EXPECT_TRUE(logic::get_ai(*first).turn_flags[0] || logic::get_ai(*first).turn_flags[1]);
  EXPECT_TRUE(logic::get_ai(*second).turn_flags[0] || logic::get_ai(*second).turn_flags[1]);
  EXPECT_TRUE(MatchesDump(out, "npc_phase_allies_follow.txt"));
}

TEST_F(NpcPhase, TheNextUnitStepTakesTheFloorsJoinRequestOut) {
  const auto floor = []() -> tovrane::data::floor_state_t& {
    return tovrane::data::floor_state_for_change(tovrane::data::battle_state());
  };
  floor().join_request = tovrane::data::join_request_t{4, 3, 2, {}, 0, 0};
  // No unit steps in a step the allies alone follow without allies: the request stays.
  logic::run_npc_phase(*player, {}, true, false);
  EXPECT_TRUE(floor().join_request);
  // An enemy's step takes it; a list that names no successor makes no ally.
  EnemyAt({4, 3});
  const std::size_t units = system.units.size();
  logic::run_npc_phase(*player, {}, false, false);
  EXPECT_FALSE(floor().join_request);
  EXPECT_EQ(system.units.size(), units);
}

TEST_F(NpcPhase, TheTurnAndStandStillStepsRecordTheirActionsAndAnswerFalse) {
  std::shared_ptr<act::action_t> made;
  std::int32_t flick = 0;
  logic::order_list orders;
  player->dir = 2;
  EXPECT_FALSE(logic::turn_step(*player, 5)(orders, made, flick));
  EXPECT_EQ(player->dir, 5);
  EXPECT_EQ(logic::get_pc(*player).current_action_id, logic::turn_action);
  EXPECT_FALSE(logic::turn_step(*player, 8)(orders, made, flick));
  EXPECT_EQ(player->dir, 5);
  EXPECT_TRUE(orders.empty());
  EXPECT_FALSE(logic::stand_still_step(*player)(orders, made, flick));
  EXPECT_EQ(logic::get_pc(*player).current_action_id, logic::stand_still_action);
  ASSERT_EQ(orders.size(), 1u);
  auto still = std::dynamic_pointer_cast<act::still_t>(orders[0]);
  ASSERT_NE(still, nullptr);
  EXPECT_EQ(static_cast<std::int32_t>(still->figure), player->id);
  EXPECT_EQ(still->direction, -1);
  EXPECT_FALSE(still->animated);
  // The wait request's value and flag go into the still order.
  orders.clear();
  EXPECT_FALSE(logic::stand_still_step(*player, 3, 1)(orders, made, flick));
  ASSERT_EQ(orders.size(), 1u);
  still = std::dynamic_pointer_cast<act::still_t>(orders[0]);
  ASSERT_NE(still, nullptr);
  EXPECT_EQ(still->direction, 3);
  EXPECT_TRUE(still->animated);
  // A walk toward no facing moves nobody.
  orders.clear();
  const tovrane::h_rect_t<int> at = player->area();
  EXPECT_FALSE(logic::walk_step(*player, 8)(orders, made, flick));
  EXPECT_EQ(player->area(), at);
  EXPECT_EQ(player->dir, 5);
  EXPECT_TRUE(orders.empty());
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

TEST_F(NpcPhase, AStepTriesASpawnEveryIntervalAndEveryHalfIntervalForAnAlternatingPlayer) {
  constexpr std::int32_t kExtra = 0x24000710;  // passive 27, value 0: the player's extra action each turn
  WriteTable("btPassive", test_support::Fld1(48, {Passive(kExtra, 27, 0)}));
  tovrane::master_table<tovrane::info::passiveinf_t>().reset();
  WriteTable("btCondition", test_support::Fld1(54, {test_support::FldRecord(54).Set(0, kExtra)}));
  tovrane::master_table<tovrane::info::conditioninf_t>().reset();
  tovrane::info::floorinf_t record{};
  record.set_field<std::int16_t>(88, 10);  // every ten enemy turns, a count of 0: no living enemy
  system.floor_mode.record = &record;
  system.spawn_switch = true;
  // n = 10 and t = en; with the player alternating t = en / 2 and n = 5. A floor without races
  // makes nobody, but a try redoes the player's room scope at the step's end.
  struct row_t {
    std::int32_t en;
    bool alternating;
    bool tried;
    const char* reference;  // of a step that tried
  };
  for (const row_t row : {row_t{20, false, true, "npc_phase_spawn.txt"}, row_t{21, false, false, nullptr},
                          row_t{21, true, true, "npc_phase_spawn_alternating.txt"}, row_t{25, true, false, nullptr}}) {
    if (row.alternating && player->passive_pair_27() == 0) Grant(*player, kExtra);
    ASSERT_EQ(player->passive_pair_27() != 0, row.alternating);
    system.en = row.en;
    const std::int32_t due = logic::spawn_count_due(system, player.get());
    EXPECT_EQ(due >= 0, row.tried) << row.en << " " << row.alternating;
    const logic::order_list out = logic::run_npc_phase(*player, {}, false, false);
    EXPECT_EQ(system.en, row.en + 1);
    if (row.reference != nullptr) {
      EXPECT_TRUE(test_support::MatchesGoldenText("en " + std::to_string(row.en) + " due " + std::to_string(due) + "\n" +
                                                      order_dump::dump_turn_orders(out),
                                                  std::string("battle/logic/phase/") + row.reference));
    }
  }
  system.floor_mode.record = nullptr;
  system.spawn_switch = false;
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

TEST_F(NpcPhase, EqualDistancesToThePlayerGoToTheEnemyNearerToThePartysUnits) {
  // Both at squared distance 9 from the player at (1, 1): (4, 1) and (1, 4); an ally stands next
  // to (1, 4).
  auto east = EnemyAt({4, 1});
  auto south = EnemyAt({1, 4});
  MakeAlly(1, unit_test::kAlly, {2, 4});
  logic::enemy_phase_order_t order(system);
  EXPECT_TRUE(order(south, east));
  EXPECT_FALSE(order(east, south));
}

TEST_F(NpcPhase, TheAlertsEndEmptiesTheEnemiesTrails) {
  auto enemy = EnemyAt({10, 2});
  logic::get_unit_log(*enemy).trail = {5, 6, 7};
  tovrane::battle::test::set_floor_effects(*system.flags, {.alert = tovrane::battle::alert_state_t{2, 0.0f, 0}});
  logic::npc_phase_state_t state = State(enemy);
  EXPECT_FALSE(logic::end_alert_countdown(state));
  EXPECT_EQ(logic::get_unit_log(*enemy).trail.size(), 3u);
  EXPECT_TRUE(logic::end_alert_countdown(state));
  EXPECT_FALSE(system.flags->alert);
  EXPECT_TRUE(logic::get_unit_log(*enemy).trail.empty());
  const auto shown = OfClass<act::show_alert_t>(state.orders);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_FALSE(shown[0]->on);
  EXPECT_EQ(static_cast<std::int32_t>(shown[0]->unit), enemy->id);
}

TEST_F(NpcPhase, TheSilencesEndShowsEveryUnitsIconsFromTheCurrentActorWhileItLives) {
  auto enemy = EnemyAt({10, 2});
  for (const bool actor_lives : {true, false}) {
    tovrane::battle::test::set_floor_effects(*system.flags,
                                             {.silence = tovrane::battle::alert_state_t{1, 0.0f, 0}});
    if (!actor_lives) enemy->set_hp_capped(0.5, false, enemy->max_hp());
    logic::npc_phase_state_t state = State(enemy);
    EXPECT_TRUE(logic::end_silence_countdown(state));
    const auto icons = OfClass<act::actor_condition_t>(state.orders);
    ASSERT_EQ(icons.size(), system.units.size()) << actor_lives;
    for (const auto& order : icons) {
      const bool from_actor =
          std::find(order->units.begin(), order->units.end(), static_cast<tovrane::gameid::UNIT_ID>(enemy->id)) !=
          order->units.end();
      EXPECT_EQ(from_actor, actor_lives) << actor_lives;
    }
  }
}

TEST_F(NpcPhase, AFullStepClosesWithTheDarknessWhenItChanged) {
  // No unit carries darkness any more: the full step's closing orders lift it.
  for (const bool single_pass : {false, true}) {
    tovrane::battle::test::set_floor_effects(*system.flags,
                                             {.darkness = tovrane::battle::darkness_state_t{2.0f, 0.0f}});
    const logic::order_list out = logic::run_npc_phase(*player, {}, single_pass, false);
    const auto dark = OfClass<act::show_dark_t>(out);
    EXPECT_EQ(dark.size(), single_pass ? 0u : 1u) << single_pass;
    if (!dark.empty()) {
      EXPECT_EQ(dark[0]->level, 0.0f);
    }
  }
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

// An enemy's attack (the probe, whose hook moves its target one cell west) takes the player from
// (3, 2) to (2, 2); a trap there ends the step: no later enemy steps and the enemies' turn count
// stays.
class NpcPhaseTrapStop : public enemy_turn_test::EnemyTurnTest {
 protected:
  void SetUp() override {
    EnemyTurnTest::SetUp();
    system.flags = std::make_unique<tovrane::battle::battle_flags_t>(tovrane::info::default_difficulty());
  }
};

TEST_F(NpcPhaseTrapStop, APlayerMovedOntoATrapByAnEnemysStepEndsTheStep) {
  for (const bool trap : {true, false}) {
    system.units.clear();
    std::vector<std::int32_t> objects;
    system.cells.refresh();
    for (const auto& entry : system.cells.entries()) objects.push_back(entry.object->id);
    for (const std::int32_t id : objects) system.remove_floor_object(id);
    auto player = MakePlayer({3, 2});
    auto striker = Seeded({4, 2}, 7, 6);
    GiveSkills(*striker, {enemy_turn_test::kAttack});
    auto later = Seeded({5, 4}, 9, 6);
    if (trap) ObjectAt({2, 2}, movement_test::kPlainObject);
    system.last_step_cell = logic::unit_cell_index(*player);
    on_apply = [player] {
      if (player->area().left == 3) player->has_area_t::area = {2, 2, 3, 3};
    };
    applied = 0;
    system.pc = 5;
    system.en = 1;
    const logic::order_list out = logic::run_npc_phase(*player, {}, false, false);
    EXPECT_EQ(applied, 1) << trap;
    EXPECT_EQ(player->area().left, 2) << trap;
    EXPECT_EQ(player->area().top, 2) << trap;
    EXPECT_TRUE(logic::get_ai(*striker).turn_flags[0]) << trap;
    const logic::ai_t& later_ai = logic::get_ai(*later);
    EXPECT_EQ(later_ai.turn_flags[0] || later_ai.turn_flags[1], !trap) << "the later enemy steps only without the trap";
    EXPECT_EQ(system.pc, 6) << trap;
    EXPECT_EQ(system.en, trap ? 1 : 2);
    ASSERT_FALSE(out.empty());
    auto close = std::dynamic_pointer_cast<act::turnend_t>(out.back());
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->flag);
    EXPECT_EQ(close->reset_move_pace, !trap);
    on_apply = nullptr;
  }
}

// The same with a real shove: the enemy's knockback throws the player from (3, 2) three cells
// west, against the wall at (1, 2), where a trap lies.
TEST_F(NpcPhaseTrapStop, AnEnemysShoveThatThrowsThePlayerOntoATrapEndsTheStep) {
  constexpr std::int32_t kShove = 0x13000075;
  constexpr std::int32_t kAhead = 0x22000011;
  std::vector<test_support::FldRecord> skills;
  for (const std::int32_t id : {enemy_turn_test::kAttack, enemy_turn_test::kBackStep, enemy_turn_test::kBasic}) {
    logic_test::SkillRow row(id, 2);
    row.Set<std::int32_t>(12, enemy_turn_test::kAdjacent).Set<std::int32_t>(16, 0).Set<std::uint8_t>(84, 0x20);
    skills.push_back(row.Record());
  }
  logic_test::SkillRow shove(kShove, 21);
  shove.Set<std::int32_t>(12, kAhead).Set<std::uint8_t>(84, 0x20).Bit(85, 0);
  shove.Set<std::int32_t>(0x20, 0).Set<std::int32_t>(0x24, 3).Set<std::int32_t>(0x28, 0);
  skills.push_back(shove.Record());
  WriteTable("btSkill", test_support::Fld1(88, skills));
  tovrane::master_table<tovrane::info::skillinf_t>().reset();
  test_support::TaggedDocument ranges = test_support::TaggedDocument::Object();
  { range_test::RangeWriter(ranges, enemy_turn_test::kAdjacent).Shape(1, 0, {-1, -1, 0, -1, 1, -1, -1, 0, 1, 0, -1, 1, 0, 1, 1, 1}); }
  { range_test::RangeWriter(ranges, kAhead).Facings(1, 0, {0, -1}, {1, -1}); }
  range_test::UseDocument(ranges);

  auto player = MakePlayer({3, 2});
  auto striker = Seeded({4, 2}, 7, 6);
  GiveSkills(*striker, {kShove});
  auto later = Seeded({5, 4}, 9, 6);
  ObjectAt({1, 2}, movement_test::kPlainObject);
  system.last_step_cell = logic::unit_cell_index(*player);
  system.pc = 5;
  system.en = 1;
  const logic::order_list out = logic::run_npc_phase(*player, {}, false, false);
  EXPECT_EQ(player->area().left, 1);
  EXPECT_EQ(player->area().top, 2);
  const logic::ai_t& later_ai = logic::get_ai(*later);
  EXPECT_FALSE(later_ai.turn_flags[0] || later_ai.turn_flags[1]);
  EXPECT_EQ(system.en, 1);
  EXPECT_EQ(system.pc, 6);
  EXPECT_TRUE(test_support::MatchesGoldenText(order_dump::dump_turn_orders(out),
                                              "battle/logic/phase/npc_phase_shoved_onto_trap.txt"));
}

}  // namespace
}  // namespace npc_phase_test
