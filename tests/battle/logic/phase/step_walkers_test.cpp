// The step walkers over the units of a step: the player's turn end alone, the re-plan flags of
// the enemies, the results of both forms, the callbacks the turn end of a computer-controlled
// unit receives, the floor-object filter of the one-cell move and the shared move order.
#include "battle/logic/phase/step_walkers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders/orders.h"
#include "battle/logic/phase/phase_steps.h"
#include "battle/logic/support/ascii_floor.h"
#include "battle/logic/support/order_dump.h"
#include "battle/logic/view/view_batch.h"
#include "battle/logic/view/view_fixture.h"
#include "battle/unit/lower.h"

namespace step_walkers_test {
namespace {

namespace logic = tovrane::battle::logic;
namespace act = tovrane::battle::act;
namespace unit = tovrane::battle::unit;
using cell_t = tovrane::horizontal_t<int>;

// Drives the walkers over a map of moved units while recorders take the place of the steps they
// call. A walker runs the turn ends of the units in the map, may then update a player who is not
// in it, and answers whether the player took part, is left for later or needs nothing more. One
// form writes to an action, the other to an order list, and the tests hold the two against each
// other. The last tests cover the floor-object filter and the handover of a move order.
constexpr std::int32_t kFloorWidth = 10;
// Numbers the cells row by row: {3, 4} is 3 + 4 * 10 = 43. The width has to match the ten
// characters of each floor row drawn in SetUp, or the expected cells stop agreeing with the
// walkers' own.
constexpr std::int32_t CellIndex(cell_t at) { return at.x + at.y * kFloorWidth; }

// Gives the tests a floor of 10 by 7 cells and recording steps. The recorders capture the fixture
// and sit in shared state, so TearDown has to clear them; a later call would otherwise write into
// a destroyed object.
class StepWalkersTest : public view_test::ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, {
        "##########",
        "#11111111#",
        "#11111111#",
        "#11111111#",
        "#11111111#",
        "#11111111#",
        "##########",
    }));
    RecordSteps();
  }
  void TearDown() override {
    logic::phase_steps() = {};
    ViewTest::TearDown();
  }
  // Every step the walkers call, as one line each.
  void RecordSteps() {
    logic::phase_steps_t& steps = logic::phase_steps();
    steps.npc_turn_end = [this](act::action_t&, std::int32_t start, unit::npc_unit_t& npc, logic::scope_finish_t finish,
                                logic::aura_switch_t aura) {
      calls.push_back("npc " + std::to_string(npc.id) + " " + std::to_string(start));
      // The callbacks are kept beyond the walker's call. They write to the action the walker was
      // given, so a test has to run them while that action still exists.
      finishes.push_back(std::move(finish));
      auras.push_back(std::move(aura));
    };
    // Records the same text as the action form, so a test can compare the two forms without
    // telling them apart.
    steps.npc_turn_end_orders = [this](logic::order_list&, unit::npc_unit_t& npc, std::int32_t start) {
      calls.push_back("npc " + std::to_string(npc.id) + " " + std::to_string(start));
    };
    steps.player_turn_end = [this](act::action_t&, unit::player_unit_t&, std::int32_t cell, std::int32_t start) {
      calls.push_back("player " + std::to_string(cell) + " " + std::to_string(start));
    };
    // This form is handed two more numbers than the action form. They are recorded as well, which
    // is why its expected line is longer.
    steps.player_turn_end_orders = [this](logic::order_list&, unit::player_unit_t&, std::int32_t cell,
                                          std::int32_t start, std::int32_t a, std::int32_t b) {
      calls.push_back("player " + std::to_string(cell) + " " + std::to_string(start) + " " + std::to_string(a) + " " +
                      std::to_string(b));
    };
    steps.player_update = [this](act::action_t&, unit::player_unit_t&, std::int32_t cell, const unit::sight_t& sight,
                                 std::int32_t a, std::int32_t b) {
      calls.push_back("update " + std::to_string(cell) + " " + std::to_string(sight.range) + " " + std::to_string(a) +
                      " " + std::to_string(b));
    };
    steps.player_update_orders = [this](logic::order_list&, unit::player_unit_t&, std::int32_t cell,
                                        const unit::sight_t& sight, std::int32_t a, std::int32_t b) {
      calls.push_back("update " + std::to_string(cell) + " " + std::to_string(sight.range) + " " + std::to_string(a) +
                      " " + std::to_string(b));
    };
  }
  // The map is keyed by unit id, so adding a unit a second time replaces its start cell.
  static void Add(logic::moved_units_t& units, const std::shared_ptr<unit::unit_t>& unit, std::int32_t start) {
    units[unit->id] = {unit, start};
  }

  std::vector<std::string> calls;
  std::vector<logic::scope_finish_t> finishes;
  std::vector<logic::aura_switch_t> auras;
};

TEST_F(StepWalkersTest, AMapOfThePlayerAloneRunsOnlyItsTurnEndOnce) {
  auto player = MakePlayer({3, 4});
  logic::moved_units_t units;
  Add(units, player, CellIndex({2, 4}));
  act::action_t action;
  // The last argument asks for a player update, yet no update line appears: a player in the map
  // gets its turn end instead, here standing on cell 43 after starting from 42.
  EXPECT_EQ(logic::run_scoped_steps(action, units, true), logic::step_end_t::player_took_part);
  EXPECT_EQ(calls, (std::vector<std::string>{"player " + std::to_string(CellIndex({3, 4})) + " " +
                                             std::to_string(CellIndex({2, 4}))}));
  calls.clear();
  logic::order_list orders;
  EXPECT_EQ(logic::run_scoped_steps_to_orders(orders, units, true), logic::step_end_t::player_took_part);
  EXPECT_EQ(calls, (std::vector<std::string>{"player " + std::to_string(CellIndex({3, 4})) + " " +
                                             std::to_string(CellIndex({2, 4})) + " 0 1"}));
  // The recorders write no orders, so anything found here would come from the walkers themselves.
  EXPECT_TRUE(action.suborders.empty());
  EXPECT_TRUE(orders.empty());
}

// One mover and whether its step makes the enemies plan again. Side and movement both have to fit:
// an enemy that moved and an ally that stayed leave the flags alone.
struct replan_case_t {
  const char* name;
  bool ally;   // a party unit, else an enemy
  bool moved;
  bool replans;
};

class ReplanTest : public StepWalkersTest, public testing::WithParamInterface<replan_case_t> {};

TEST_P(ReplanTest, OnlyAPartyUnitThatMovedMakesEveryEnemyPlanAgain) {
  const replan_case_t& c = GetParam();
  // Neither of these enemies is put in the map, so a set flag shows that the walker reaches
  // enemies beyond the units of the step.
  auto first = PeekingEnemy({6, 2});
  auto second = PeekingEnemy({7, 3});
  std::shared_ptr<unit::npc_unit_t> mover;
  if (c.ally) {
    mover = MakeAlly(1, unit_test::kAlly, {4, 4});
  } else {
    mover = PeekingEnemy({4, 4});
  }
  logic::moved_units_t units;
  // A unit has moved when its start cell differs from where it stands: 34 against 44 for {4, 3} to
  // {4, 4}, and 44 against 44 for one that stayed.
  Add(units, mover, c.moved ? CellIndex({4, 3}) : CellIndex({4, 4}));
  act::action_t action;
  logic::run_scoped_steps(action, units, false);
  EXPECT_EQ(logic::get_ai(*first).player_moved, c.replans);
  EXPECT_EQ(logic::get_ai(*second).player_moved, c.replans);
  // The order-list form never makes them plan again.
  logic::get_ai(*first).player_moved = false;
  logic::order_list orders;
  logic::run_scoped_steps_to_orders(orders, units, false);
  EXPECT_FALSE(logic::get_ai(*first).player_moved);
}

INSTANTIATE_TEST_SUITE_P(Movers, ReplanTest,
                         testing::Values(replan_case_t{"EnemyMoved", false, true, false},
                                         replan_case_t{"AllyStayed", true, false, false},
                                         replan_case_t{"AllyMoved", true, true, true}),
                         [](const testing::TestParamInfo<replan_case_t>& info) { return std::string(info.param.name); });

// One mix of units and the answer expected from both forms. A row with with_player_in_map also
// needs battle_has_player, since Add reads the id through a player pointer that is null otherwise.
struct result_case_t {
  const char* name;
  bool with_player_in_map;
  bool with_npc;
  bool battle_has_player;
  // Matters when a computer-controlled unit is in the map and the player is in the battle but not
  // in the map: true updates the player at once and answers done, false answers player_redo.
  bool update_player;
  logic::step_end_t result;
  bool updates;
};

class StepResultTest : public StepWalkersTest, public testing::WithParamInterface<result_case_t> {};

TEST_P(StepResultTest, BothFormsAnswerAlike) {
  const result_case_t& c = GetParam();
  logic::moved_units_t units;
  std::shared_ptr<unit::player_unit_t> player;
  if (c.battle_has_player) player = MakePlayer({3, 4});
  if (c.with_player_in_map) Add(units, player, CellIndex({3, 4}));
  if (c.with_npc) Add(units, PeekingEnemy({6, 2}), CellIndex({6, 2}));
  act::action_t action;
  EXPECT_EQ(logic::run_scoped_steps(action, units, c.update_player), c.result);
  const std::size_t action_calls = calls.size();
  logic::order_list orders;
  EXPECT_EQ(logic::run_scoped_steps_to_orders(orders, units, c.update_player), c.result);
  // The record is not cleared between the forms, so its size has to double: both make the same
  // number of calls.
  ASSERT_EQ(calls.size(), 2 * action_calls);
  // The update follows the turn ends, so it is looked for in the last line; rfind from position 0
  // tests the prefix.
  const bool updated = !calls.empty() && calls.back().rfind("update ", 0) == 0;
  EXPECT_EQ(updated, c.updates);
  if (c.updates) {
    unit::sight_t sight;
    player->sight(sight);
    // The expected range is read from the player's own sight, so the check does not depend on a
    // fixed range. The cell is where the player stands, 43.
    EXPECT_EQ(calls.back(), "update " + std::to_string(CellIndex({3, 4})) + " " + std::to_string(sight.range) + " 0 1");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StepResultTest,
    testing::Values(result_case_t{"PlayerAndNpc", true, true, true, false, logic::step_end_t::player_took_part, false},
                    result_case_t{"NpcUpdatesThePlayer", false, true, true, true, logic::step_end_t::done, true},
                    result_case_t{"NpcLeavesThePlayerForLater", false, true, true, false,
                                  logic::step_end_t::player_redo, false},
                    result_case_t{"NpcWithoutPlayer", false, true, false, true, logic::step_end_t::done, false},
                    result_case_t{"Nothing", false, false, true, true, logic::step_end_t::done, false}),
    [](const testing::TestParamInfo<result_case_t>& info) { return std::string(info.param.name); });

TEST_F(StepWalkersTest, ANpcTurnEndGetsTheDiscardFlushAndTheAuraScope) {
  auto player = MakePlayer({3, 4});
  auto enemy = PeekingEnemy({6, 2});
  logic::moved_units_t units;
  Add(units, enemy, CellIndex({6, 3}));
  act::action_t action;
  logic::run_scoped_steps(action, units, false);
  // The start cell is passed on as it was put in the map, 36 for {6, 3}, and not the 26 on which
  // the enemy stands.
  EXPECT_EQ(calls, (std::vector<std::string>{"npc " + std::to_string(enemy->id) + " " + std::to_string(CellIndex({6, 3}))}));
  ASSERT_EQ(finishes.size(), 1u);
  auto held = std::make_shared<int>(4);
  logic::pc_t::blind_record_t& blind = logic::get_pc(*player).blind;
  // Starting from mode 2 makes the flush's return to 0 visible.
  blind.mode = 2;
  logic::scoped_t batch(blind);
  batch.show_list.push_back(held);
  // Run before the aura callback, because both append to the same action and the dump below
  // expects the discard first.
  finishes[0](std::move(batch));
  auras[0](true);
  // The flush stores blind mode 0 without a switch; the aura is kind 2 with the unit's scales.
  EXPECT_EQ(blind.mode, 0);
  const std::string dump = order_dump::dump_suborders(action);
  // The comparison stops after the aura kind, so the scales that follow may have any value.
  EXPECT_EQ(dump.rfind("discard_objects_t 4 1 set\nchange_aura_so " + std::to_string(enemy->id) + " 2 ", 0), 0u) << dump;
}

// Around {4, 4}, the cells {5, 3} and {3, 5} are one step away on both axes and pass, while {6, 4}
// is two away in x and is refused.
TEST_F(StepWalkersTest, TheAdjacentObjectFilterLooksAtTheCellAndItsEightNeighbours) {
  tovrane::info::unitinf_t walk_through{};
  const std::int32_t walk_through_id = 1014;
  // The id fills the first four bytes of the raw record. An item with id 1014 is refused even in
  // the centre cell, while items without a record pass next to it.
  std::memcpy(walk_through.bytes, &walk_through_id, sizeof walk_through_id);
  const auto filter = logic::adjacent_object_filter({4, 4});
  const auto object = [this](cell_t at, const tovrane::info::unitinf_t* info) {
    tovrane::battle::unit::lower_creation_record_t record;
    record.system = &system;
    record.info = info;
    record.x = at.x;
    // The floor's second axis is the record's z, so the cell's y goes there.
    record.z = at.y;
    return record;
  };
  EXPECT_TRUE(filter(unit::litem_t(object({5, 3}, nullptr))));
  EXPECT_TRUE(filter(unit::litem_t(object({3, 5}, nullptr))));
  EXPECT_FALSE(filter(unit::litem_t(object({6, 4}, nullptr))));
  EXPECT_FALSE(filter(unit::litem_t(object({4, 4}, &walk_through))));
  auto concealed = object({4, 5}, nullptr);
  EXPECT_TRUE(filter(unit::ltrap_t(concealed)));
  // The same trap in the same cell is refused once ext is set, so here the flag decides and not
  // the distance.
  concealed.ext = true;
  EXPECT_FALSE(filter(unit::ltrap_t(concealed)));
}

TEST(SharedMoveOrder, AnEmptyPointerGivesAnEmptyReferenceAndAMoveIsTakenOver) {
  std::unique_ptr<act::move_t> none;
  EXPECT_EQ(logic::make_shared_move_t(none), nullptr);
  auto move = std::make_unique<act::move_t>();
  act::move_t* const raw = move.get();
  // Takes the unique pointer by reference and empties it. The address stays the same, so the order
  // is handed over rather than copied, and the new pointer is its sole owner; the caller must not
  // use move afterwards.
  const std::shared_ptr<act::move_t> shared = logic::make_shared_move_t(move);
  EXPECT_EQ(shared.get(), raw);
  EXPECT_EQ(move, nullptr);
  EXPECT_EQ(shared.use_count(), 1);
}

}  // namespace
}  // namespace step_walkers_test
