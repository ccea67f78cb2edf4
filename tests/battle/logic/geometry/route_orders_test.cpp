// The route step's record orders (keys in turn, ties kept in their incoming order, NaN last),
// the sorted-id test and the position guard, which puts its unit back however its scope ends.
#include "battle/logic/geometry/route_orders.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <vector>

#include "battle/logic/placement/placement_fixture.h"

namespace route_orders_test {
namespace {

namespace logic = tovrane::battle::logic;

// Each record in these tests carries its own direction, so the list of directions shows where
// every record went, including those whose keys are equal.
std::vector<std::int32_t> Directions(const std::vector<logic::step_candidate_t>& candidates) {
  std::vector<std::int32_t> directions;
  for (const auto& candidate : candidates) directions.push_back(candidate.direction);
  return directions;
}

TEST(RouteOrders, EqualSecondDistancesAreSettledByTheSidesOrder) {
  // {exposure, first distance, second distance, x, y, direction}
  const std::vector<logic::step_candidate_t> incoming = {
      {0, 4, 3, 0, 0, 0}, {5, 2, 3, 0, 0, 1}, {1, 1, 2, 0, 0, 2}, {0, 4, 3, 0, 0, 3}, {2, 2, 3, 0, 0, 4}};
  // The orders work in place, so each one sorts its own copy of the same incoming list.
  auto near_first = incoming;
  logic::order_step_candidates_near_first(near_first);
  // Direction 2 leads with second distance 2. The others tie at 3 and go by first distance, then
  // exposure: 4 before 1 (first distance 2, exposure 2 against 5), then 0 and 3, equal in every
  // key and kept as they came.
  EXPECT_EQ(Directions(near_first), (std::vector<std::int32_t>{2, 4, 1, 0, 3}));
  auto safe_first = incoming;
  logic::order_step_candidates_safe_first(safe_first);
  // After the second distance this order asks for exposure before the first distance, so 0 and 3
  // (exposure 0) now pass 4 (2) and 1 (5) although they are farther by first distance.
  EXPECT_EQ(Directions(safe_first), (std::vector<std::int32_t>{2, 0, 3, 4, 1}));
}

TEST(RouteOrders, RouteOptionsGoByFlagThenChebyshevThenManhattanThenStraightDistance) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // {straight, Manhattan, Chebyshev, flag, direction}
  std::vector<logic::route_option_t> options = {
      {0.5f, 1, 1, 1, 0}, {9.0f, 9, 4, 0, 1}, {nan, 3, 2, 0, 2}, {2.0f, 3, 2, 0, 3},
      {1.0f, 4, 2, 0, 4}, {2.0f, 3, 2, 0, 5}, {1.0f, 2, 2, 0, -1}};
  logic::order_route_options(options);
  std::vector<std::int32_t> directions;
  for (const auto& option : options) directions.push_back(option.direction);
  // Flag 1 puts 0 last despite its small distances, and Chebyshev 4 puts 1 before it. Among the
  // Chebyshev 2 options Manhattan gives -1 (2), then 3, 5 and 2 (3), then 4 (4). The NaN of 2
  // loses only inside its Manhattan group, so 2 still precedes 4.
  EXPECT_EQ(directions, (std::vector<std::int32_t>{-1, 3, 5, 2, 4, 1, 0}));
}

TEST(RouteOrders, ScanRecordsGoHighestScoreFirstKeepingTies) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A bare greater-than comparison is no valid sort order once a NaN is among the scores, so
  // record 2 needs a fixed place at the end; records 1 and 4 tie at 0.5.
  std::vector<logic::scan_record_t> records = {{1, 0.5f}, {2, nan}, {3, 0.9f}, {4, 0.5f}};
  logic::order_scan_records(records);
  std::vector<std::int32_t> ids;
  for (const auto& record : records) ids.push_back(record.id);
  EXPECT_EQ(ids, (std::vector<std::int32_t>{3, 1, 4, 2}));
  std::vector<logic::scan_record_t> none;
  logic::order_scan_records(none);
  EXPECT_TRUE(none.empty());
}

TEST(RouteOrders, SortedContainsFindsOnlyHeldValues) {
  const std::vector<std::uint32_t> ids = {1, 4, 9, 0x80000000u};
  EXPECT_TRUE(logic::sorted_contains(ids, 4));
  EXPECT_FALSE(logic::sorted_contains(ids, 5));
  // 10 lies between 9 and the last id, and 0 lies below the first, so the search must check the
  // value it lands on and not just its position.
  EXPECT_FALSE(logic::sorted_contains(ids, 10));
  EXPECT_FALSE(logic::sorted_contains(ids, 0));
  EXPECT_TRUE(logic::sorted_contains(ids, 0x80000000u));  // compared unsigned
  EXPECT_FALSE(logic::sorted_contains({}, 4));
}

using PositionGuard = placement_test::PlacementTest;

TEST_F(PositionGuard, TheGuardPutsItsUnitBackWithItsOwnSize) {
  const auto big = EnemyAt({7, 3}, placement_test::kBig);
  // The area expected below, {7, 3, 9, 5}, relies on this size: right is 7 + 2 and bottom is 3 +
  // 2.
  ASSERT_EQ(big->size, 2);
  {
    const logic::position_guard guard = logic::make_position_guard(big);
    // The qualified name reaches the stored rectangle directly, because the unit's own area()
    // hides the field.
    big->has_area_t::area = {1, 1, 3, 3};
  }
  EXPECT_EQ(big->area(), (placement_test::Rect{7, 3, 9, 5}));
  // Also when an exception leaves the guard's scope.
  const auto failing_trial = [&big] {
    // The throw below unwinds the stack, so the guard is destroyed and puts the unit back before
    // the caller sees the exception.
    const logic::position_guard guard = logic::make_position_guard(big);
    big->has_area_t::area = placement_test::Rect{2, 2, 4, 4};
    throw std::runtime_error("trial failed");
  };
  EXPECT_THROW(failing_trial(), std::runtime_error);
  EXPECT_EQ(big->area(), (placement_test::Rect{7, 3, 9, 5}));
}

TEST_F(PositionGuard, AGuardWhoseUnitIsGoneOnlyFreesItself) {
  auto enemy = EnemyAt({2, 2});
  logic::position_guard guard = logic::make_position_guard(enemy);
  // The system and the local pointer both own the unit, so both have to let go before it is gone.
  // The guard holds it weakly and does not keep it alive.
  system.units.clear();
  enemy.reset();
  EXPECT_TRUE(guard->unit.expired());
  guard.reset();  // nothing to put back
  // A null unit gives a null guard, and restoring through a null guard does nothing, so callers
  // need no check of their own.
  EXPECT_EQ(logic::make_position_guard(nullptr), nullptr);
  logic::restore_position(nullptr);
}

}  // namespace
}  // namespace route_orders_test
