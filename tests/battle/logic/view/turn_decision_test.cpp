// The show-and-hide turn decision of allies and enemies: who can act, the opening wait, the reach
// of an enemy and of an ally with its remembered unit, the stale reach stamp, and an ally's weight.
#include "battle/logic/view/turn_decision.h"

#include <gtest/gtest.h>

#include <climits>

#include "battle/logic/view/view_fixture.h"

namespace view_test {
namespace {

using logic::turn_in_reach;
using logic::turn_nothing;
using logic::turn_out_of_reach;

// These tests pin down how decide_turn picks its answer: the opening wait comes before reach,
// being in reach stamps decision_turn with the enemy-turn counter, and out of reach is answered
// only once that stamp is old. Passing true asks for out of reach directly, skipping the wait,
// though a unit without AI control still gets no turn.
class TurnDecisionTest : public ViewTest {};

// Type 0x100 has bit 8 set and 0x200 does not. Both enemies can act while placed; with INT32_MIN
// as the left edge, the mark of an unplaced unit, only the first still can. A stopped controller
// overrides the type bit.
TEST_F(TurnDecisionTest, AnUnplacedEnemyActsOnlyWithTypeBit8) {
  auto free_x = PeekingEnemy({3, 8}, 0x100);
  auto bound = PeekingEnemy({3, 9}, 0x200);
  EXPECT_TRUE(bound->can_act());
  free_x->has_area_t::area.left = INT32_MIN;
  bound->has_area_t::area.left = INT32_MIN;
  EXPECT_TRUE(free_x->can_act());
  EXPECT_FALSE(bound->can_act());
  logic::get_ai(*free_x).hidden = true;
  EXPECT_TRUE(free_x->ai_stopped());
  EXPECT_FALSE(free_x->can_act());
}

// The player stands one cell away and the counter is past the opening wait, so only the missing
// control can explain the answer. The decision also leaves the unit without a controller.
TEST_F(TurnDecisionTest, AUnitWithoutAiControlHasNoTurn) {
  MakePlayer({3, 4});
  auto enemy = PeekingEnemy({4, 4});
  enemy->peeks = false;
  EnemyTurn(5);
  EXPECT_EQ(enemy->decide_turn(true), turn_nothing);
  EXPECT_FALSE(enemy->ai);
}

// Counters 0 and 1 are the opening turns: the enemy is put in the deferred set and gets no
// decision. Passing true answers out of reach although the player is one cell away, so neither the
// wait nor the reach is consulted.
TEST_F(TurnDecisionTest, TheOpeningTurnsDeferUntilTheBattleTakesInput) {
  MakePlayer({3, 4});
  auto enemy = PeekingEnemy({4, 4});  // in reach, but the wait comes first
  for (const std::int32_t counter : {0, 1}) {
    EnemyTurn(counter);
    EXPECT_EQ(enemy->decide_turn(false), turn_nothing) << counter;
    EXPECT_EQ(system.deferred_units.count(enemy->id), 1u);
    EXPECT_EQ(enemy->decide_turn(true), turn_out_of_reach) << counter;
  }
  // The skip-wait flag lets one decision through and is cleared by it.
  enemy->step_flag = 1;
  EXPECT_EQ(enemy->decide_turn(false), turn_in_reach);
  EXPECT_EQ(enemy->step_flag, 0);
  EXPECT_EQ(system.deferred_units.count(enemy->id), 0u);
  EXPECT_EQ(logic::get_ai(*enemy).decision_turn, 1u);
}

struct enemy_reach_case_t {
  const char* name;
  std::int32_t cells;   // the distance between the enemy and the player
  std::int32_t config;  // entry 0x53; 0: the entry is absent
  std::int32_t expected;
};

// The cases show a reach of four cells by default, five with an entry of 4, and six at the most:
// an entry of 9 admits six cells but not seven.
class EnemyReachTest : public ViewTest, public testing::WithParamInterface<enemy_reach_case_t> {};

TEST_P(EnemyReachTest, AnEnemyIsInReachOfThePlayerWithinTheConfiguredSteps) {
  const enemy_reach_case_t& c = GetParam();
  // A zero leaves the entry out altogether, so the default is tested and not an entry holding 0.
  if (c.config != 0) Config({{0x53, c.config}});
  MakePlayer({3, 4});
  auto enemy = PeekingEnemy({3 + c.cells, 4});
  EnemyTurn(6);
  logic::get_ai(*enemy).decision_turn = 5;  // in reach last turn: out of reach answers nothing
  EXPECT_EQ(enemy->decide_turn(false), c.expected);
  // The stamp moves from 5 to the counter 6 only when the player is in reach; a miss leaves it
  // alone, which is what lets it grow old.
  EXPECT_EQ(logic::get_ai(*enemy).decision_turn, c.expected == turn_in_reach ? 6u : 5u);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, EnemyReachTest,
    testing::Values(enemy_reach_case_t{"FourByDefault", 4, 0, turn_in_reach},
                    enemy_reach_case_t{"FiveNotByDefault", 5, 0, turn_nothing},
                    enemy_reach_case_t{"FiveWithConfig4", 5, 4, turn_in_reach},
                    enemy_reach_case_t{"FiveNotWithConfig3", 5, 3, turn_nothing},
                    enemy_reach_case_t{"SixWithConfig9", 6, 9, turn_in_reach},
                    enemy_reach_case_t{"SevenNeverEvenWithConfig9", 7, 9, turn_nothing}),
    [](const testing::TestParamInfo<enemy_reach_case_t>& info) { return std::string(info.param.name); });

// The first decision stamps turn 6. Once the player falls, the same distance no longer counts, and
// the fresh stamp makes the answer nothing until true is passed.
TEST_F(TurnDecisionTest, AnEnemyIsNotInReachOfAFallenPlayer) {
  auto player = MakePlayer({3, 4});
  auto enemy = PeekingEnemy({4, 4});
  EnemyTurn(6);
  logic::get_ai(*enemy).decision_turn = 5;
  EXPECT_EQ(enemy->decide_turn(false), turn_in_reach);
  player->set_hp(0.0, false);
  EXPECT_EQ(enemy->decide_turn(false), turn_nothing);
  EXPECT_EQ(enemy->decide_turn(true), turn_out_of_reach);
}

// The remembered unit is tried first and kept while it is within four cells: row 9 against row 5
// is exactly four. Only when it fails does the search run in map order, so the order in which the
// two enemies are made matters.
TEST_F(TurnDecisionTest, AnAllyKeepsItsRememberedUnitThoughAnotherIsNearer) {
  MakePlayer({3, 4});
  auto near = PeekingEnemy({3, 6});  // first in map order, one step away
  auto far = PeekingEnemy({3, 9});   // four cells away
  auto ally = PeekingAlly({3, 5});
  EnemyTurn(4);
  ally->seen_unit = far;
  EXPECT_EQ(ally->decide_turn(false), turn_in_reach);
  EXPECT_EQ(ally->seen_unit.lock(), far);
  // Once it walks beyond four cells the first unit in map order within them is remembered.
  far->has_area_t::area = {3, 10, 4, 11};
  EXPECT_EQ(ally->decide_turn(false), turn_in_reach);
  EXPECT_EQ(ally->seen_unit.lock(), near);
}

// The player, the fallen enemy and the solid object all stand within two cells, yet none is
// remembered. With stamp 0 and counter 4 the answer is out of reach, until a valid enemy appears
// exactly four cells away.
TEST_F(TurnDecisionTest, AnAllyPassesOverFallenAndUntargetableUnitsAndThePlayer) {
  MakePlayer({3, 4});
  auto fallen = PeekingEnemy({3, 6});
  fallen->set_hp(0.0, false);
  Enter<unit::enemy_unit_t>(Record(unit_test::kSolidObject, 0x100, {4, 6}), 1);  // record byte 0x46 bit 1
  auto ally = PeekingAlly({3, 5});
  EnemyTurn(4);
  EXPECT_EQ(ally->decide_turn(false), turn_out_of_reach);  // stamp 0 is old
  EXPECT_TRUE(ally->seen_unit.expired());
  auto target = PeekingEnemy({3, 9});
  EXPECT_EQ(ally->decide_turn(false), turn_in_reach);
  EXPECT_EQ(ally->seen_unit.lock(), target);
}

struct stale_case_t {
  std::uint32_t stamp;
  std::int32_t counter;
  std::int32_t expected;
};

class StaleStampTest : public ViewTest, public testing::WithParamInterface<stale_case_t> {};

// No other unit is placed, so nothing is in reach and the stamp alone decides. A stamp one turn
// behind the counter, such as 4 at 5, gives nothing; two turns behind, 4 at 6, gives out of reach.
TEST_P(StaleStampTest, AnAllyOutOfReachShowsOnceItsStampIsTwoTurnsOld) {
  const stale_case_t& c = GetParam();
  auto ally = PeekingAlly({3, 5});
  ally->step_flag = 1;  // past the opening wait whatever the counter
  logic::get_ai(*ally).decision_turn = c.stamp;
  EnemyTurn(c.counter);
  EXPECT_EQ(ally->decide_turn(false), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Turns, StaleStampTest,
                         testing::Values(stale_case_t{0, 1, turn_nothing}, stale_case_t{0, 2, turn_out_of_reach},
                                         stale_case_t{4, 5, turn_nothing}, stale_case_t{4, 6, turn_out_of_reach}));

// Grants of the weight fixture: kind-0x5B values, and the player's passive 0x1D.
enum : std::int32_t {
  kNegativeWeights = 0x24000200,  // -1.0 and -2.0
  kHalfWeight = 0x24000201,       // 0.5
  kNoWeights = 0x24000202,        // kind 0x1D
};

class ActionWeightTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    // Two passive records share the first id, so one condition grants both -1.0 and -2.0.
    WriteTable("btPassive", test_support::Fld1(48, {Passive(kNegativeWeights, 0x5B, 0).Set(32, -1.0f),
                                                     Passive(kNegativeWeights, 0x5B, 0).Set(32, -2.0f),
                                                     Passive(kHalfWeight, 0x5B, 0).Set(32, 0.5f),
                                                     Passive(kNoWeights, 0x1D, 0)}));
    WriteTable("btCondition", test_support::Fld1(54, {test_support::FldRecord(54).Set(0, kNegativeWeights),
                                                       test_support::FldRecord(54).Set(0, kHalfWeight),
                                                       test_support::FldRecord(54).Set(0, kNoWeights)}));
    tovrane::master_table<tovrane::info::passiveinf_t>().reset();
    tovrane::master_table<tovrane::info::conditioninf_t>().reset();
  }
};

// The larger of -1.0 and -2.0 is still below zero, and the weight does not go under 0.0.
TEST_F(ActionWeightTest, OnlyNegativeWeightsGiveZero) {
  MakePlayer({3, 4});
  auto ally = PeekingAlly({3, 5});
  AddCondition(ally->conditions_for_change(), kNegativeWeights);
  ally->drop_caches();
  EXPECT_EQ(ally->action_weight(), 0.0);
}

// The largest of -1.0, -2.0 and 0.5 is 0.5. The weight falls to 0.0 when the ally has no AI
// control, and also when the player, not the ally, holds the passive.
TEST_F(ActionWeightTest, TheLargestWeightHoldsUnlessThePlayerHoldsPassive1D) {
  auto player = MakePlayer({3, 4});
  auto ally = PeekingAlly({3, 5});
  AddCondition(ally->conditions_for_change(), kNegativeWeights);
  AddCondition(ally->conditions_for_change(), kHalfWeight);
  // The conditions were changed directly, so the caches must be dropped before the weight is asked
  // for; the player needs the same further down.
  ally->drop_caches();
  EXPECT_EQ(ally->action_weight(), 0.5);
  ally->peeks = false;
  EXPECT_EQ(ally->action_weight(), 0.0);
  // Control is given back so that the last zero can come only from the player's passive.
  ally->peeks = true;
  AddCondition(player->conditions_for_change(), kNoWeights);
  player->drop_caches();
  EXPECT_EQ(ally->action_weight(), 0.0);
}

}  // namespace
}  // namespace view_test
