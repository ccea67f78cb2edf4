// The step memories: data only with the passive, one attempt per enemy turn, a roll without a
// choice undone on the shared generator, the back step's scan of the party side, the cell behind
// the unit, the release and take of a choice, and the direction away.
#include <gtest/gtest.h>

#include <cstdint>

#include "battle/logic/movement/movement_fixture.h"
#include "data/state/tables/value_stores.h"

namespace step_memories_test {
namespace {

using movement_test::Rect;
namespace logic = movement_test::logic;

class StepMemories : public movement_test::MovementTest {};

TEST_F(StepMemories, WithoutThePassiveThereIsNoData) {
  auto enemy = EnemyAt({3, 2});
  logic::side_step_t side;
  logic::prepare(side, *enemy);
  EXPECT_FALSE(side.needs_prepare);
  EXPECT_FALSE(side.data);
  Grant(*enemy, movement_test::kSideGrant);
  logic::prepare(side, *enemy);
  ASSERT_TRUE(side.data);
  EXPECT_DOUBLE_EQ(side.data->chance, 0.75);
  EXPECT_EQ(side.data->turn, -1);
}

TEST_F(StepMemories, TheBackStepDataListsItsBlockingConditions) {
  auto enemy = EnemyAt({3, 2});
  Grant(*enemy, movement_test::kBackGrant);
  logic::back_step_t back;
  logic::prepare(back, *enemy);
  auto* data = dynamic_cast<logic::back_step_t::data_t*>(back.data.get());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->blocking_conditions, (std::vector<std::int32_t>{movement_test::kMarked}));
}

TEST_F(StepMemories, OneAttemptPerEnemyTurn) {
  auto enemy = EnemyAt({3, 2});
  auto player = MakePlayer({4, 2});
  Grant(*enemy, movement_test::kSideGrant);
  logic::side_step_t side;
  logic::prepare(side, *enemy);
  logic::try_step(side, *enemy, player);
  const auto after_first = logic::step_generator(side.key);
  const bool armed = side.data->armed;
  side.data->armed = !armed;  // a second attempt would clear it
  logic::try_step(side, *enemy, player);
  EXPECT_EQ(side.data->armed, !armed);
  EXPECT_EQ(logic::step_generator(side.key), after_first);
  system.en = 2;
  logic::try_step(side, *enemy, player);
  EXPECT_EQ(side.data->turn, 2);
}

TEST_F(StepMemories, AFailedChoiceUndoesTheRollForTheNextTurn) {
  // The back step's chance is almost 1, so the roll succeeds and draws; the target two cells off
  // is not adjacent, nor is any unit of the party chain: no choice, the generator is restored.
  tovrane::data::set_ivalue(8, 0x1234);
  tovrane::data::set_ivalue(11, 0x5678);
  auto enemy = EnemyAt({2, 2});
  auto player = MakePlayer({4, 2});
  Grant(*enemy, movement_test::kBackGrant);
  logic::back_step_t back;
  logic::prepare(back, *enemy);
  const auto before = logic::step_generator(back.key);
  logic::try_step(back, *enemy, player);
  EXPECT_FALSE(back.data->armed);
  EXPECT_EQ(logic::step_generator(back.key), before);
  // Next turn, beside the player, the roll draws the same number; the player is the first unit
  // of the party side and stands beside the stepper, so again no step and the roll is undone.
  system.en = 2;
  player->has_area_t::area = {3, 3, 4, 4};
  enemy->has_area_t::area = {3, 2, 4, 3};
  logic::try_step(back, *enemy, player);
  EXPECT_EQ(back.data->turn, 2);
  EXPECT_FALSE(back.data->armed);
  EXPECT_EQ(logic::step_generator(back.key), before);
}

TEST_F(StepMemories, SideStepChoosesTheAdjacentTargetAndReleasesOnce) {
  auto enemy = EnemyAt({2, 2});
  auto player = MakePlayer({3, 2});
  Grant(*enemy, movement_test::kSideGrant);
  logic::side_step_t side;
  logic::prepare(side, *enemy);
  side.data->chance = 1.0;
  logic::try_step(side, *enemy, player);
  ASSERT_TRUE(side.data->armed);
  logic::release(side);  // an armed choice survives one release
  EXPECT_EQ(side.data->choice.lock(), player);
  logic::release(side);
  EXPECT_EQ(side.data->choice.lock(), nullptr);
  EXPECT_EQ(logic::take_choice(side), nullptr);
}

TEST_F(StepMemories, BackStepScanOfThePartySideAndTheCellBehind) {
  logic::back_step_t back;
  auto enemy = EnemyAt({1, 2});
  Grant(*enemy, movement_test::kBackGrant);
  logic::prepare(back, *enemy);
  auto* data = dynamic_cast<logic::back_step_t::data_t*>(back.data.get());
  ASSERT_NE(data, nullptr);
  auto player = MakePlayer({2, 2});
  // The player is the first party-side unit and stands beside: 0, no step at all.
  data->scan_pending = true;
  EXPECT_EQ(logic::evaluate(back, *enemy, *player), 0);
  // Without the scan: the cell behind (0,2) is a wall: -1.
  EXPECT_EQ(logic::evaluate(back, *enemy, *player), -1);
  // From (2,2) away from a player at (3,2), the cell behind is open: 1; a marked player: -1.
  enemy->has_area_t::area = {2, 2, 3, 3};
  player->has_area_t::area = {3, 2, 4, 3};
  EXPECT_EQ(logic::evaluate(back, *enemy, *player), 1);
  AddCondition(player->conditions_for_change(), movement_test::kMarked);
  EXPECT_EQ(logic::evaluate(back, *enemy, *player), -1);
}

TEST_F(StepMemories, DirectionAway) {
  const Rect unit{3, 3, 4, 4};
  EXPECT_EQ(logic::direction_away(unit, {3, 2, 4, 3}), 4);  // target above: down
  EXPECT_EQ(logic::direction_away(unit, {4, 3, 5, 4}), 6);  // target east: west
  EXPECT_EQ(logic::direction_away(unit, {2, 4, 3, 5}), 1);  // south-west: north-east
  EXPECT_EQ(logic::direction_away(unit, unit), -1);
  EXPECT_EQ(logic::direction_away({2, 2, 4, 4}, {3, 3, 4, 4}), 7);  // centre (2.5,2.5) to (3,3)
}

TEST_F(StepMemories, SharedGeneratorFromTheSignedValues) {
  EXPECT_EQ(logic::step_generator(0).state(),
            (std::uint64_t{~0u} << 32 | ~0u));  // all variables 0: the complements
  logic::reset_step_generators();
  tovrane::data::set_ivalue(8, -1);
  tovrane::data::set_ivalue(9, -1);
  tovrane::data::set_ivalue(10, 0);
  tovrane::data::set_ivalue(11, 0);
  EXPECT_EQ(logic::step_generator(0).state(), tovrane::Xorshift::xorshift_t<64>::default_state);
  EXPECT_NE(logic::step_generator(1).state(), logic::step_generator(0).state());
}

}  // namespace
}  // namespace step_memories_test
