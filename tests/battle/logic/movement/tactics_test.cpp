// The movement tactics: a room without exits, the exit chosen by memory, the exit at equal
// distance that flight never takes, and the flight metrics of rooms and passages.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "battle/logic/movement/movement_fixture.h"
#include "battle/logic/movement/route_step.h"
#include "battle/logic/movement/tactics.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"

namespace tactics_test {
namespace {

using movement_test::Cell;
namespace logic = movement_test::logic;

class Tactics : public movement_test::MovementTest {
 protected:
  static std::int32_t Index(Cell c) { return tovrane::stratum::grid_index(c); }
};

TEST_F(Tactics, ARoomWithoutExitsGivesFalseAndKeepsTheGoal) {
  auto enemy = EnemyAt({8, 5});
  logic::get_ai(*enemy).goal_cell = 77;
  auto player = MakePlayer({9, 6});
  EXPECT_FALSE(logic::wander_to_exit(orders, *enemy, 0, 1));
  EXPECT_FALSE(logic::flee_to_exit(orders, *enemy, 0, 1, *player));
  EXPECT_EQ(logic::get_ai(*enemy).goal_cell, 77);
  EXPECT_TRUE(orders.entries.empty());
}

TEST_F(Tactics, WanderWithEmptyMemoryAimsAtTheExitAndKeepsItAsGoal) {
  auto enemy = EnemyAt({3, 2});
  ASSERT_EQ(tovrane::stratum::room_exit_cells(system.floor, 0).size(), 1u);
  EXPECT_TRUE(logic::wander_to_exit(orders, *enemy, 0, 0));
  EXPECT_EQ(logic::get_ai(*enemy).goal_cell, Index({6, 2}));
  EXPECT_EQ(At(*enemy), (Cell{4, 2}));
}

TEST_F(Tactics, WanderWithMemoryKeepsAnExitGoalAndDropsAStaleOne) {
  auto enemy = EnemyAt({3, 2});
  logic::ai_t& ai = logic::get_ai(*enemy);
  ai.exit_memory = {Index({6, 2})};
  ai.goal_cell = Index({9, 9});  // no exit of the room: dropped
  EXPECT_TRUE(logic::wander_to_exit(orders, *enemy, 0, 0));
  EXPECT_EQ(ai.goal_cell, Index({6, 2}));  // the only exit, remembered or not
  EXPECT_EQ(ai.exit_memory.size(), 1u);
}

// A room with three exits: (4,1) east, (2,0) north and (0,2) west.
class ThreeExits : public Tactics {
 protected:
  void SetUp() override {
    Tactics::SetUp();
    ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, {
        "##.###",
        "#111.#",
        ".111##",
        "#111##",
        "######",
    }));
  }
};

TEST_F(ThreeExits, WanderPrefersExitsNeverNotedThenTheOldest) {
  ASSERT_EQ(tovrane::stratum::room_exit_cells(system.floor, 0).size(), 3u);
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    auto enemy = EnemyAt({2, 2});
    logic::ai_t& ai = logic::get_ai(*enemy);
    ai.randoms[0] = tovrane::Xorshift::xorshift_t<64>(seed * 48271);
    ai.exit_memory = {Index({4, 1}), Index({2, 0})};
    EXPECT_TRUE(logic::wander_to_exit(orders, *enemy, 0, 0));
    EXPECT_EQ(ai.goal_cell, Index({0, 2})) << seed;  // never noted
    system.units.clear();
  }
  auto enemy = EnemyAt({2, 2});
  logic::ai_t& ai = logic::get_ai(*enemy);
  ai.exit_memory = {Index({4, 1}), Index({0, 2}), Index({2, 0})};  // most recent first
  EXPECT_TRUE(logic::wander_to_exit(orders, *enemy, 0, 0));
  EXPECT_EQ(ai.goal_cell, Index({2, 0}));  // noted longest ago
  EXPECT_EQ(At(*enemy), (Cell{2, 1}));
  EXPECT_EQ(ai.exit_memory.size(), 3u);
}

TEST_F(Tactics, FleeNeverTakesTheExitAtEqualDistance) {
  // Exit (6,2): the unit at (4,2) and the other at (8,2) are both two cells from it.
  auto enemy = EnemyAt({4, 2});
  auto other = EnemyAt({8, 2});
  EXPECT_FALSE(logic::flee_to_exit(orders, *enemy, 0, 0, *other));
  EXPECT_TRUE(orders.entries.empty());
  // One cell nearer the unit than the other: taken.
  auto far_other = EnemyAt({9, 2});
  EXPECT_TRUE(logic::flee_to_exit(orders, *enemy, 0, 0, *far_other));
  EXPECT_EQ(logic::get_ai(*enemy).goal_cell, Index({6, 2}));
}

TEST_F(Tactics, FleeStepsUseManhattanInAPassage) {
  // From a centre just west: Manhattan puts north-east and south-east (3) before east (2).
  for (std::uint64_t seed = 1; seed <= 8; ++seed) {
    auto enemy = EnemyAt({9, 2});
    logic::get_ai(*enemy).randoms[0] = tovrane::Xorshift::xorshift_t<64>(seed * 31337);
    EXPECT_TRUE(logic::flee_steps(orders, *enemy, 0, {{8.0f, 2.0f}}));
    EXPECT_TRUE(enemy->dir == 1 || enemy->dir == 3) << seed;
    EXPECT_EQ(logic::get_ai(*enemy).goal_cell, -1);
    system.units.clear();
  }
}

TEST_F(Tactics, FleeStepsUseChebyshevInARoom) {
  // The same flight in the room: east ties with them, and every one of the three comes up.
  std::set<std::int32_t> seen;
  for (std::uint64_t seed = 1; seed <= 24; ++seed) {
    auto enemy = EnemyAt({3, 2});
    logic::get_ai(*enemy).randoms[0] = tovrane::Xorshift::xorshift_t<64>(seed * 31337);
    EXPECT_TRUE(logic::flee_steps(orders, *enemy, 0, {{2.0f, 2.0f}}));
    seen.insert(enemy->dir);
    system.units.clear();
  }
  EXPECT_EQ(seen, (std::set<std::int32_t>{1, 2, 3}));
}

TEST_F(Tactics, FleeFromUnitAddsTheWatchedUnits) {
  // A step scores its largest distance to any centre. The other unit east alone sends the unit
  // west; a watched unit far west makes the eastern steps score highest (east itself is taken).
  auto other = EnemyAt({4, 2});
  auto alone = EnemyAt({3, 2});
  EXPECT_TRUE(logic::flee_from_unit(orders, *alone, 0, *other));
  EXPECT_TRUE(alone->dir == 5 || alone->dir == 6 || alone->dir == 7) << alone->dir;
  system.units.erase(alone->id);
  auto watched = EnemyAt({1, 2});
  system.guarded_units.push_back(watched);
  auto watching = EnemyAt({3, 2});
  EXPECT_TRUE(logic::flee_from_unit(orders, *watching, 0, *other));
  EXPECT_TRUE(watching->dir == 1 || watching->dir == 3) << watching->dir;
  EXPECT_FALSE(logic::flee_steps(orders, *watching, 0, {}));
}

}  // namespace
}  // namespace tactics_test
