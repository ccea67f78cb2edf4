// The movement orders: the step time by the move pace, a step on the rig with the battle held
// and the camera taken, the run on the spot and its busy chain, and a figure put down at once.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>

#include "battle/act/batch.h"
#include "battle/act/orders/orders_fixture.h"
#include "battle/presentation/actor/actor.h"
#include "core/services/general_holders.h"

namespace move_orders_test {

using orders_fixture::kFrame;
using orders_fixture::OrdersTest;
using orders_fixture::UNIT_ID;
namespace act = tovrane::battle::act;

// No step time given: the pace rule decides.
constexpr double kPaceRule = std::numeric_limits<double>::quiet_NaN();

// One step: the pace before it, the order's settings, then the seconds and the pace it must give.
// Odd directions are diagonal and even ones straight. The pace is 1 after a diagonal setter, -1
// after a straight one and 0 when none is set.
struct pace_case_t {
  const char* name;
  std::int32_t pace_before;
  bool setter;
  std::int32_t direction;
  double step_time;
  std::int32_t speed;
  double seconds;
  std::int32_t pace_after;
};

class MovePace : public ::testing::TestWithParam<pace_case_t> {
 protected:
  // The pace is shared by the moves of the whole program, so a case that left it set would change
  // the step times of later tests.
  void TearDown() override { act::move_pace() = 0; }
};

TEST_P(MovePace, TheStepTimeFollowsThePaceSetter) {
  const pace_case_t& c = GetParam();
  act::move_pace() = c.pace_before;
  act::move_t move;
  move.pace_setter = c.setter;
  move.direction = c.direction;
  move.step_time = c.step_time;
  move.speed = c.speed;
  // take_step_time both answers the time and updates the pace, so it is called once and the pace
  // is read afterwards.
  EXPECT_NEAR(move.take_step_time(), c.seconds, 1e-12);
  EXPECT_EQ(act::move_pace(), c.pace_after);
}

constexpr double kRoot2 = std::numbers::sqrt2;
// A step that does not set the pace comes out shorter by this factor.
constexpr double kFollow = 0.9999;

// The base is 0.25 s. A straight follower on a diagonal pace takes 0.25 * 1.4142 * 0.9999, about
// 0.3535 s; a diagonal one on a straight pace takes 0.25 / 1.4142 * 0.9999, about 0.1768 s. A
// follower's given time is also divided by the root on a diagonal: 0.3 becomes about 0.2121. A
// setter keeps its given 0.3 even at speed 1, so the speed does not touch a given time.
INSTANTIATE_TEST_SUITE_P(
    Steps, MovePace,
    ::testing::Values(
        pace_case_t{"SetterDiagonalSetsThePaceUp", 0, true, 1, kPaceRule, 0, 0.25, 1},
        pace_case_t{"SetterStraightSetsThePaceDown", 1, true, 2, kPaceRule, 0, 0.25, -1},
        pace_case_t{"FollowerStraightAfterADiagonalPace", 1, false, 2, kPaceRule, 0, 0.25 * kRoot2 * kFollow, 1},
        pace_case_t{"FollowerDiagonalAfterADiagonalPace", 1, false, 3, kPaceRule, 0, 0.25 * kFollow, 1},
        pace_case_t{"FollowerDiagonalAfterAStraightPace", -1, false, 7, kPaceRule, 0, 0.25 / kRoot2 * kFollow, -1},
        pace_case_t{"FollowerDiagonalWithoutPace", 0, false, 1, kPaceRule, 0, 0.25 * kFollow, 0},
        pace_case_t{"FollowerStraightWithoutPace", 0, false, 4, kPaceRule, 0, 0.25 * kFollow, 0},
        pace_case_t{"GivenTimeOnADiagonal", 0, false, 5, 0.3, 0, 0.3 / kRoot2 * kFollow, 0},
        pace_case_t{"GivenTimeOfASetter", 1, true, 6, 0.3, 1, 0.3, -1},
        pace_case_t{"Speed1Setter", 0, true, 0, kPaceRule, 1, 0.1225, -1},
        pace_case_t{"Speed2Follower", 0, false, 0, kPaceRule, 2, 0.25 * 0.3233333333333333 * kFollow, 0},
        pace_case_t{"OtherSpeedsChangeNothing", 0, true, 0, kPaceRule, 3, 0.25, -1}),
    [](const ::testing::TestParamInfo<pace_case_t>& info) { return std::string(info.param.name); });

// No fixture clears the pace here; the reset at the turn end also leaves it at 0 for later tests.
TEST(MovePaceReset, ATurnEndWithResetStartsThePaceAgain) {
  act::move_t setter;
  setter.pace_setter = true;
  setter.direction = 1;
  setter.take_step_time();
  ASSERT_EQ(act::move_pace(), 1);
  tovrane::Interface::interface_t no_presentation;
  act::act_batch_t batch(no_presentation);
  act::turnend_t keep;
  keep.run(batch);
  EXPECT_EQ(act::move_pace(), 1);
  act::turnend_t reset;
  reset.reset_move_pace = true;
  reset.run(batch);
  EXPECT_EQ(act::move_pace(), 0);
  act::move_t follower;
  follower.direction = 2;
  // With the pace still at 1 this straight step would take 0.25 * 1.4142 * 0.9999; the plain time
  // shows that the reset reached the pace rule.
  EXPECT_NEAR(follower.take_step_time(), 0.25 * kFollow, 1e-12);
}

class MoveOrders : public OrdersTest {
 protected:
  // Counts the watchers in the core's holder list by their type at run time. The tests on the spot
  // take one watcher to mean that the run animation is going.
  int Watchers() const {
    int count = 0;
    for (const auto& node : rig_->core().holder_list())
      count += dynamic_cast<tovrane::general::watcher_1_t*>(node.get()) != nullptr ? 1 : 0;
    return count;
  }
  std::shared_ptr<act::still_t> Still(std::int32_t unit, bool animated) {
    auto still = std::make_shared<act::still_t>();
    still->figure = UNIT_ID{unit};
    still->animated = animated;
    return still;
  }
};

TEST_F(MoveOrders, AStepRunsToItsCellHoldingTheBattleAndTakingTheCamera) {
  const auto walker = Walker(2);
  Walker(5, 7, 7);
  auto move = std::make_shared<act::move_t>();
  move->figure = UNIT_ID{2};
  move->target = {4, 3};
  move->direction = 2;
  move->pace_setter = true;
  move->hold_battle = true;
  move->regard_unit = UNIT_ID{5};
  Play({move, AfterUnitMark(2, "arrived")});
  // Anywhere from 0 to two frames passes. A wait that never begins gives -1, which lies outside
  // and fails.
  EXPECT_NEAR(When([&] { return rig_->core().is_waiting(); }), kFrame, kFrame);
  EXPECT_EQ(Impl().regard.lock(), Impl().find_actor(UNIT_ID{5}));
  const double arrived = When([&] { return MarkTime("arrived") >= 0.0; });
  // A straight pace setter takes the base 0.25 s, with a frame on top for the start.
  EXPECT_NEAR(arrived, 0.25 + kFrame, 2 * kFrame);
  EXPECT_EQ(walker->marker_state.cell_x, 4);
  // The hold is checked one frame after the arrival, not in the same one.
  Step();
  EXPECT_FALSE(rig_->core().is_waiting()) << "the battle takes input again after the step";
}

TEST_F(MoveOrders, TheSecondStepOfAUnitFollowsItsFirst) {
  const auto walker = Walker(2);
  const auto step_to = [](std::int32_t x) {
    auto move = std::make_shared<act::move_t>();
    move->figure = UNIT_ID{2};
    move->target = {x, 3};
    move->direction = 2;
    move->pace_setter = true;
    return move;
  };
  auto first = step_to(4);
  auto second = step_to(5);
  // Neither move is made serial, yet they must run one after the other: two steps of 0.25 s end at
  // about 0.5 s, and moves run side by side would arrive at half that time.
  Play({first, second, AfterUnitMark(2, "arrived")});
  EXPECT_NEAR(When([&] { return MarkTime("arrived") >= 0.0; }), 0.5 + kFrame, 2 * kFrame);
  EXPECT_EQ(walker->marker_state.cell_x, 5);
}

// run2 is the length of the run motion written for the walker, and seconds is how long the run on
// the spot must last.
struct still_case_t {
  const char* name;
  double run2;
  double seconds;
};

class StillRun : public MoveOrders, public ::testing::WithParamInterface<still_case_t> {};

TEST_P(StillRun, RunsOnTheSpotForHalfItsRunLengthBetweenItselfAndThreeEighths) {
  WriteWalkerMotions(1.2, GetParam().run2);
  Walker(2);
  Play({Still(2, true)});
  const double started = When([&] { return Watchers() == 1; });
  // Without a start the clock reads -1 and the difference below would mean nothing.
  ASSERT_GE(started, 0.0);
  const double stopped = When([&] { return Watchers() == 0; });
  EXPECT_NEAR(stopped - started, GetParam().seconds, 2 * kFrame);
}

INSTANTIATE_TEST_SUITE_P(Lengths, StillRun,
                         ::testing::Values(still_case_t{"Long", 1.0, 0.5}, still_case_t{"Middle", 0.6, 0.375},
                                           still_case_t{"Short", 0.3, 0.3}),
                         [](const ::testing::TestParamInfo<still_case_t>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(MoveOrders, ARunOnTheSpotKeepsTheChainBusyAtLeastItsLeastTime) {
  WriteWalkerMotions(1.2, 0.3);
  Walker(2);
  Play({Still(2, true)});
  // Pushed behind the joined tails, so the mark runs when the chains begun by Play have ended.
  Iface().pre_root()->join_tails()->push(Mark("idle"));
  // The chain is expected free after 0.275 s, although a run motion of 0.3 s keeps the animation
  // going for 0.3 s.
  EXPECT_NEAR(When([&] { return MarkTime("idle") >= 0.0; }), 0.275 + kFrame, 2 * kFrame);
}

TEST_F(MoveOrders, AStillWithoutItsAnimationWaitsForTheRunTimeAndKeepsTheFacingWithMinusOne) {
  WriteWalkerMotions(1.2, 1.0);
  const auto walker = Walker(2, 3, 3);
  // The puppet may have no holder. The facing is then not compared, and the value 0 stays unused.
  const float facing = walker->puppet->get()->holder() ? walker->puppet->get()->holder()->facing : 0.0f;
  Play({Still(2, false)});
  Iface().pre_root()->join_tails()->push(Mark("idle"));
  // Half of the 1.0 s run length, the same time as with the animation.
  EXPECT_NEAR(When([&] { return MarkTime("idle") >= 0.0; }), 0.5 + kFrame, 2 * kFrame);
  EXPECT_EQ(Watchers(), 0) << "no run animation";
  if (walker->puppet->get()->holder()) {
    EXPECT_EQ(walker->puppet->get()->holder()->facing, facing);
  }
}

TEST_F(MoveOrders, AnImmediateMovePutsTheFigureDownAndLeavesItsNodeAsItsEnd) {
  const auto walker = Walker(2);
  // Lifted by 5 first, so that the height of 0 at the end shows the move resetting it and not only
  // the cell.
  walker->set_base_position(walker->base_position + D3DXVECTOR3(0.0f, 5.0f, 0.0f));
  act::imm_move_t move(0);
  move.figure = UNIT_ID{2};
  move.position = {6, 5};
  move.direction = 3;
  act::push_handle_t last;
  const act::push_handle_t after = Iface().root();
  move.work(last, Iface(), after);
  EXPECT_EQ(last, after);
  Step();
  EXPECT_EQ(walker->marker_state.cell_x, 6);
  EXPECT_EQ(walker->marker_state.cell_y, 5);
  EXPECT_FLOAT_EQ(walker->base_position.y, 0.0f);
}

}  // namespace move_orders_test
