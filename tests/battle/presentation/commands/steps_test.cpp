// Steps out and back, back-steps, two-stage moves with their glows, lunges and hops onto a
// moving point, followed through the positions they give the actor frame by frame.
#include "battle/presentation/commands/steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/presentation/actor/actor_fixture.h"
#include "battle/presentation/actor/geometry.h"
#include "battle/stratum/grid.h"
#include "core/scene3d/effect_runtime.h"
#include "effect/factory/effect_makers.h"
#include "support/spawn_recorder.h"

namespace {

using actor_fixture::ActorTest;
using tovrane::horizontal_t;
using tovrane::gameid::UNIT_ID;
namespace ui = tovrane::Interface;

// In the commands' arguments NaN means that a value was not given.
constexpr float kStepNanF = std::numeric_limits<float>::quiet_NaN();
constexpr double kStepNanD = std::numeric_limits<double>::quiet_NaN();
constexpr double kStepEighth = 0.125;
// The smallest normal positive double. As a duration it is over in the first frame but can still
// be divided by, which zero cannot.
constexpr double kStepLeastTime = 2.2250738585072014e-308;

using test_support::SpawnedEffects;
using test_support::spawned_effect_t;

void ExpectNearPoint(const D3DXVECTOR3& got, const D3DXVECTOR3& wanted, const float tolerance = 1e-4f) {
  EXPECT_NEAR(got.x, wanted.x, tolerance);
  EXPECT_NEAR(got.y, wanted.y, tolerance);
  EXPECT_NEAR(got.z, wanted.z, tolerance);
}

// A point of a figure that the test moves by hand.
class MovablePoint : public tovrane::puppet::locater_t {
 public:
  // The point is handed out by address, so a change to `at` is seen by whoever asks for the
  // position next.
  explicit MovablePoint(const D3DXVECTOR3& at) : at(at) {}
  const D3DXMATRIX* matrix() override { return nullptr; }
  const D3DXVECTOR3* position() override { return &at; }
  const D3DXVECTOR3* direction() override { return nullptr; }
  const D3DXVECTOR3* scale() override { return nullptr; }
  const D3DXQUATERNION* rotation() override { return nullptr; }
  const D3DXVECTOR3* translation() override { return &at; }
  bool decompose(D3DXVECTOR3*, D3DXQUATERNION*, D3DXVECTOR3*) override { return false; }
  // The copy has its own `at` and does not follow later moves of the original. A test that moves
  // the point has to pass the shared object itself.
  std::unique_ptr<locater_t> copy() const override { return std::make_unique<MovablePoint>(at); }

  D3DXVECTOR3 at;
};

// Puts unit 1 with look 2 on cell (4, 4), far enough from the edges for steps in the directions
// used here. Recorded effects and registered makers outlast a single test, so they are cleared
// around each one.
class StepsTest : public ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    SpawnedEffects().clear();
    tovrane::efEffect::test::ResetEffectMakers();
    // Look 4 keeps its figure's facing; the tables are written before any actor reads them.
    test_support::FldRecord fixed_facing = actor_fixture::LookRecord(4, 'S', 1);
    fixed_facing.Set(128, std::uint8_t{0x08});
    WriteLooks({fixed_facing});
    actor = Add(1, 2, 4, 4);
    ASSERT_TRUE(actor);
  }
  void TearDown() override {
    // A maker registered by one test would otherwise still record spawns in the next.
    tovrane::efEffect::test::ResetEffectMakers();
    ActorTest::TearDown();
  }
  // Returns the command under its own type, so that tests can read fields such as phase, out_point
  // or arc, which a plain node does not show.
  template <class Command>
  std::shared_ptr<Command> Push(std::shared_ptr<Command> command) {
    rig_->facade.root()->push(command);
    return command;
  }
  // Steps of `dt` until the command finishes; the number of steps taken (at most 200).
  int RunToEnd(const tovrane::driver::node_t& command, double dt) {
    int steps = 0;
    // The limit keeps a command that does not end from hanging the test; the checks after the call
    // then find it unfinished or the actor out of place. A command that has already finished takes
    // 0 steps.
    while (!command.finished() && steps < 200) {
      rig_->step(dt);
      ++steps;
    }
    return steps;
  }

  std::shared_ptr<ui::actor_t> actor;
};

TEST_F(StepsTest, ADiagonalStepOfOneCellLandsRootTwoCellsAwayAndComesBack) {
  const auto step = Push(ui::make_step(Facade(), UNIT_ID{1}, {4, 4}, 1, nullptr, 2.0f, 0.25, 0.25, 1.0f, 1.0f,
                                       nullptr, nullptr, 1.0));
  rig_->step(kStepEighth);
  EXPECT_GT(actor->base_position.y, 0.0f) << "the hop out rises";
  rig_->run(0.375, kStepEighth);  // the hop out is over; the delay still holds
  ExpectNearPoint(actor->base_position, ui::cell_to_world(5, 3));
  EXPECT_FALSE(step->finished());
  // The delay of 1 second counts from the start of the step and not from the landing. At 1.0 the
  // step is still going, and the way back of 0.25 ends it at 1.25; counted from the landing at
  // 0.25, it would end at 1.5.
  rig_->run(0.5, kStepEighth);
  EXPECT_FALSE(step->finished());
  rig_->run(0.25, kStepEighth);
  EXPECT_TRUE(step->finished());
  EXPECT_EQ(actor->base_position, ui::cell_to_world(4, 4));
}

TEST_F(StepsTest, AStepWithNothingGivenHopsBackAtOnceFromItsOutPointInATenth) {
  const auto step = Push(ui::make_step(Facade(), UNIT_ID{1}, {4, 4}, 2, nullptr, kStepNanF, kStepNanD, kStepNanD, 1.0f, kStepNanF,
                                       nullptr, nullptr, kStepNanD));
  // Times out and delay that are not given shrink to the least time, so the first frame already
  // belongs to the way back.
  EXPECT_EQ(step->time_out, kStepLeastTime);
  EXPECT_EQ(step->delay, kStepLeastTime);
  EXPECT_EQ(step->time_back, 0.1);
  EXPECT_EQ(step->height_out, 0.0f);
  EXPECT_EQ(step->height_back, 0.0f);
  const double dt = 1.0 / 60.0;
  rig_->step(dt);
  // One frame is 1/6 of the tenth of a second. Eased by 3f² - 2f³ that gives 3/36 - 2/216, about
  // 0.074, so the actor has gone about 7 percent of the way from the out point to the origin.
  const double f = dt / 0.1;
  const double e = 3 * f * f - 2 * f * f * f;
  const D3DXVECTOR3 out = ui::cell_to_world(5, 4), back = ui::cell_to_world(4, 4);
  ExpectNearPoint(actor->base_position, out + (back - out) * static_cast<float>(e));
  // Six frames make up the tenth of a second and one has been taken, so five should do; the sixth
  // allows for rounding.
  EXPECT_LE(RunToEnd(*step, dt), 6) << "the first frame and at most six more";
  EXPECT_EQ(actor->base_position, back);
}

TEST_F(StepsTest, AReturnTargetEndsTheStepOnItsCellTurnedToItsDirection) {
  // The return target replaces the origin as the end of the step: cell (6, 4) and direction 4,
  // which is half a turn.
  const ui::step_return_t home{{6.0f, 4.0f}, 4};
  const auto step = Push(ui::make_step(Facade(), UNIT_ID{1}, {4, 4}, 2, &home, 0.0f, 0.25, 0.25, 1.0f, 0.0f,
                                       nullptr, nullptr, 0.25));
  RunToEnd(*step, kStepEighth);
  EXPECT_EQ(actor->base_position, ui::cell_to_world(6, 4));
  EXPECT_FLOAT_EQ(actor->rest_yaw, static_cast<float>(M_PI));
  // The figure's own facing is the rest yaw plus the actor's offset, so both have to change
  // together when the actor turns.
  EXPECT_FLOAT_EQ(actor->puppet->get()->holder()->facing, actor->rest_yaw + actor->facing);
}

TEST_F(StepsTest, AStepsWarpJumpsInItsFirstFrameAndBackWhenItEnds) {
  // The two ends of the warp: cell (4, 4) with direction 2, where the unit stands, and cell (8, 4)
  // with direction 6, where it appears. The return reads the first end again.
  auto places = std::make_shared<ui::warp_places_t>();
  *places = {0, 4, 4, 2, 8, 4, 6};
  const auto warp = std::make_shared<ui::warp_t>(0, UNIT_ID{1}, places);
  const auto step = Push(ui::make_step_warp(Facade(), UNIT_ID{1}, {8, 4}, 6, 0.0f, 0.25, 0.25, 1.0f, 0.0f, warp,
                                            nullptr, 0.5));
  // Pushing the step does not warp yet. The jump and its sound come with the first frame, and the
  // second sound with the jump back.
  EXPECT_TRUE(rig_->sounds.plays.empty());
  rig_->step(kStepEighth);
  ASSERT_EQ(rig_->sounds.plays.size(), 1u);
  EXPECT_TRUE(step->warp_executor);
  EXPECT_LT(actor->base_position.x, ui::cell_to_world(8, 4).x) << "it hops out from the destination";
  // Direction 6 leads towards smaller x, and half of the 0.25 seconds has passed, so the actor is
  // between cells 8 and 7.
  EXPECT_GT(actor->base_position.x, ui::cell_to_world(7, 4).x);
  RunToEnd(*step, kStepEighth);
  EXPECT_EQ(rig_->sounds.plays.size(), 2u);
  // The warp keeps a weak reference to its live part, which the finished step no longer holds.
  EXPECT_FALSE(warp->live.lock());
  EXPECT_EQ(actor->base_position, ui::cell_to_world(4, 4)) << "back where the warp began";
  EXPECT_FLOAT_EQ(actor->rest_yaw, ui::direction_angle(2));
}

TEST_F(StepsTest, AStepWithoutDirectionStaysOnItsOrigin) {
  // Direction -1 means none: the out point is the origin itself, and the times still run.
  const auto step = Push(ui::make_step(Facade(), UNIT_ID{1}, {4, 4}, -1, nullptr, 0.0f, 0.25, 0.25, 1.0f, 0.0f,
                                       nullptr, nullptr, 0.5));
  EXPECT_EQ(step->out_point, ui::cell_to_world(4, 4));
  RunToEnd(*step, kStepEighth);
  EXPECT_EQ(actor->base_position, ui::cell_to_world(4, 4));
}

TEST_F(StepsTest, AStepbackFacesAwayFromItsTargetThenTurnsToItsDirection) {
  const D3DXVECTOR3 start = actor->base_position;
  const auto back = Push(ui::make_stepback(Facade(), UNIT_ID{1}, {4.0f, 6.0f}, 2, 3.0f, 0.5));
  const D3DXVECTOR3 target = ui::cell_to_world(4, 6);
  rig_->step(kStepEighth);
  // The yaw is taken from the target towards the start, so the actor travels with its back to
  // where it is going. The direction passed in applies once it has landed.
  EXPECT_FLOAT_EQ(actor->rest_yaw, tovrane::stratum::yaw_of_vector(start - target));
  EXPECT_GT(actor->base_position.y, 0.0f);
  rig_->step(kStepEighth);
  EXPECT_NEAR(actor->base_position.y, 3.0f, 1e-4f) << "the top of the arc at half the time";
  RunToEnd(*back, kStepEighth);
  EXPECT_EQ(actor->base_position, target);
  EXPECT_FLOAT_EQ(actor->rest_yaw, ui::direction_angle(2));
}

TEST_F(StepsTest, AStepbackOntoItsOwnPointWithoutDirectionKeepsItsTurn) {
  actor->turn_to(1.0f);
  // Start and target are the same point, so the vector between them is zero and has no angle. With
  // -1 for the direction nothing turns the actor, and the yaw of 1 set above has to survive.
  const auto back = Push(ui::make_stepback(Facade(), UNIT_ID{1}, {4.0f, 4.0f}, -1, 3.0f, 0.25));
  RunToEnd(*back, kStepEighth);
  EXPECT_EQ(actor->rest_yaw, 1.0f) << "no angle to face away from, no direction to turn to";
  EXPECT_EQ(actor->base_position, ui::cell_to_world(4, 4));
}

TEST_F(StepsTest, ALookWithFixedFacingTurnsItsRestYawButNotItsFigure) {
  const auto still = Add(5, 4, 1, 1);
  ASSERT_TRUE(still && still->puppet);
  // Read before the turn, since the check is that this value does not change while the rest yaw
  // does.
  const float figure = still->puppet->get()->holder()->facing;
  still->turn_to(1.0f);
  EXPECT_EQ(still->rest_yaw, 1.0f);
  EXPECT_EQ(still->puppet->get()->holder()->facing, figure);
  // The unit with look 2 serves as the contrast: its figure does follow the turn.
  actor->turn_to(1.0f);
  EXPECT_EQ(actor->puppet->get()->holder()->facing, 1.0f + actor->facing);
}

TEST_F(StepsTest, AStraightMoveWithGlowGlowsFromItsFirstFrameWithShrinkingSizes) {
  // The recorder takes the place of the real maker and notes the scale, the position and the group
  // flag of each spawn.
  tovrane::efEffect::RegisterEffectMaker(test_support::white_glow_maker, test_support::RecordSpawn<test_support::white_glow_maker>);
  // The group flag is shared state of the effect table. The move sets it for its own glows and has
  // to put it back, or effects spawned later by others would join the group too.
  const std::uint8_t group_before = tovrane::core::effect_table_state().join_group_2;
  const double dt = 1.0 / 60.0;
  const auto move = Push(ui::make_move2(Facade(), UNIT_ID{1}, {8, 4}, 2, 0.5, true, 0.0f));
  rig_->step(dt);
  ASSERT_EQ(SpawnedEffects().size(), 1u);
  // The size is 6 - 5 * sqrt(t / T). After one frame t / T is 1/30, which gives about 5.09, and at
  // the end it comes down to 1.
  EXPECT_FLOAT_EQ(SpawnedEffects()[0].scale, static_cast<float>(6.0 - 5.0 * std::sqrt(dt / 0.5)));
  EXPECT_EQ(SpawnedEffects()[0].position, actor->base_position);
  RunToEnd(*move, dt);
  EXPECT_EQ(actor->base_position, ui::cell_to_world(8, 4));
  EXPECT_FLOAT_EQ(actor->rest_yaw, ui::direction_angle(2));
  // Half a second holds about 30 frames. The assertion makes sure the comparison below has
  // something to compare.
  ASSERT_GT(SpawnedEffects().size(), 10u);
  for (std::size_t i = 1; i < SpawnedEffects().size(); ++i)
    EXPECT_LT(SpawnedEffects()[i].scale, SpawnedEffects()[i - 1].scale);
  for (const spawned_effect_t& glow : SpawnedEffects()) EXPECT_TRUE(glow.group_2);
  EXPECT_EQ(tovrane::core::effect_table_state().join_group_2, group_before);
}

// With a height above 0 the same command glows twice at the full size of 6, not once per frame
// with shrinking sizes.
TEST_F(StepsTest, AHopWithGlowGlowsAtItsStartAndItsTarget) {
  tovrane::efEffect::RegisterEffectMaker(test_support::white_glow_maker, test_support::RecordSpawn<test_support::white_glow_maker>);
  const D3DXVECTOR3 start = actor->base_position;
  const auto move = Push(ui::make_move2(Facade(), UNIT_ID{1}, {4, 7}, -1, 0.5, true, 4.0f));
  rig_->run(0.25, kStepEighth);
  EXPECT_NEAR(actor->base_position.y, 4.0f, 1e-4f);
  RunToEnd(*move, kStepEighth);
  ASSERT_EQ(SpawnedEffects().size(), 2u);
  EXPECT_EQ(SpawnedEffects()[0].position, start);
  EXPECT_EQ(SpawnedEffects()[1].position, ui::cell_to_world(4, 7));
  EXPECT_EQ(SpawnedEffects()[0].scale, 6.0f);
  EXPECT_EQ(SpawnedEffects()[1].scale, 6.0f);
}

TEST_F(StepsTest, ALungeReachesPointOneHoldsThereAndEndsOnPointTwo) {
  const D3DXVECTOR3 start = actor->base_position;
  // The final point comes before the one reached first: (2, 4) is point two and (6.5, 4) is point
  // one. The times are those of the way out, the hold and the way on, 0.75 seconds in all.
  const auto lunge = Push(ui::make_recipro(Facade(), UNIT_ID{1}, {2, 4}, {6.5f, 4.0f}, 0.25, 0.125, 0.375));
  const D3DXVECTOR3 one = tovrane::stratum::fpoint_to_world_at_height({6.5f, 4.0f}, 0.0f);
  const D3DXVECTOR3 two = ui::cell_to_world(2, 4);
  rig_->step(kStepEighth);
  ExpectNearPoint(actor->base_position, start + (one - start) * 0.5f);
  rig_->step(kStepEighth);  // 0.25 s
  EXPECT_EQ(actor->base_position, one);
  EXPECT_EQ(lunge->phase, 2);
  rig_->step(kStepEighth);  // 0.375 s: it leaves
  EXPECT_EQ(lunge->phase, 3);
  rig_->step(kStepEighth);
  // The second way began at 0.375 and takes 0.375 seconds, so at 0.5 it is 0.125 / 0.375, a third,
  // along.
  ExpectNearPoint(actor->base_position, one + (two - one) * (1.0f / 3.0f));
  rig_->run(0.125, kStepEighth);
  EXPECT_FALSE(lunge->finished());
  rig_->step(kStepEighth);  // 0.75 s
  EXPECT_TRUE(lunge->finished());
  EXPECT_EQ(actor->base_position, two);
}

TEST_F(StepsTest, AHopOntoAMovingPointFollowsItAndLandsOnIt) {
  const auto target = Add(2, 1, 6, 4);
  ASSERT_TRUE(target);
  auto point = std::make_shared<MovablePoint>(ui::cell_to_world(6, 4) + D3DXVECTOR3(0.0f, 3.0f, 0.0f));
  // The hop gets the shared point itself, so moving `at` below moves its goal.
  const auto hop = std::make_shared<ui::dynamic_t>(Facade(), UNIT_ID{1}, target, point, 2.0f, 0.5);
  Push(hop);
  EXPECT_FALSE(hop->own_point) << "a figure's default point is none";
  EXPECT_EQ(hop->offset, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  for (int frame = 0; frame < 3; ++frame) {
    point->at.y += 1.0f;
    rig_->step(kStepEighth);
    EXPECT_EQ(hop->end, point->at);
    EXPECT_NEAR(hop->arc.at(1.0), point->at.y, 1e-4) << "the arc lands on the moved point";
    // The arc is rebuilt in each frame from the point's present place, with its middle 2 above the
    // landing height. After the first frame the point is at 4 and the middle of the arc at 6.
    EXPECT_NEAR(hop->arc.at(0.5), point->at.y + 2.0f, 1e-4);
  }
  RunToEnd(*hop, kStepEighth);
  EXPECT_EQ(actor->base_position, point->at);
}

TEST_F(StepsTest, AHopOntoAPointTheTargetDoesNotHaveLandsOnTheTarget) {
  ASSERT_TRUE(Add(2, 1, 6, 4));
  const auto hop = ui::make_dynamic(Facade(), UNIT_ID{1}, 1, 2, 3, UNIT_ID{2}, tovrane::wstring_t(u"nowhere"), 2.0f,
                                    0.25);
  // A name the target does not have leaves the point empty, and the hop falls back to the target's
  // own position. The 1, 2, 3 leave no trace in where it lands.
  EXPECT_FALSE(hop->target_point);
  Push(hop);
  RunToEnd(*hop, kStepEighth);
  EXPECT_EQ(actor->base_position, ui::cell_to_world(6, 4));
  // No unit 9 was added, so there is no target at all and the hop ends where the actor already
  // stands.
  const auto alone = Push(ui::make_dynamic(Facade(), UNIT_ID{1}, 0, 0, 0, UNIT_ID{9}, {}, 2.0f, 0.25));
  RunToEnd(*alone, kStepEighth);
  EXPECT_EQ(actor->base_position, ui::cell_to_world(6, 4)) << "without target it stays";
}

TEST_F(StepsTest, TheFacadesStepsPassTheirLastFloatAsTheBackHeightOrTheDelay) {
  ui::interface_t& facade = rig_->make_interface();
  // The cast gives null if the facade built another kind of command, so each result is asserted
  // before its fields are read.
  const auto at_once = std::dynamic_pointer_cast<ui::step_t>(
      facade.step(UNIT_ID{1}, {4, 4}, 2, nullptr, 2.0f, 0.25, 0.5, 1.0f, nullptr, nullptr, 0.5f));
  ASSERT_TRUE(at_once);
  EXPECT_EQ(at_once->height_back, 0.5f);
  EXPECT_EQ(at_once->delay, kStepLeastTime);
  EXPECT_EQ(at_once->height_out, 2.0f);
  EXPECT_EQ(at_once->time_out, 0.25);
  EXPECT_EQ(at_once->time_back, 0.5);
  const auto delayed = std::dynamic_pointer_cast<ui::step_t>(
      facade.step_delayed(UNIT_ID{1}, {4, 4}, 2, nullptr, 2.0f, 0.25, 0.5, 1.0f, nullptr, nullptr, 0.75f));
  ASSERT_TRUE(delayed);
  EXPECT_EQ(delayed->height_back, 1.0f);
  // The argument is a float and the field a double. Since 0.75 is exact in both, they can be
  // compared for equality.
  EXPECT_EQ(delayed->delay, 0.75);
  // A given out cell takes precedence over direction 2, which would lead to (5, 4).
  const horizontal_t<int> out{7, 7};
  const auto plain = std::dynamic_pointer_cast<ui::step_t>(
      facade.step_plain(UNIT_ID{1}, {4, 4}, 2, 0.0f, 0.25, 0.5, 1.0f, kStepNanF, &out, 0.5));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->out_point, ui::cell_to_world(7, 7));
  EXPECT_FALSE(plain->warp);
}

}  // namespace
