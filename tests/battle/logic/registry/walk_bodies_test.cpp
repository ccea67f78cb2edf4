// The walk bodies of the warp, the summons, the effect actions, the action choice, the step ends,
// the upkeep, the turn end and the act record.
#include "battle/logic/registry/walk_bodies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <limits>

#include "battle/logic/registry/registry_fixture.h"
#include "battle/logic/status_snapshot.h"
#include "battle/stratum/grid.h"

namespace registry_test {
namespace {

using WalkBodies = RegistryTest;

// One HP is the threshold on both ways in: `weak` with 0.5 is refused when added directly and
// again when the walk meets it.
TEST_F(WalkBodies, TheLivingSetTakesEachUnitWithOneHpOnce) {
  const auto weak = Registered(1, {3, 4}, 0.5);
  const auto whole = Registered(2, {3, 4}, 1.0);
  logic::living_unit_set living;
  logic::add_living_unit(living, whole);  // already a member when the walk meets it
  logic::add_living_unit(living, weak);
  logic::collect_living_units(system, living);
  EXPECT_EQ(living, (logic::living_unit_set{whole}));
}

// The counter is raised before it is used, so it holds the last number given, and starting from 0
// makes the first unit 1.
TEST_F(WalkBodies, NumbersCountEveryUnitAndKeepTheFirstEntered) {
  const auto a = Registered(1);
  const auto b = Registered(2);
  logic::unit_order_map order;
  std::int32_t counter = 0;  // no player: the first registry unit gets 1
  logic::number_units(system, order, counter);
  EXPECT_EQ(order.at(a.get()), 1);
  EXPECT_EQ(order.at(b.get()), 2);

  // The counter starts at 1 because that number is already taken. The walk gives `a` 2, then
  // raises the counter to 3 for `b`, whose entry stays as it was, so the numbers in the map can
  // have a gap.
  logic::unit_order_map with_player{{b.get(), 1}};
  counter = 1;
  logic::number_units(system, with_player, counter);
  EXPECT_EQ(with_player.at(a.get()), 2);
  EXPECT_EQ(with_player.at(b.get()), 1);  // counted (3) but not renumbered
  EXPECT_EQ(counter, 3);
}

TEST_F(WalkBodies, TargetsWithoutANumberGoLastInTheirOrder) {
  const auto numbered = Registered(1);
  const auto missing_a = Registered(2);
  const auto missing_b = Registered(3);
  std::vector<std::unique_ptr<logic::status_snapshot_t>> targets;
  for (const auto& u : {missing_a, numbered, missing_b}) targets.push_back(std::make_unique<logic::status_snapshot_t>(u));
  const logic::unit_order_map order{{numbered.get(), 5}};
  // Two units without a number must compare as equal, neither less than the other. Only a stable
  // sort then keeps `missing_a` before `missing_b`.
  std::stable_sort(targets.begin(), targets.end(), [&](const auto& x, const auto& y) {
    return logic::unit_order_less(*x, *y, order);
  });
  EXPECT_EQ(targets[0]->unit, numbered);
  EXPECT_EQ(targets[1]->unit, missing_a);
  EXPECT_EQ(targets[2]->unit, missing_b);
}

// The second argument is the answer when no unit matches, which is why the same registry gives
// false and then true. Once a unit has the condition, the result is true even with a false
// fallback.
TEST_F(WalkBodies, EitherWarpBlockingConditionAnswersTrueElseTheFallback) {
  const auto unit = Registered(1);
  EXPECT_FALSE(logic::any_unit_in_conditions(system, false));
  EXPECT_TRUE(logic::any_unit_in_conditions(system, true));
  Give(*unit, kWarpBlockB);
  EXPECT_TRUE(logic::any_unit_in_conditions(system, false));
}

// The units are registered as 2 and then 1 but expected as 1 and then 2, so the order of
// registration does not decide the order of the walk.
TEST_F(WalkBodies, EveryUnitIsHandedOnInRegistryOrder) {
  const auto b = Registered(2);
  const auto a = Registered(1);
  std::vector<std::shared_ptr<unit::unit_t>> lifted;
  logic::lift_units_off_grid(system, [&](const std::shared_ptr<unit::unit_t>& u) { lifted.push_back(u); });
  std::vector<std::shared_ptr<unit::unit_t>> refs;
  logic::collect_live_unit_refs(system, refs);
  const std::vector<std::shared_ptr<unit::unit_t>> expected{a, b};
  EXPECT_EQ(lifted, expected);
  EXPECT_EQ(refs, expected);
  std::vector<unit::unit_t*> raw;
  logic::collect_live_units(system, raw);
  EXPECT_EQ(raw, (std::vector<unit::unit_t*>{a.get(), b.get()}));
}

// A null answer means "go on". Unit 1 gives null, unit 2 gives itself and unit 3 is never asked.
// The walk depth must return to 0 even when the walk ends early.
TEST_F(WalkBodies, FindUnitByStopsAtTheFirstAnswer) {
  Registered(1);
  const auto second = Registered(2);
  Registered(3);
  std::vector<std::int32_t> asked;
  const auto found = logic::find_unit_by(system, [&](unit::unit_t& u) -> std::shared_ptr<unit::unit_t> {
    asked.push_back(u.id);
    return u.id == second->id ? second : nullptr;
  });
  EXPECT_EQ(found, second);
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(system.ally_walk_depth(), 0);
}

// The rectangle excludes its right and bottom edges: {3, 4, 5, 6} holds x 3 to 4 and y 4 to 5. So
// {4, 5} is inside, and {5, 5} is outside because x equals the right edge.
TEST_F(WalkBodies, AUnitOnACellCountsWhateverItsHp) {
  const auto fallen = Registered(1, {3, 4}, 0.0);
  Place(*fallen, {3, 4, 5, 6});
  EXPECT_TRUE(logic::any_unit_on_cell(system, {4, 5}));
  EXPECT_FALSE(logic::any_unit_on_cell(system, {5, 5}));
}

// Removing entries while an outer walk is still running could pull the registry from under it. The
// nested call therefore leaves both entries, and only the later call, made outside any walk, drops
// the gone one and brings the size to 1.
TEST_F(WalkBodies, CollectingInsideAnotherWalkLeavesGoneEntries) {
  const auto a = Registered(1);
  RegisterGone(2);
  std::vector<unit::unit_t*> inside;
  logic::any_registry_unit(system, [&](unit::unit_t&) {
    logic::collect_live_units(system, inside);
    return true;  // stops before the gone entry
  });
  EXPECT_EQ(inside, (std::vector<unit::unit_t*>{a.get()}));
  EXPECT_EQ(system.allies.size(), 2u);
  logic::collect_live_units(system, inside);
  EXPECT_EQ(system.allies.size(), 1u);
}

// The first unit has 0.5 HP, so its kind alone does not make it count. The gone entry is
// registered last as a probe: its survival shows that the walk ended at unit 2.
TEST_F(WalkBodies, AFlaggedLivingUnitStopsTheWalkAtTheFirstMatch) {
  const auto fallen = RegisteredAlly(1, 1, unit_test::kTempAlly);
  fallen->set_hp(0.5, false);
  EXPECT_FALSE(logic::any_flagged_living_unit(system));
  const auto holder = Registered(2);
  Give(*holder, kReady);
  RegisterGone(3);
  EXPECT_TRUE(logic::any_flagged_living_unit(system));
  EXPECT_EQ(system.allies.size(), 3u);  // the walk never reached the gone entry
}

TEST_F(WalkBodies, WithReachZeroOnlyOverlappingActiveUnitsAreNear) {
  // The acting unit is made without being registered, so the walk cannot meet it and report it as
  // near itself.
  auto acting = Make(unit_test::kAlly, 0, {5, 5});
  const auto touching = Registered(1, {6, 5});
  EXPECT_FALSE(logic::any_unit_near(system, *acting, 0));
  EXPECT_TRUE(logic::any_unit_near(system, *acting, 1));
  const auto overlapping = Registered(2, {5, 5});
  EXPECT_TRUE(logic::any_unit_near(system, *acting, 0));
  overlapping->second_form = true;  // the record flag: not active
  EXPECT_FALSE(logic::any_unit_near(system, *acting, 0));
  const auto sweets = std::make_shared<std::int32_t>(1);
  overlapping->counter = sweets;  // held by a sweets effect: active again
  EXPECT_TRUE(logic::any_unit_near(system, *acting, 0));
  // The reach widens the rectangle and the edge comparison is strict. With reach 1 the right edge
  // 6 becomes 7, so a left edge of 6 is within and one of 7 is not. With reach -1 it shrinks to 5,
  // and even an identical rectangle starting at 5 no longer overlaps.
  EXPECT_TRUE(logic::rect_within({5, 5, 6, 6}, {6, 5, 7, 6}, 1));
  EXPECT_FALSE(logic::rect_within({5, 5, 6, 6}, {7, 5, 8, 6}, 1));
  EXPECT_FALSE(logic::rect_within({5, 5, 6, 6}, {5, 5, 6, 6}, -1));
  // The gap 5 - (INT_MIN + 1) is 2147483652, which does not fit an int. Wrapped, it would be
  // negative and the rectangles would look near.
  EXPECT_FALSE(logic::rect_within({INT_MIN, INT_MIN, INT_MIN + 1, INT_MIN + 1}, {5, 5, 6, 6}, INT_MAX / 2));
}

TEST_F(WalkBodies, CentresVisitsAndCellsFollowTheRegistry) {
  const auto a = Registered(1, {2, 3});
  const auto b = Registered(2, {7, 1});
  std::vector<tovrane::stratum::grid_fpoint> centres;
  logic::collect_unit_centres(system, centres);
  ASSERT_EQ(centres.size(), 2u);
  EXPECT_EQ(centres[1].x, tovrane::stratum::grid_rect_center(b->area()).x);
  EXPECT_EQ(centres[1].y, tovrane::stratum::grid_rect_center(b->area()).y);
  std::vector<std::int32_t> visited;
  logic::visit_registry_units(system, [&](unit::unit_t& u) { visited.push_back(u.id); });
  // Both walks append to the same vector, so the ids must appear twice in the same order.
  logic::for_each_listed_unit(system, [&](unit::unit_t& u) { visited.push_back(u.id); });
  EXPECT_EQ(visited, (std::vector<std::int32_t>{a->id, b->id, a->id, b->id}));
  std::deque<std::int32_t> cells;
  logic::collect_unit_cells(system, [](unit::unit_t& u, std::deque<std::int32_t>& out) {
    // Each cell is packed as left * 10 + top, so {2, 3} gives 23 and {7, 1} gives 71.
    out.push_back(u.area().left * 10 + u.area().top);
  }, cells);
  EXPECT_EQ(cells, (std::deque<std::int32_t>{23, 71}));
}

// The unit at {1, 1} is the nearest to both: 1 + 1 = 2 from `a`, and 13 from `b`, where `a` itself
// would be 25 away. The unit with the unset rectangle must be skipped.
TEST_F(WalkBodies, TheNearestOtherUnitLowersEachMinimum) {
  const auto a = Registered(1, {0, 0});
  const auto b = Registered(2, {3, 4});
  Registered(3, {1, 1});
  const auto off_floor = Registered(4, {0, 0});
  Place(*off_floor, tovrane::stratum::unset_rect);
  // The minima are only ever lowered, so they have to start at the largest value.
  std::int64_t a_min = std::numeric_limits<std::int64_t>::max();
  std::int64_t b_min = std::numeric_limits<std::int64_t>::max();
  logic::min_distance_to_others(system, *a, a_min, *b, b_min);
  EXPECT_EQ(a_min, 2);
  EXPECT_EQ(b_min, 13);  // (3-1)^2 + (4-1)^2

  // The earlier units have to go, or their shorter distances would lower the minima.
  system.allies.clear();
  const auto far_left = Registered(1, {0, 0});
  // The left edges lie 4294967293 apart. The square is about 1.8e19, beyond the 64-bit maximum of
  // about 9.2e18.
  Place(*far_left, {INT_MIN + 1, 0, INT_MIN + 2, 1});
  const auto far_right = Registered(2, {0, 0});
  Place(*far_right, {INT_MAX - 1, 0, INT_MAX, 1});
  a_min = b_min = std::numeric_limits<std::int64_t>::max();
  logic::min_distance_to_others(system, *far_left, a_min, *far_right, b_min);
  EXPECT_EQ(a_min, std::numeric_limits<std::int64_t>::max());  // saturated, not wrapped
  EXPECT_EQ(b_min, std::numeric_limits<std::int64_t>::max());
}

// Exactly 1.0 HP is enough and 0.5 is not, so the ids are 2 and 3.
TEST_F(WalkBodies, AliveUnitsAreThoseWithOneHpInRegistryOrder) {
  const auto exact = Registered(2, {3, 4}, 1.0);
  Registered(1, {3, 4}, 0.5);
  const auto full = Registered(3);
  std::vector<std::int32_t> ids;
  logic::collect_alive_units(system, ids);
  EXPECT_EQ(ids, (std::vector<std::int32_t>{exact->id, full->id}));
}

}  // namespace
}  // namespace registry_test
