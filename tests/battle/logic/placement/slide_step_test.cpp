// Where a blocked step of the player's unit slides: the wanted angle's side, a foe in the way,
// one open side of a diagonal, and the room state when both sides are open.
#include <gtest/gtest.h>

#include <limits>

#include "battle/logic/placement/cell_placement.h"
#include "battle/logic/placement/placement_fixture.h"

namespace slide_step_test {
namespace {

using placement_test::PlacementTest;
namespace logic = tovrane::battle::logic;

constexpr float kNoAngle = std::numeric_limits<float>::quiet_NaN();
constexpr float kEighth = 0.78539819f;

using SlideStep = PlacementTest;

TEST_F(SlideStep, AFreeStepIsTakenAsAsked) {
  Floor({"#####", "#...#", "#...#", "#####"});
  const auto player = MakePlayer({1, 1});
  EXPECT_EQ(logic::slide_step(*player, 2, kNoAngle), 2);
  EXPECT_EQ(logic::slide_step(*player, 3, 0.0f), 3);
  EXPECT_EQ(logic::slide_step(*player, 8, kNoAngle), -1);
  EXPECT_EQ(logic::slide_step(*player, -1, kNoAngle), -1);
}

TEST_F(SlideStep, AnOrthogonalStepSlidesToTheWantedAnglesSide) {
  Floor({"#####", "##..#", "#...#", "#####"});
  const auto player = MakePlayer({1, 2});  // the wall (1, 1) above
  EXPECT_EQ(logic::slide_step(*player, 0, 0.3f), 1);
  EXPECT_EQ(logic::slide_step(*player, 0, -0.3f), -1);  // (0, 1) is a wall
  EXPECT_EQ(logic::slide_step(*player, 0, 0.017f), -1);  // within a degree
  EXPECT_EQ(logic::slide_step(*player, 0, kNoAngle), -1);
  EXPECT_EQ(logic::slide_step(*player, 0, 6.2831855f + 0.3f), 1);  // a whole turn further
  EXPECT_EQ(logic::slide_step(*player, 0, std::numeric_limits<float>::infinity()), -1);
}

TEST_F(SlideStep, AFoeInTheWayStopsTheSlideAndAValetIsSteppedOnto) {
  Floor({"#####", "#...#", "#...#", "#####"});
  const auto player = MakePlayer({1, 2});
  const auto enemy = EnemyAt({2, 2});
  EXPECT_EQ(logic::slide_step(*player, 2, -0.6f + 2 * kEighth), -1);
  enemy->has_area_t::area = {5, 5, 6, 6};
  const auto ally = MakeAlly(1, unit_test::kAlly, {2, 2});
  EXPECT_EQ(logic::slide_step(*player, 2, kNoAngle), 2);
}

TEST_F(SlideStep, ADiagonalWithOneOpenSideTakesIt) {
  Floor({"#####", "#.. #", "#####"});
  const auto left = MakePlayer({1, 1});
  EXPECT_EQ(logic::slide_step(*left, 3, kNoAngle), 2);  // only (2, 1) takes the unit
  const auto right = MakePlayer({2, 1});
  EXPECT_EQ(logic::slide_step(*right, 5, kNoAngle), 6);  // only (1, 1)
  EXPECT_EQ(logic::slide_step(*right, 3, kNoAngle), -1);  // neither side
}

TEST_F(SlideStep, ADiagonalWithBothSidesOpenFollowsTheRoomState) {
  Floor({"######", "#.. ##", "# 11##", "######"});
  const auto in_passage = MakePlayer({2, 1});
  EXPECT_EQ(logic::slide_step(*in_passage, 5, kNoAngle), 6);  // the passage side
  const auto in_room = MakePlayer({2, 2});
  EXPECT_EQ(logic::slide_step(*in_room, 1, kNoAngle), 2);  // the room side
  EXPECT_FALSE(helpers.room_questions.empty());
  // The wanted angle decides first.
  EXPECT_EQ(logic::slide_step(*in_room, 1, 0.0f), 0);
}

TEST_F(SlideStep, ALargerUnitSlidesByTheAngleOnly) {
  Floor({"######", "#....#", "#....#", "#.. .#", "######"});
  const auto big = Enter<tovrane::battle::unit::player_unit_t>(
      Record(placement_test::kBig, tovrane::battle::unit::type_bits::player, {1, 1}));
  ASSERT_EQ(big->area(), (placement_test::Rect{1, 1, 3, 3}));
  EXPECT_EQ(logic::slide_step(*big, 3, kNoAngle), -1);
  EXPECT_EQ(logic::slide_step(*big, 3, 2 * kEighth), 2);
  EXPECT_EQ(logic::slide_step(*big, 3, 4 * kEighth), 4);
}

}  // namespace
}  // namespace slide_step_test
