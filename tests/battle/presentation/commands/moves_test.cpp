// Moves across the floor (their length, chaining, the fast-forward notice, the run animation),
// rises, tosses, falls, the height scale, and the 3 × 4 solver of the toss's arc.
#include "battle/presentation/commands/moves.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>

#include "battle/presentation/actor/actor_fixture.h"
#include "battle/presentation/actor/geometry.h"
#include "battle/presentation/chains/command.h"
#include "battle/presentation/facade/interface.h"
#include "puppet/animation/player.h"

namespace {

using actor_fixture::ActorTest;
using actor_fixture::LookRecord;
using tovrane::gameid::UNIT_ID;
namespace ui = tovrane::Interface;

// An eighth of a second is exact in binary, so the steps add up without rounding: 23 of them make
// 2.875, and one more lands on a duration of 3 exactly. That lets a test ask for "not finished"
// one step before the end and "finished" on it.
constexpr double eighth = 0.125;

// Puts unit 1 with look 1 on cell (0, 0), whose centre is at x = -25. Look 4 is rewritten to time
// its run to the move, and a test that wants it adds a second unit with that look.
class MovesTest : public ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    test_support::FldRecord timed_runner = LookRecord(4, 'M', 0, "lancer");
    timed_runner.Set(128, std::uint8_t{2});  // the run is timed to the move
    // The looks go to disk before Add, because an actor created earlier would have been built
    // without them.
    WriteLooks({timed_runner});
    actor = Add(1, 1, 0, 0);
    ASSERT_TRUE(actor);
  }
  // Returns the node that the root's push gives back, so a test can ask it whether it has finished
  // or push a follower onto it. A pushed move starts at once: its token and its animation request
  // can be checked before any step.
  std::shared_ptr<tovrane::driver::node_t> Push(std::shared_ptr<tovrane::driver::node_t> command) {
    return rig_->facade.root()->push(std::move(command));
  }
  // Replaces y alone and goes through set_base_position, so the actor keeps its cell.
  void SetHeight(float y) {
    D3DXVECTOR3 base = actor->base_position;
    base.y = y;
    actor->set_base_position(base);
  }

  std::shared_ptr<ui::actor_t> actor;
};

TEST_F(MovesTest, ARunTakesItsSecondsPerCellAndAFlyItsSecondsAtAnyDistance) {
  // Three cells at 1 second per cell take 3 seconds. After 2.875 the actor has covered 15 * 2.875
  // / 3 = 14.375 of the 15 units, so x is -10.625, and the next eighth ends the run at -10.
  const auto run = Push(ui::make_run(Facade(), UNIT_ID{1}, 3, 0, 1.0));
  rig_->run(2.875, eighth);
  EXPECT_FALSE(run->finished());
  EXPECT_FLOAT_EQ(actor->base_position.x, -25.0f + 15.0f * 2.875f / 3.0f);
  rig_->step(eighth);
  EXPECT_TRUE(run->finished());
  EXPECT_EQ(actor->base_position, ui::cell_to_world(3, 0));
  EXPECT_EQ(actor->marker_state.grid_index, 3);

  // The second flight leaves from (9, 9), where the first one ended. The two distances differ, yet
  // both flights are still going after 1.875 seconds and are over at 2, so here the number is the
  // whole time and not a time per cell.
  for (const auto& [x, y] : {std::pair{9, 9}, std::pair{4, 0}}) {
    const auto fly = Push(ui::make_fly(Facade(), UNIT_ID{1}, x, y, 2.0));
    rig_->run(1.875, eighth);
    EXPECT_FALSE(fly->finished());
    rig_->step(eighth);
    EXPECT_TRUE(fly->finished());
    EXPECT_EQ(actor->base_position, ui::cell_to_world(x, y));
  }
}

TEST_F(MovesTest, AMoveKeepsTheHeightAndHoldsATokenWhileItRuns) {
  SetHeight(4.0f);
  const auto fly = ui::make_fly(Facade(), UNIT_ID{1}, 1, 1, 0.5);
  Push(fly);
  // The list holds weak references, and the command keeps the token itself alive. When the move
  // ends the entry stays in the list but reads as expired, so a reader has to test expired() and
  // not just the size of the list.
  ASSERT_EQ(actor->mover_tokens.size(), 1u);
  EXPECT_FALSE(actor->mover_tokens.back().expired());
  rig_->run(0.5, eighth);
  EXPECT_TRUE(fly->finished());
  EXPECT_EQ(actor->base_position.y, 4.0f);
  EXPECT_TRUE(actor->mover_tokens.back().expired());
}

// A run that notes how far it had gone when it started.
class StartProbeRun : public ui::run_t {
 public:
  using run_t::run_t;
  // The base start runs first, because the override replaces it and the move still has to be set
  // up. The values are read after it, before the move has been stepped on its own.
  void on_actor_start(ui::actor_t& actor) override {
    run_t::on_actor_start(actor);
    elapsed_at_start = elapsed;
    frame_at_start = frames;
  }
  // The value -1 marks a run that has not started. It fails both the check for a positive time and
  // the comparison with the frame.
  double elapsed_at_start = -1.0;
  int frame_at_start = -1;
  // Shared by both probes and counted by the test's own loop, so it has to be set back to 0 for
  // each step length.
  static inline int frames = 0;
};

TEST_F(MovesTest, AChainedRunStartsInTheFrameTheFirstEndsAndTakesItsLeftOverTime) {
  // The two step lengths reach both sides of the cap of 1/30 second on the time handed over. A
  // move of 0.3 seconds ends at 0.375 with steps of 0.125, which is 0.075 over, so the second run
  // gets 1/30. With steps of 1/64 it ends at 20/64 = 0.3125, and the 0.0125 left over passes on
  // whole.
  for (const double dt : {0.125, 1.0 / 64}) {
    const auto first = std::make_shared<StartProbeRun>(Facade(), UNIT_ID{1}, 1, 0, -0.3, 1.0, ui::motion_run);
    const auto second = std::make_shared<StartProbeRun>(Facade(), UNIT_ID{1}, 0, 0, -0.3, 1.0, ui::motion_run);
    Push(first)->push(second);
    // The counter goes up after the step, so on leaving the loop it is one past the frame that
    // ended the first run. That is why the second run's frame is compared with frames - 1. The
    // bound of 100 stops the loop if the run does not end.
    for (StartProbeRun::frames = 0; !first->finished() && StartProbeRun::frames < 100; ++StartProbeRun::frames)
      rig_->step(dt);
    ASSERT_TRUE(first->finished());
    EXPECT_EQ(second->frame_at_start, StartProbeRun::frames - 1) << dt;
    EXPECT_GT(second->elapsed_at_start, 0.0) << dt;
    EXPECT_DOUBLE_EQ(second->elapsed_at_start, std::min(1.0 / 30, first->elapsed - first->duration)) << dt;
    EXPECT_EQ(actor->move_phase, 0.0);
    rig_->run(0.5, dt);
    EXPECT_TRUE(second->finished());
    // The second run leads back to (0, 0), so the next step length starts from the same cell.
    EXPECT_EQ(actor->base_position, ui::cell_to_world(0, 0));
  }
}

TEST_F(MovesTest, AMoveOfNoTimePlacesTheActorAtItsFirstStep) {
  const auto fly = Push(ui::make_fly(Facade(), UNIT_ID{1}, 2, 3, 0.0));
  rig_->step(eighth);
  EXPECT_TRUE(fly->finished());
  EXPECT_EQ(actor->base_position, ui::cell_to_world(2, 3));
  // Three cells at 0 seconds each give a duration of 0, and elapsed over duration would then
  // divide by zero. The run has to arrive without letting a NaN into the position.
  const auto run = Push(ui::make_run(Facade(), UNIT_ID{1}, 5, 3, 0.0));
  rig_->step(eighth);
  EXPECT_TRUE(run->finished());
  EXPECT_EQ(actor->base_position, ui::cell_to_world(5, 3));
  EXPECT_FALSE(std::isnan(actor->base_position.x));
}

TEST_F(MovesTest, TheFastForwardNoticeComesOnceAtItsTime) {
  const auto fly = ui::make_fly(Facade(), UNIT_ID{1}, 1, 0, 0.25);
  Push(fly);
  EXPECT_DOUBLE_EQ(fly->notice, 0.15);
  // Two steps of 1/16 reach 0.125, short of the notice at 0.15. The third reaches 0.1875 and
  // passes it while the flight is still under way.
  rig_->run(0.125, 1.0 / 16);
  EXPECT_FALSE(rig_->core().boosting());
  rig_->step(1.0 / 16);
  EXPECT_TRUE(rig_->core().boosting());
  // Once given, the notice time becomes infinite, which no elapsed time reaches, so it cannot come
  // again.
  EXPECT_TRUE(std::isinf(fly->notice));
}

TEST_F(MovesTest, ARunRequestsItsAnimationUntilATenthAfterItsEnd) {
  // An entry is put in beforehand so that the check below can see the start of the run clear the
  // list.
  actor->pose_keep.push_back(std::make_shared<int>(0));
  const auto run = ui::make_run(Facade(), UNIT_ID{1}, 1, 0, 0.5);
  Push(run);
  ASSERT_TRUE(run->holder);
  EXPECT_EQ(run->holder->priority, ui::motion_run);
  EXPECT_TRUE(actor->pose_keep.empty());
  // A weak reference, since a shared one would keep the request alive. The test still holds the
  // run itself, so the expiry at the end means that the run has let its holder go.
  const std::weak_ptr<void> request = run->holder;
  rig_->run(0.5);
  ASSERT_TRUE(run->finished());
  EXPECT_FALSE(request.expired());
  rig_->run(0.125);
  EXPECT_TRUE(request.expired());
}

// A look whose flags time the run plays the animation directly only when it has an end the
// puppet accepts; the shipped run animation is endless and the dead one lasts no time, so both
// fall back to the request.
TEST_F(MovesTest, ATimedRunFallsBackToTheRequestWhenTheDirectPlayCannotTimeIt) {
  const auto runner = Add(2, 4, 5, 5);
  ASSERT_TRUE(runner);
  EXPECT_TRUE(std::isinf(runner->puppet->anime_length(tovrane::string_t("RUN"))));
  const auto endless = ui::make_run(Facade(), UNIT_ID{2}, 6, 5, 0.5);
  Push(endless);
  EXPECT_TRUE(endless->holder);
  rig_->run(0.5);
  ASSERT_TRUE(endless->finished());

  constexpr std::int32_t motion_dead = 7;
  // The bound accepts zero as well as the smallest positive doubles, so the test does not depend
  // on which of them stands for no time.
  EXPECT_LT(runner->puppet->anime_length(tovrane::string_t("DEAD")), 1e-300);
  const auto instant = std::make_shared<ui::run_t>(Facade(), UNIT_ID{2}, 5, 5, -0.5, 1.0, motion_dead);
  Push(instant);
  EXPECT_TRUE(instant->holder);
  const auto* player = runner->puppet->get()->player();
  // A puppet without a player counts as not playing directly.
  EXPECT_FALSE(player != nullptr && player->direct);
}

TEST_F(MovesTest, ALaunchReachesItsHeightInItsTimeOverTheSpeed) {
  for (const double speed : {1.0, 2.0}) {
    // The previous pass leaves the actor at 60, so the height is set back before the next launch.
    SetHeight(0.0f);
    const auto launch = Push(ui::make_launch(Facade(), UNIT_ID{1}, speed));
    const double time = ui::launch_duration / speed;
    rig_->step(time * 0.75);
    EXPECT_FALSE(launch->finished()) << speed;
    // The rise is linear: three quarters of the time give 60 * 0.75 = 45, at either speed.
    EXPECT_NEAR(actor->base_position.y, 45.0f, 1e-3) << speed;
    // The extra nanosecond covers rounding, since the two parts of the time may add up to slightly
    // less than the whole.
    rig_->step(time * 0.25 + 1e-9);
    EXPECT_TRUE(launch->finished()) << speed;
    EXPECT_EQ(actor->base_position.y, 60.0f);
    ASSERT_TRUE(actor->height_fade);
    EXPECT_EQ(*actor->height_fade, 0.0);  // faded out on the way up
  }
}

TEST_F(MovesTest, ASubsideLandsOnTheFloorAndADropInTheHoleClippedBelowTheGround) {
  SetHeight(60.0f);
  const auto subside = Push(ui::make_subside(Facade(), UNIT_ID{1}, 1.0));
  rig_->run(2.0);
  EXPECT_TRUE(subside->finished());
  EXPECT_EQ(actor->base_position.y, 0.0f);

  SetHeight(10.0f);
  const auto drop = ui::make_drop(Facade(), UNIT_ID{1}, 1.0);
  Push(drop);
  std::weak_ptr<float> clip;
  // At most 600 frames, or 10 seconds, so a drop that does not end fails the check after the loop
  // and does not hang the test.
  for (int frame = 0; frame < 600 && !drop->finished(); ++frame) {
    rig_->step(1.0 / 60);
    if (!clip.lock() && drop->clip) {
      clip = drop->clip;
      // The clip is requested once the actor has come down to the floor, not from the height of 10
      // where the drop begins.
      EXPECT_LE(actor->base_position.y, 0.0f);
      EXPECT_TRUE(std::isnan(actor->puppet->get()->holder_parameter));
    }
    if (drop->clip) {
      EXPECT_EQ(drop->clip, clip.lock());  // one request for the whole drop
    }
  }
  EXPECT_TRUE(drop->finished());
  EXPECT_EQ(actor->base_position.y, -52.5f);
  EXPECT_TRUE(clip.expired());
}

TEST_F(MovesTest, AHeightScaleFollowsTheHeightWhileItsObjectLives) {
  auto watched = std::make_shared<int>(0);
  const auto scale = Push(ui::make_hiscale(Facade(), UNIT_ID{1}, watched, 60.0f, 2.0f));
  SetHeight(60.0f);
  rig_->step(eighth);
  EXPECT_FLOAT_EQ(actor->base_scale_factor, 2.0f);
  EXPECT_FLOAT_EQ(actor->puppet->get()->horizontal_scale, 2.0f);
  SetHeight(15.0f);
  rig_->step(eighth);
  // At a quarter of the reference height the scale is 1 + sqrt(15 / 60) = 1.5, where a straight
  // proportion would give 1.25.
  EXPECT_FLOAT_EQ(actor->base_scale_factor, 1.5f);
  SetHeight(-10.0f);  // dropping into a hole
  rig_->step(eighth);
  EXPECT_EQ(actor->base_scale_factor, 1.0f);
  // Back to full scale before the object goes, so the factor of 1 at the end comes from the
  // command ending and not from the hole.
  SetHeight(60.0f);
  rig_->step(eighth);
  watched.reset();
  rig_->step(eighth);
  EXPECT_TRUE(scale->finished());
  EXPECT_EQ(actor->base_scale_factor, 1.0f);
  EXPECT_FLOAT_EQ(actor->puppet->get()->horizontal_scale, 1.0f);
}

TEST_F(MovesTest, ATossEndsAtItsPeakOrBackOnTheGroundByItsPortion) {
  for (const auto& [portion, end] : {std::pair{0.5, 10.0f}, std::pair{1.0, 0.0f}}) {
    const auto toss = ui::make_toss(Facade(), UNIT_ID{1}, 10.0f, 0.5, portion);
    // The arc is 4 * height * p * (1 - p), with p running from 0 to the portion. At p = 0.25 that
    // is 40 * 0.25 * 0.75 = 7.5.
    EXPECT_NEAR(toss->height_at(0.25), 7.5, 1e-9);
    Push(toss);
    rig_->run(0.25, eighth);
    // Half the time has passed, so p is half the portion: 7.5 for the half arc and the peak of 10
    // for the whole one. The second toss starts with the actor still at 10, yet its heights count
    // from the ground.
    EXPECT_NEAR(actor->base_position.y, 40.0 * (0.5 * portion) * (1 - 0.5 * portion), 1e-4);
    rig_->run(0.25, eighth);
    EXPECT_TRUE(toss->finished());
    EXPECT_NEAR(actor->base_position.y, end, 1e-4);
    EXPECT_EQ(actor->base_position.x, -25.0f);
  }
  // The two values of 99 would stand out if they reached the duration, the portion or the peak of
  // 6.
  const auto facade_toss = rig_->facade.toss(UNIT_ID{1}, 6.0f, 99.0f, 0.25, 0.5, 99.0f);
  const auto* built = dynamic_cast<ui::toss_t*>(facade_toss.get());
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->duration, 0.25);
  EXPECT_EQ(built->portion, 0.5);
  EXPECT_NEAR(built->height_at(0.5), 6.0, 1e-9);
}

// A value not given (NaN) takes the default; a command given one ends, and the actor never
// stands at a non-finite height on the way.
TEST_F(MovesTest, NaNAndEndlessValuesReadAsDefaultsAndEveryCommandEnds) {
  const double nan = std::nan("");
  const double endless = HUGE_VAL;
  struct moves_case_t {
    const char* name;
    float start_height;
    // The command is made when its case comes up, after the start height has been set.
    std::function<std::shared_ptr<tovrane::driver::node_t>()> make;
    float end_height;
  };
  // The last toss goes past the end of its arc, where 1 - p is negative and the height falls
  // without limit, so it is held at the lowest finite float. The toss of NaN duration still stops
  // at its portion of 0.5, which is the peak.
  const moves_case_t cases[] = {
      {"launch at NaN speed rises at speed 1", 0.0f, [&] { return ui::make_launch(Facade(), UNIT_ID{1}, nan); }, 60.0f},
      {"launch at endless speed", 0.0f, [&] { return ui::make_launch(Facade(), UNIT_ID{1}, endless); }, 60.0f},
      {"subside at NaN speed", 60.0f, [&] { return ui::make_subside(Facade(), UNIT_ID{1}, nan); }, 0.0f},
      {"drop at NaN speed", 10.0f, [&] { return ui::make_drop(Facade(), UNIT_ID{1}, nan); }, -52.5f},
      {"subside at endless speed", 60.0f, [&] { return ui::make_subside(Facade(), UNIT_ID{1}, endless); }, 0.0f},
      {"toss of NaN duration ends at once", 0.0f, [&] { return ui::make_toss(Facade(), UNIT_ID{1}, 10.0f, nan, 0.5); },
       10.0f},
      {"toss of NaN portion is the whole arc", 0.0f,
       [&] { return ui::make_toss(Facade(), UNIT_ID{1}, 10.0f, 0.25, nan); }, 0.0f},
      {"toss of NaN height stays on the ground", 0.0f,
       [&] { return ui::make_toss(Facade(), UNIT_ID{1}, std::nanf(""), 0.25, 0.5); }, 0.0f},
      {"toss of endless height and portion", 0.0f,
       [&] { return ui::make_toss(Facade(), UNIT_ID{1}, HUGE_VALF, 0.25, endless); }, -FLT_MAX},
      {"wait of NaN seconds", 0.0f, [&] { return rig_->facade.wait_time(nan); }, 0.0f},
  };
  for (const moves_case_t& c : cases) {
    SetHeight(c.start_height);
    const auto command = Push(c.make());
    bool followed = false;
    // The follower shows that a command given such a value also passes control on, beyond
    // reporting itself finished.
    command->push(std::make_shared<ui::callback_t>(Facade(), [&followed] { followed = true; }));
    for (int frame = 0; frame < 600 && !command->finished(); ++frame) {
      rig_->step(1.0 / 60);
      ASSERT_TRUE(std::isfinite(actor->base_position.y)) << c.name << ", frame " << frame;
    }
    EXPECT_TRUE(command->finished()) << c.name;
    EXPECT_TRUE(followed) << c.name;
    EXPECT_EQ(actor->base_position.y, c.end_height) << c.name;
  }
}

TEST(GaussJordanTest, SolvesThreeEquationsInPlace) {
  // The matrix is stored by columns: three coefficients for each unknown, then the right-hand side
  // in elements 9 to 11, where the solution is left.
  double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3};
  ui::gauss_jordan_3x4(identity);
  EXPECT_EQ(identity[9], 1.0);
  EXPECT_EQ(identity[10], 2.0);
  EXPECT_EQ(identity[11], 3.0);

  const double h = 3.0;
  // The unknowns are a, b and c of a*t*t + b*t + c, which is to be 0 at t = 1, h at 1.5 and 0 at
  // 2. With h = 3 the solution is -12, 36 and -24, and at 1.5 it gives -27 + 54 - 24 = 3.
  double arc[12] = {1, 2.25, 4, 1, 1.5, 2, 1, 1, 1, 0, h, 0};
  ui::gauss_jordan_3x4(arc);
  EXPECT_NEAR(arc[9], -4 * h, 1e-12);
  EXPECT_NEAR(arc[10], 12 * h, 1e-12);
  EXPECT_NEAR(arc[11], -8 * h, 1e-12);

  // These equations have the solution 2, 1, 3 if the first two rows change places. The solver
  // takes the pivots in the order they stand, so a zero on the diagonal gives values that are not
  // finite, and a caller has to bring a system without one.
  double zero_pivot[12] = {0, 1, 0, 1, 0, 0, 0, 0, 1, 1, 2, 3};
  ui::gauss_jordan_3x4(zero_pivot);
  EXPECT_FALSE(std::isfinite(zero_pivot[9]) && std::isfinite(zero_pivot[10]) && std::isfinite(zero_pivot[11]));
}

}  // namespace
