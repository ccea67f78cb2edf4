// The route step on the text floor: the four straight steps of a passage, the stay that wins
// beside the target, the avoided floor objects ranked last, the parts of `route_search` with
// local, strict and room routes, the trail retreat, and ties that replay from generator 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "battle/logic/movement/floor_marks.h"
#include "battle/logic/movement/movement_fixture.h"
#include "battle/logic/movement/route_step.h"
#include "battle/stratum/grid.h"
#include "battle/stratum/route_query.h"

namespace route_step_test {
namespace {

using movement_test::Cell;
using movement_test::Rect;
namespace logic = movement_test::logic;

class RouteStep : public movement_test::MovementTest {
 protected:
  static Rect CellRect(Cell c) { return {c.x, c.y, c.x + 1, c.y + 1}; }
  static void Seed(movement_test::unit::npc_unit_t& unit, std::uint64_t state) {
    logic::get_ai(unit).randoms[0] = tovrane::Xorshift::xorshift_t<64>(state);
  }
};

TEST_F(RouteStep, APassageOffersOnlyTheFourStraightSteps) {
  // The passage area is open all round; the target lies diagonally, yet the step is straight.
  for (std::uint64_t seed = 1; seed <= 10; ++seed) {
    auto enemy = EnemyAt({9, 2});
    Seed(*enemy, seed * 0x9E3779B97F4A7C15ull);
    EXPECT_EQ(logic::step_toward(orders, *enemy, 0, 1, 0, CellRect({11, 3})), 1);
    EXPECT_EQ(enemy->dir % 2, 0) << seed;
    system.units.clear();
  }
}

TEST_F(RouteStep, StandingStraightBesideTheTargetTheStayWins) {
  auto player = MakePlayer({3, 2});
  for (std::uint64_t seed = 1; seed <= 10; ++seed) {
    auto enemy = EnemyAt({2, 2});
    Seed(*enemy, seed * 7777);
    EXPECT_EQ(logic::step_toward(orders, *enemy, 0, 0, 0, player->area()), -1);
    EXPECT_EQ(At(*enemy), (Cell{2, 2}));
    system.units.erase(enemy->id);
  }
  EXPECT_TRUE(orders.entries.empty());
  EXPECT_EQ(logic::get_ai(*EnemyAt({2, 3})).goal_cell, -1);
}

TEST_F(RouteStep, AvoidRanksStepsOntoAvoidedObjectsLast) {
  ObjectAt({3, 2}, movement_test::kAvoidedA);
  for (std::uint64_t seed = 1; seed <= 8; ++seed) {
    auto avoiding = EnemyAt({2, 2});
    Seed(*avoiding, seed);
    logic::step_toward(orders, *avoiding, 0, 1, 1, CellRect({5, 2}));
    EXPECT_NE(At(*avoiding), (Cell{3, 2})) << seed;
    EXPECT_EQ(At(*avoiding).x, 3) << seed;
    system.units.clear();
  }
  auto plain = EnemyAt({2, 2});
  logic::step_toward(orders, *plain, 0, 1, 0, CellRect({5, 2}));
  EXPECT_EQ(At(*plain), (Cell{3, 2}));
  EXPECT_TRUE(logic::covers_listed(system, {3, 2, 4, 3}));
  EXPECT_EQ(logic::trap_cells(system).size(), 1u);
}

TEST_F(RouteStep, RouteSearchWithoutTheLocalStepIsStrictOrDirect) {
  // Same room, not local: no room route, no passage holds the unit; strict gives up.
  auto enemy = EnemyAt({1, 1});
  logic::route_request_t request;
  request.local = false;
  request.strict = true;
  request.start_room = 0;
  EXPECT_EQ(logic::route_search(orders, *enemy, request, CellRect({4, 4})), 0);
  EXPECT_TRUE(orders.entries.empty());
  request.strict = false;
  EXPECT_EQ(logic::route_search(orders, *enemy, request, CellRect({4, 4})), 1);
  EXPECT_EQ(At(*enemy), (Cell{2, 2}));
}

TEST_F(RouteStep, RouteSearchLocalStepClosesIn) {
  auto enemy = EnemyAt({1, 2});
  logic::route_request_t request;
  request.start_room = 0;
  request.no_stay = 1;
  EXPECT_EQ(logic::route_search(orders, *enemy, request, CellRect({4, 2})), 1);
  EXPECT_EQ(At(*enemy), (Cell{2, 2}));
}

// Two rooms joined by one corridor (4,2)-(6,2).
class CorridorRoute : public RouteStep {
 protected:
  void SetUp() override {
    RouteStep::SetUp();
    ASSERT_TRUE(test_support::BuildAsciiFloor(system.floor, {
        "###########",
        "#111###222#",
        "#111...222#",
        "#111###222#",
        "###########",
    }));
  }
  static std::int32_t Index(Cell c) { return tovrane::stratum::grid_index(c); }
  static logic::route_request_t Strict(std::int32_t start_room) {
    logic::route_request_t request;
    request.local = false;
    request.strict = true;
    request.no_stay = 1;
    request.start_room = start_room;
    return request;
  }
};

TEST_F(CorridorRoute, TheRoomRouteHeadsForTheCorridor) {
  auto enemy = EnemyAt({2, 2});
  EXPECT_EQ(logic::route_search(orders, *enemy, Strict(0), CellRect({8, 2})), 1);
  EXPECT_EQ(At(*enemy), (Cell{3, 2}));
}

TEST_F(CorridorRoute, ThePassageRouteFollowsTheCorridorBothWays) {
  auto enemy = EnemyAt({4, 2});
  EXPECT_EQ(logic::route_search(orders, *enemy, Strict(-1), CellRect({8, 2})), 1);
  EXPECT_EQ(At(*enemy), (Cell{5, 2}));
  const auto back = tovrane::stratum::corridor_route(system.floor, Index({6, 2}), Index({2, 2}), {});
  ASSERT_TRUE(back.valid);
  EXPECT_TRUE(back.reversed);
  EXPECT_EQ(back.cells[back.last], Index({5, 2}));
  // A neutral unit in the corridor closes it to the query.
  EXPECT_FALSE(tovrane::stratum::corridor_route(system.floor, Index({4, 2}), Index({8, 2}), {Index({5, 2})}).valid);
  // One cell from the far end the stretch holds no second cell: a strict search gives up.
  enemy->has_area_t::area = {6, 2, 7, 3};
  EXPECT_EQ(logic::route_search(orders, *enemy, Strict(-1), CellRect({9, 1})), 0);
}

// The plain attack reaches the eight cells around a unit.
class PassageReachRule : public RouteStep {
 protected:
  void SetUp() override {
    RouteStep::SetUp();
    UsePlainAttackRange();
    player_ = MakePlayer({10, 2});
  }
  // A strict search from the passage at (9,2) toward the player east of it, who blocks the step.
  std::int32_t Search(movement_test::unit::npc_unit_t& enemy, bool& special) {
    logic::route_request_t request;
    request.no_stay = 1;
    request.strict = true;
    request.start_room = -1;
    request.special = &special;
    return logic::route_search(orders, enemy, request, player_->area());
  }
  std::shared_ptr<movement_test::unit::player_unit_t> player_;
};

TEST_F(PassageReachRule, ABlockerInReachLeavesOnlyStepsThatCloseIn) {
  auto enemy = EnemyAt({9, 2});
  Grant(*enemy, movement_test::kReachGrant);
  ASSERT_NE(logic::reach_skill_of(*enemy), nullptr);
  ASSERT_EQ(logic::reach_skill_of(*player_), nullptr);
  bool special = false;
  // Every open step (north, south, west) leads farther from the player: none is left.
  EXPECT_EQ(Search(*enemy, special), 0);
  EXPECT_TRUE(special);
  EXPECT_TRUE(orders.entries.empty());
  EXPECT_EQ(At(*enemy), (Cell{9, 2}));
}

TEST_F(PassageReachRule, WithoutAReachSkillTheOrdinaryPassageStepIsMade) {
  auto enemy = EnemyAt({9, 2});
  bool special = false;
  EXPECT_EQ(Search(*enemy, special), 1);
  EXPECT_FALSE(special);
  EXPECT_EQ(enemy->dir % 2, 0);
}

TEST_F(RouteStep, HiddenBlockersAreNotedByDirection) {
  auto enemy = EnemyAt({2, 2});
  auto hidden = EnemyAt({3, 2});
  hidden->ai = std::make_shared<logic::ai_t>();
  hidden->ai->hidden = true;
  logic::blockers_t blockers;
  logic::route_request_t request;
  request.start_room = 0;
  request.no_stay = 1;
  request.blockers = &blockers;
  logic::route_search(orders, *enemy, request, CellRect({4, 2}));
  ASSERT_TRUE(blockers.units);
  ASSERT_EQ(blockers.units->count(2), 1u);
  EXPECT_EQ(blockers.units->at(2), hidden);
}

TEST_F(RouteStep, EqualKeysReplayFromTheSameGeneratorState) {
  // The eight steps of `random_steps` come in an order that only generator 0 decides.
  std::set<std::int32_t> firsts;
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    auto a = EnemyAt({3, 2});
    Seed(*a, seed * 1000003);
    const logic::step_cell_list first = logic::random_steps(*a);
    Seed(*a, seed * 1000003);
    const logic::step_cell_list second = logic::random_steps(*a);
    ASSERT_EQ(first.size(), 8u);
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].dir, second[i].dir);
    firsts.insert(first.front().dir);
    system.units.clear();
  }
  EXPECT_GT(firsts.size(), 1u);
}

TEST_F(RouteStep, TiedStepsTowardATargetReplayIdentically) {
  // A wide target row below: south-west, south and south-east tie on every integer key; the
  // centre distance then decides only when it differs, so equal copies choose alike.
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    auto a = EnemyAt({3, 1});
    Seed(*a, seed);
    logic::step_toward(orders, *a, 0, 1, 0, {1, 4, 6, 5});
    const Cell first = At(*a);
    system.units.clear();
    auto b = EnemyAt({3, 1});
    Seed(*b, seed);
    logic::step_toward(orders, *b, 0, 1, 0, {1, 4, 6, 5});
    EXPECT_EQ(At(*b), first) << seed;
    system.units.clear();
  }
}

TEST_F(RouteStep, TrailRetreatPrefersCellsOffTheTrailThenTheOldest) {
  auto enemy = EnemyAt({3, 2});
  EXPECT_EQ(logic::retreat_along_trail(orders, *enemy, 0), 0);  // no trail
  logic::ai_t& ai = logic::get_ai(*enemy);
  // Every neighbour on the trail; (4,2) stood on longest ago.
  const auto index = [](Cell c) { return tovrane::stratum::grid_index(c); };
  ai.trail = {index({2, 1}), index({3, 1}), index({4, 1}), index({2, 2}), index({2, 3}), index({3, 3}),
              index({4, 3}), index({4, 2})};
  EXPECT_EQ(logic::retreat_along_trail(orders, *enemy, 0), 1);
  EXPECT_EQ(At(*enemy), (Cell{4, 2}));
  EXPECT_EQ(ai.goal_cell, -1);
}

TEST_F(RouteStep, TryStepsStopsAtTheStayEntry) {
  auto enemy = EnemyAt({3, 2});
  const logic::step_cell_list steps = {logic::make_step_cell({3, 2}, -1), logic::make_step_cell({3, 2}, 2)};
  EXPECT_EQ(logic::try_steps(orders, *enemy, 0, 0, steps, 0), -1);
  EXPECT_EQ(logic::make_step_cell({3, 2}, 5).x, 2);
  EXPECT_EQ(logic::make_step_cell({3, 2}, 5).y, 3);
  EXPECT_EQ(logic::make_step_cell({3, 2}, 5).cell, tovrane::stratum::grid_index({2, 3}));
  EXPECT_TRUE(logic::try_steps_any(orders, *enemy, 0, 0, {steps[1]}));
}

}  // namespace
}  // namespace route_step_test
