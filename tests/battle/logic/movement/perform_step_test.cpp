// One step of a unit: the stagger that loses the step or turns it aside (never to the facing),
// the veer in the move modes and beside the player, the reach-shy passive with the player
// elsewhere, the stop check of the player's walk with its floor objects, hidden enemies and the
// skip setting, and the move order's fields.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>

#include "battle/logic/movement/movement_fixture.h"

namespace perform_step_test {
namespace {

using movement_test::Cell;
namespace logic = movement_test::logic;

class PerformStep : public movement_test::MovementTest {};

TEST_F(PerformStep, PlainStepMovesTurnsAndOrdersTheRun) {
  auto enemy = EnemyAt({2, 2}, movement_test::kWalker);
  enemy->dir = 0;
  EXPECT_TRUE(logic::perform_step(orders, *enemy, 0, 0, 3, false));
  EXPECT_EQ(At(*enemy), (Cell{3, 3}));
  EXPECT_EQ(enemy->dir, 3);
  ASSERT_EQ(Moves().size(), 1u);
  const auto& move = *Moves().front();
  EXPECT_EQ(static_cast<std::int32_t>(move.figure), enemy->id);
  EXPECT_EQ(move.target, (Cell{3, 3}));
  EXPECT_EQ(move.direction, 3);
  EXPECT_DOUBLE_EQ(move.step_time, 1.0);  // 30 frames
  EXPECT_FALSE(move.pace_setter);
  EXPECT_EQ(move.spare, 0);
  EXPECT_FALSE(move.hold_battle);
  EXPECT_EQ(move.speed, 0);
  EXPECT_EQ(move.regard_unit, tovrane::gameid::UNIT_NONE);
}

TEST_F(PerformStep, StepTimeZeroGivesNaNAndMoveModesGiveTheKind) {
  auto enemy = EnemyAt({2, 2});
  logic::perform_step(orders, *enemy, 0, 0, 2, false);
  logic::perform_step(orders, *enemy, 2, 0, 2, false);
  ASSERT_EQ(Moves().size(), 2u);
  EXPECT_TRUE(std::isnan(Moves()[0]->step_time));
  EXPECT_EQ(Moves()[0]->speed, 0);
  EXPECT_EQ(Moves()[1]->speed, 1);
}

TEST_F(PerformStep, LosingTheStaggerRollMakesNoOrderAndKeepsCellAndFacing) {
  Config({{32, 1.0}, {33, 1.0}});
  auto enemy = EnemyAt({2, 2});
  Grant(*enemy, movement_test::kStaggerGrant);
  enemy->dir = 5;
  EXPECT_TRUE(logic::perform_step(orders, *enemy, 0, 0, 2, false));
  EXPECT_TRUE(orders.entries.empty());
  EXPECT_EQ(At(*enemy), (Cell{2, 2}));
  EXPECT_EQ(enemy->dir, 5);
}

TEST_F(PerformStep, TheStaggerNeverTurnsToTheFacing) {
  // In the passage row only east and west are open: facing east, asked west, any roll of the
  // stagger finds west (east is the facing) whatever generator B draws.
  Config({{32, 1.0}, {33, 0.0}});
  for (std::uint32_t seed : {1u, 7u, 12345u, 0xDEADBEEFu, 99u}) {
    SeedStreams(seed, seed * 2654435761u + 1u);
    auto enemy = EnemyAt({8, 2});
    Grant(*enemy, movement_test::kStaggerGrant);
    EnemyAt({8, 1});
    EnemyAt({8, 3});
    EnemyAt({7, 1});
    EnemyAt({9, 1});
    EnemyAt({7, 3});
    EnemyAt({9, 3});
    enemy->dir = 2;
    logic::perform_step(orders, *enemy, 0, 0, 6, false);
    EXPECT_EQ(enemy->dir, 6) << seed;
    EXPECT_EQ(At(*enemy), (Cell{7, 2})) << seed;
    system.units.clear();
  }
}

TEST_F(PerformStep, SkippingTheStaggerStillVeers) {
  Config({{32, 1.0}, {33, 1.0}});
  auto enemy = EnemyAt({3, 2});
  Grant(*enemy, movement_test::kStaggerGrant);
  Grant(*enemy, movement_test::kVeerGrant);
  // Move mode 1 always veers: one of the neighbours of east.
  logic::perform_step(orders, *enemy, 1, 0, 2, true);
  ASSERT_EQ(Moves().size(), 1u);
  EXPECT_TRUE(enemy->dir == 1 || enemy->dir == 3) << enemy->dir;
}

TEST_F(PerformStep, VeerAlwaysInModeOneNeverInModeTwo) {
  std::set<std::int32_t> seen;
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    SeedStreams(seed * 7919u, seed * 104729u);
    auto enemy = EnemyAt({3, 2});
    Grant(*enemy, movement_test::kVeerGrant);
    logic::perform_step(orders, *enemy, 1, 0, 2, false);
    EXPECT_TRUE(enemy->dir == 1 || enemy->dir == 3) << seed;
    seen.insert(enemy->dir);
    system.units.clear();
    auto steady = EnemyAt({3, 2});
    Grant(*steady, movement_test::kVeerGrant);
    logic::perform_step(orders, *steady, 2, 0, 2, false);
    EXPECT_EQ(steady->dir, 2) << seed;
    system.units.clear();
  }
  EXPECT_EQ(seen.size(), 2u);  // both signs come up
}

TEST_F(PerformStep, AValetVeersOnlyToACellBesideThePlayer) {
  // The valet at (2,2) asked east veers to north-east (3,1), beside the player at (4,1), or
  // south-east (3,3), two cells from it: only the first is taken, whichever sign is drawn.
  MakePlayer({4, 1});
  for (std::uint32_t seed = 1; seed <= 8; ++seed) {
    SeedStreams(seed * 31u, seed * 17u + 3u);
    auto valet = MakeAlly(static_cast<std::int32_t>(seed), unit_test::kAlly, {2, 2});
    Grant(*valet, movement_test::kVeerGrant);
    logic::perform_step(orders, *valet, 1, 0, 2, false);
    EXPECT_EQ(valet->dir, 1) << seed;  // (3,1) touches the player at (4,1); (3,3) does not
    system.units.erase(valet->id);
  }
}

TEST_F(PerformStep, ReachShyStepsAsAskedWithThePlayerInAnotherRoom) {
  auto player = MakePlayer({9, 2});  // in the passage
  auto enemy = EnemyAt({3, 2});
  Grant(*enemy, movement_test::kReachShyGrant);
  const std::int32_t player_room = -1;
  const auto holders = logic::reach_holders({4, 2, 5, 3}, system, player, player_room, 0);
  EXPECT_TRUE(holders.empty());
  logic::perform_step(orders, *enemy, 0, 0, 2, false);
  EXPECT_EQ(At(*enemy), (Cell{4, 2}));
  EXPECT_EQ(enemy->dir, 2);
}

// A valet whose reach (the eight cells around it) the enemy keeps out of.
class ReachShy : public PerformStep {
 protected:
  void SetUp() override {
    PerformStep::SetUp();
    UsePlainAttackRange();
  }
};

TEST_F(ReachShy, TheStepTurnsAsideOutOfReachNoFartherFromThePlayer) {
  // Player (5,4) and valet (1,4) in the enemy's room; south-west from (3,2) ends beside the
  // valet. West (2,2) and south (3,3) are out of its reach and no farther from the player.
  MakePlayer({5, 4});
  auto valet = MakeAlly(1, unit_test::kAlly, {1, 4});
  Grant(*valet, movement_test::kReachGrant);
  std::set<std::int32_t> seen;
  for (std::uint64_t seed = 1; seed <= 10; ++seed) {
    auto enemy = EnemyAt({3, 2});
    Grant(*enemy, movement_test::kReachShyGrant);
    logic::get_ai(*enemy).randoms[0] = tovrane::Xorshift::xorshift_t<64>(seed * 2654435761u);
    logic::perform_step(orders, *enemy, 0, 0, 5, false);
    EXPECT_TRUE(enemy->dir == 4 || enemy->dir == 6) << seed << " " << enemy->dir;
    seen.insert(enemy->dir);
    system.units.erase(enemy->id);
  }
  EXPECT_EQ(seen.size(), 2u);
  // With `avoid` 1 the passive is off and the step goes as asked.
  auto enemy = EnemyAt({3, 2});
  Grant(*enemy, movement_test::kReachShyGrant);
  logic::perform_step(orders, *enemy, 0, 1, 5, false);
  EXPECT_EQ(At(*enemy), (Cell{2, 3}));
}

TEST_F(ReachShy, SkippingTheStaggerStillKeepsOutOfReach) {
  Config({{32, 1.0}, {33, 1.0}});  // a stagger would lose the step
  MakePlayer({5, 4});
  auto valet = MakeAlly(1, unit_test::kAlly, {1, 4});
  Grant(*valet, movement_test::kReachGrant);
  auto enemy = EnemyAt({3, 2});
  Grant(*enemy, movement_test::kStaggerGrant);
  Grant(*enemy, movement_test::kReachShyGrant);
  logic::perform_step(orders, *enemy, 0, 0, 5, true);
  ASSERT_EQ(Moves().size(), 1u);
  EXPECT_TRUE(enemy->dir == 4 || enemy->dir == 6) << enemy->dir;
}

struct StopCase {
  const char* name;
  std::int32_t record;  // 0: none
  bool exempt;
  bool skip_setting;
  bool stops;
};

class PlayerStop : public PerformStep, public ::testing::WithParamInterface<StopCase> {};

TEST_P(PlayerStop, ObjectsBesideTheNewCell) {
  const StopCase& c = GetParam();
  tovrane::Settings().BtlSkipEnable = c.skip_setting ? 1 : 0;
  auto player = MakePlayer({8, 2});
  if (c.record != 0) ObjectAt({10, 3}, c.record)->stop_exempt = c.exempt;
  logic::perform_step(orders, *player, 0, 0, 2, false);
  ASSERT_EQ(Moves().size(), 1u);
  const auto& move = *Moves().front();
  EXPECT_EQ(move.hold_battle, c.stops);
  EXPECT_TRUE(move.pace_setter);
  EXPECT_EQ(static_cast<std::int32_t>(move.regard_unit), player->id);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayerStop,
                         ::testing::Values(StopCase{"Nothing", 0, false, false, false},
                                           StopCase{"WalkThrough", movement_test::kWalkThrough, false, false, false},
                                           StopCase{"ExemptTrap", movement_test::kPlainObject, true, false, false},
                                           StopCase{"OtherObject", movement_test::kPlainObject, false, false, true},
                                           StopCase{"SkipSetting", movement_test::kPlainObject, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PerformStep, AHiddenEnemyStopsTheWalkOnlyWhileItsCounterIsHeld) {
  auto enemy = EnemyAt({10, 3});
  enemy->second_form = true;  // concealed
  auto player = MakePlayer({8, 2});
  logic::perform_step(orders, *player, 0, 0, 2, false);
  EXPECT_FALSE(Moves().back()->hold_battle);
  const std::shared_ptr<std::int32_t> held = enemy->shared_counter();
  logic::perform_step(orders, *player, 0, 0, 6, false);
  logic::perform_step(orders, *player, 0, 0, 2, false);
  EXPECT_TRUE(Moves().back()->hold_battle);
}

TEST_F(PerformStep, APendingMenuActionMakesKindTwoWithoutStop) {
  logic::set_step_hooks({[] { return true; }, {}});
  auto player = MakePlayer({8, 2});
  ObjectAt({10, 3}, movement_test::kPlainObject);
  logic::perform_step(orders, *player, 0, 0, 2, false);
  EXPECT_EQ(Moves().back()->speed, 2);
  EXPECT_FALSE(Moves().back()->hold_battle);
}

TEST_F(PerformStep, TheMoveBookkeepingIsToldEachStep) {
  std::int32_t noted = 0;
  logic::set_step_hooks({{}, [&noted](movement_test::unit::unit_t&, logic::act_orders_t& list, const auto& move) {
                           EXPECT_EQ(list.entries.back(), move);
                           ++noted;
                         }});
  auto enemy = EnemyAt({2, 2});
  logic::perform_step(orders, *enemy, 0, 0, 2, false);
  EXPECT_EQ(noted, 1);
}

}  // namespace
}  // namespace perform_step_test
