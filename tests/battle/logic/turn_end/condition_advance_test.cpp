// The turn's condition advance: the step of each entry and when it goes, the controller's
// alternation, the player's counters, traps and timed bits, and the turn end's reports.
#include "battle/logic/turn_end/condition_advance.h"

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/turn_end/turn_end_fixture.h"
#include "battle/unit/lower.h"
#include "data/state/tables/value_stores.h"

namespace condition_advance_test {

using namespace turn_end_test;

namespace {

// One row of the step table. The result is compared exactly with left, so a row whose step leaves
// a rounding rest writes the subtraction itself: 0.95 - 1.0 is not the same double as -0.05.
struct step_case_t {
  const char* name;
  std::int32_t condition;
  double turns;
  bool halved;
  int lengthening;  // entries of the kind-56 passive naming kPlain
  double left;      // -1000: removed
};

class ConditionStep : public TurnEndTest, public testing::WithParamInterface<step_case_t> {};

// One advance is made per row. Ageing alone must leave result.changed false; only a removal sets
// it.
TEST_P(ConditionStep, AgesOrRemovesTheEntry) {
  const step_case_t& c = GetParam();
  auto foe = Npc(unit_test::kEnemy, 50.0);
  Give(*foe, c.condition, c.turns);
  // Five turns outlast the single step made here, so these helper entries cannot run out and set
  // result.changed by themselves.
  if (c.halved) Give(*foe, kHalving, 5.0);
  for (int i = 0; i < c.lengthening; ++i) Give(*foe, kLengthen, 5.0);
  unit::advance_conditions_result_t result;
  logic::advance_unit_conditions(*foe, result);
  EXPECT_EQ(TurnsOf(*foe, c.condition), c.left);
  EXPECT_EQ(result.changed, c.left == -1000.0);
  if (result.changed) {
    // ids_before is the list from before the removal, so the entry that just went must still be in
    // it.
    EXPECT_TRUE(std::find(result.ids_before.begin(), result.ids_before.end(), c.condition) !=
                result.ids_before.end());
  }
}

// An entry goes by the value it has after its step: 1.0 - 1 = 0 and 0.95 - 1 = -0.05 stay, while 0
// - 0.5 = -0.5 and 0 - 1 = -1 go. Halving takes 0.5 instead of 1, except from kWhole, and two
// kLengthen entries make the step 2, so 2.0 falls to 0.0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConditionStep,
    testing::Values(step_case_t{"ReachesZeroAndStays", kPlain, 1.0, false, 0, 0.0},
                    step_case_t{"ReachesMinusFiveHundredthsAndStays", kPlain, 0.95, false, 0, 0.95 - 1.0},
                    step_case_t{"ReachesMinusOneAndGoes", kPlain, 0.0, false, 0, -1000.0},
                    step_case_t{"AHalvedStepFromZeroGoes", kPlain, 0.0, true, 0, -1000.0},
                    step_case_t{"AHalvedStepFromOneStays", kPlain, 1.0, true, 0, 0.5},
                    step_case_t{"TheWholeStepConditionLosesAWholeTurnWhenHalved", kWhole, 1.0, true, 0, 0.0},
                    step_case_t{"HeldTwiceAtHalfTheStepIsTwo", kPlain, 2.0, false, 2, 0.0},
                    step_case_t{"NeverRunsOutByTime", kNever, 0.0, false, 0, 0.0},
                    step_case_t{"PartyLinkedOnAnEnemyRunsOut", kLinked, 0.0, false, 0, -1000.0}),
    [](const auto& info) { return std::string(info.param.name); });

// The alternation word is stepped even with no conditions to age. Without a kind-28 passive it
// stays 0; with one it changes at each advance.
TEST_F(TurnEndTest, AnEmptyTableStillStepsTheAlternationWord) {
  auto foe = Npc(unit_test::kEnemy, 50.0);
  unit::advance_conditions_result_t result;
  logic::advance_unit_conditions(*foe, result);
  EXPECT_FALSE(result.changed);
  EXPECT_TRUE(result.ids_before.empty());
  EXPECT_EQ(logic::get_unit_log(*foe).alternate_turn, 0);

  // The table is replaced whole, so the alternating passive is the only one in it when the loop
  // runs.
  foe->table = [] {
    auto table = std::make_shared<tovrane::data::passive_map>();
    tovrane::data::fld_table_select(kAlternating, *table, 1);
    return table;
  }();
  std::vector<std::int32_t> words;
  // The word is kept in the unit's log between calls, so each advance starts from the phase the
  // last one left: 0 to 1, 1 to 0, 0 to 1.
  for (int turn = 0; turn < 3; ++turn) {
    logic::advance_unit_conditions(*foe, result);
    words.push_back(logic::get_unit_log(*foe).alternate_turn);
  }
  EXPECT_EQ(words, (std::vector<std::int32_t>{1, 0, 1})) << "a kind-28 parameter above 0 gives phase 1";
}

// Both entries start at 0.0, a value from which the same condition goes at once on an enemy. The
// companion's own advance leaves it, and it goes only in the call that ends the player's.
TEST_F(TurnEndTest, APartyLinkedConditionStaysOnACompanionAndLeavesItWithThePlayer) {
  auto companion = Npc(unit_test::kAlly, 50.0, 0x02, {8, 8});
  Give(*companion, kLinked, 0.0);
  Give(*player, kLinked, 0.0);
  system.units[player->id] = player;
  unit::advance_conditions_result_t alone;
  logic::advance_unit_conditions(*companion, alone);
  EXPECT_FALSE(alone.changed) << "a companion's party-linked condition never runs out by itself";

  // The whole turn end is run here instead of the bare advance, because taking the condition from
  // the companion and reporting its icons are both checked.
  logic::condition_turn_end(*player, orders, nullptr, false);
  EXPECT_FALSE(player->has_condition(kLinked));
  EXPECT_FALSE(companion->has_condition(kLinked));
  const std::string dump = Orders();
  const std::string companion_icons = "actor_condition_t " + std::to_string(companion->id);
  EXPECT_NE(dump.find(companion_icons), std::string::npos) << dump;
}

TEST_F(TurnEndTest, ThePlayersAdvanceCountsTheTurnAndAgesTrapsWhileTimeRuns) {
  // The three traps cover the three outcomes: 3 falls to 2 and is listed as ticking, 1 runs out
  // and is listed as expired, and the one left at its default no_trap_count is not counted down.
  auto ticking = FloorObject<unit::ltrap_t>(effect_test::kOtherTrap, {1, 1});
  ticking->rem = 3;
  auto ending = FloorObject<unit::ltrap_t>(effect_test::kOtherTrap, {2, 1});
  ending->rem = 1;
  auto lasting = FloorObject<unit::ltrap_t>(effect_test::kOtherTrap, {3, 1});
  // The change counter and slot 32 are read first, so the checks below compare differences and do
  // not depend on the starting values. The change counter moves by one for the trap that left; the
  // trap that merely lost a turn adds nothing.
  const std::uint32_t version = system.floor_object_changes();
  const std::int32_t turns = tovrane::data::get_signed(32);
  system.ex = 4;
  system.tw = 2;

  unit::advance_conditions_result_ex result;
  logic::advance_player_conditions(*player, result);
  EXPECT_EQ(system.ex, 5u);
  EXPECT_EQ(system.tw, 2u);
  EXPECT_EQ(tovrane::data::get_signed(32), turns + 1);
  EXPECT_EQ(ticking->rem, 2);
  EXPECT_EQ(lasting->rem, unit::no_trap_count);
  EXPECT_TRUE(result.trap_expired);
  ASSERT_EQ(result.expired_traps.size(), 1u);
  EXPECT_EQ(result.expired_traps[0], ending);
  ASSERT_EQ(result.ticking_traps.size(), 1u);
  EXPECT_EQ(result.ticking_traps[0], ticking);
  EXPECT_EQ(system.cells.entries().size(), 2u);
  EXPECT_EQ(system.floor_object_changes(), version + 1);

  // With time stopped, ex still rises from 5 to 6 and tw now rises with it, but the trap stays at
  // 2.
  battle::test::set_floor_effects(Flags(), {.time_stop = battle::time_stop_state_t{3}});
  // A fresh result keeps the first call's trap lists out of the check that no trap ticked.
  unit::advance_conditions_result_ex stopped;
  logic::advance_player_conditions(*player, stopped);
  EXPECT_EQ(system.ex, 6u);
  EXPECT_EQ(system.tw, 3u) << "tw counts with ex while time is stopped";
  EXPECT_EQ(ticking->rem, 2) << "traps keep their lives";
  EXPECT_TRUE(stopped.ticking_traps.empty());
}

TEST_F(TurnEndTest, TwoTimedBitsEndingTogetherGiveOneBitsBefore) {
  // Each pair is turns left and bits. The pairs at 0 go and 3 becomes 2. The two that end stand on
  // either side of the one that stays, so a removal must not skip or lose a neighbour.
  Flags().extras = {{0, 0x01u}, {3, 0x02u}, {0, 0x04u}};
  Flags().update();
  unit::advance_conditions_result_ex result;
  logic::advance_player_conditions(*player, result);
  EXPECT_TRUE(result.timed_bits_expired);
  // 0x01, 0x02 and 0x04 together: the bits as they were before either pair went, given once for
  // both.
  EXPECT_EQ(result.bits_before, 0x07u);
  ASSERT_EQ(Flags().extras.size(), 1u);
  EXPECT_EQ(Flags().extras[0], (std::pair<std::int32_t, std::uint32_t>{2, 0x02u}));
  // The mask limits the check to the three bits set up here, whatever else combined() may hold.
  EXPECT_EQ(Flags().combined() & 0x07u, 0x02u);
}

TEST_F(TurnEndTest, ThePlayersAlternationFlagTurnsWithKind27) {
  logic::pc_t& controller = logic::get_pc(*player);
  unit::advance_conditions_result_ex result;
  logic::advance_player_conditions(*player, result);
  EXPECT_FALSE(controller.extra_turn);
  // Set by hand, so that the false read after the next call is the advance's doing and not just
  // the starting value.
  controller.extra_turn = true;
  logic::advance_player_conditions(*player, result);
  EXPECT_FALSE(controller.extra_turn) << "without kind 27 the flag is off";
}

// With the last argument true the turn end gives kPlain back but ages nothing and makes no order,
// not even for the new condition.
TEST_F(TurnEndTest, TheSkipFlagRunsOnlyTheRegrantStep) {
  auto foe = Npc(unit_test::kEnemy, 50.0);
  Give(*foe, kRegrant, 0.0);
  logic::condition_turn_end(*foe, orders, nullptr, true);
  EXPECT_TRUE(foe->has_condition(kPlain));
  // 2147483647 is the largest 32-bit signed value and a double holds it exactly, so the equality
  // is reliable.
  EXPECT_EQ(TurnsOf(*foe, kPlain), 2147483647.0) << "given back for good";
  EXPECT_EQ(TurnsOf(*foe, kRegrant), 0.0) << "nothing aged";
  EXPECT_TRUE(orders.empty());
}

// One turn end has two things to report: kPlain goes from 0.0 to -1 and is removed, which sends
// the player's emptied icons, and the trap goes from 5 to 4, which sends a footer naming the trap.
TEST_F(TurnEndTest, ARemovalIsReportedWithTheIconsAndTicksShowTheTrapFooter) {
  auto trap = FloorObject<unit::ltrap_t>(effect_test::kOtherTrap, {1, 1});
  trap->rem = 5;
  Give(*player, kPlain, 0.0);
  system.units[player->id] = player;
  logic::condition_turn_end(*player, orders, nullptr, false);
  const std::string id = std::to_string(player->id);
  const std::string dump = Orders();
  EXPECT_NE(dump.find("actor_condition_t " + id + " [] 0 1 0 " + id + " []"), std::string::npos) << dump;
  EXPECT_NE(dump.find("footer_t " + id + " [] 0 1 0 " + std::to_string(trap->id)), std::string::npos) << dump;
  EXPECT_EQ(trap->rem, 4);
}

}  // namespace

}  // namespace condition_advance_test
