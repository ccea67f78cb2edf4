// The actor's fader on the rig's stepping clock: requests in force by priority, the speeds in
// force, the return to full opacity and the fader's departure, targets and speeds out of range,
// frozen steps, a fader released inside its own step, and steps that allocate nothing.
#include "battle/presentation/actor/fader.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "battle/presentation/actor/actor_fixture.h"
#include "support/allocation/allocation_count.h"

namespace {

using actor_fixture::CombinedOpacity;
using tovrane::Interface::actor_t;
using tovrane::Interface::fade_speed_t;

// Steps of an eighth of a second add up without rounding.
constexpr double kEighth = 0.125;

class FaderTest : public actor_fixture::ActorTest {
 protected:
  // Looks are written before the Add because a unit without a record is refused. The actor starts
  // without a fader, and a failed assertion here keeps the test body from running.
  void SetUp() override {
    ActorTest::SetUp();
    WriteLooks();
    actor_ = Add(1, 2, 5, 5);
    ASSERT_TRUE(actor_ && actor_->puppet);
  }

  // The fader's factor; 1 once the fader has gone.
  double Factor() const { return actor_->fader && actor_->fader->factor ? *actor_->fader->factor : 1.0; }
  // Single steps and not one long one: the fader reaches full opacity in one step and leaves in a
  // later one, so the number of steps matters as well as their sum.
  void Steps(int count) {
    for (int i = 0; i < count; ++i) rig_->step(kEighth);
  }

  std::shared_ptr<actor_t> actor_;
};

fade_speed_t Seconds(double seconds) { return fade_speed_t(seconds); }
// The flag form of a speed: true means at once, while false leaves the choice to the fader, which
// then goes by the priority of the request.
const fade_speed_t kAtOnce(true);
const fade_speed_t kUnspecified(false);

// Being immediate and giving a duration are separate answers: a duration of 0, -1 or NaN gives
// both. NaN belongs here because it is not above zero.
TEST(FadeSpeed, OnlyAFlagOfTrueOrADurationNotAboveZeroIsImmediate) {
  EXPECT_TRUE(fade_speed_t(true).is_immediate());
  EXPECT_FALSE(fade_speed_t(false).is_immediate());
  EXPECT_FALSE(fade_speed_t().is_immediate());
  EXPECT_FALSE(fade_speed_t().gives_duration());
  for (const double seconds : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_TRUE(Seconds(seconds).is_immediate()) << seconds;
    EXPECT_TRUE(Seconds(seconds).gives_duration()) << seconds;
  }
  EXPECT_FALSE(Seconds(0.5).is_immediate());
  EXPECT_EQ(Seconds(0.5).duration(), 0.5);
}

// Three steps of a 0.5 s approach leave 1 - 0.375 / 0.5 = 0.25, and four steps of the 1 s return
// bring 0 back to 0.5. Exact comparison is allowed because these fractions have no rounding in
// binary.
TEST_F(FaderTest, AFadeFallsOverItsApproachRisesOverItsReturnAndTheFaderLeavesTheStepAfter) {
  auto owner = std::make_shared<int>(0);
  actor_->push_fade(owner, Seconds(0.5), Seconds(1.0), 0, 0.0);
  ASSERT_TRUE(actor_->fader);
  // Watches the factor without owning it, to show at the end that nothing else has kept it alive.
  const std::weak_ptr<double> factor = actor_->fader->factor;
  EXPECT_EQ(Factor(), 1.0) << "a timed approach waits for the first frame";
  EXPECT_TRUE(actor_->fader->has_live_request());
  Steps(3);
  EXPECT_EQ(Factor(), 0.25);
  EXPECT_FLOAT_EQ(CombinedOpacity(*actor_), 0.25f);
  Steps(1);
  EXPECT_EQ(Factor(), 0.0);
  Steps(2);
  EXPECT_EQ(Factor(), 0.0);

  // Dropping the owner is the way to end a fade; there is no call to withdraw a request.
  owner.reset();
  Steps(4);
  EXPECT_EQ(Factor(), 0.5);
  EXPECT_FALSE(actor_->fader->has_live_request());
  Steps(4);
  ASSERT_TRUE(actor_->fader) << "one more frame at full opacity";
  EXPECT_EQ(Factor(), 1.0);
  Steps(1);
  EXPECT_FALSE(actor_->fader);
  EXPECT_TRUE(factor.expired()) << "the puppet's product no longer holds it";
  EXPECT_FLOAT_EQ(CombinedOpacity(*actor_), 1.0f);
}

// Without a given speed the approach takes 0.15 s at priorities 0 and 7 but 0.25 s at -1, so the
// first step leaves about 0.167 or exactly 0.5. The return takes 0.25 s in all three cases. The
// actor is shared by the cases, so the fader must be gone before the next one begins.
TEST_F(FaderTest, UnspecifiedSpeedsFollowThePriorityAndReturnOverAQuarterSecond) {
  struct Case {
    std::int32_t priority;
    double seconds;
  };
  for (const Case& c : {Case{0, 0.15}, Case{7, 0.15}, Case{-1, 0.25}}) {
    auto owner = std::make_shared<int>(0);
    actor_->push_fade(owner, kUnspecified, kUnspecified, c.priority, 0.0);
    Steps(1);
    EXPECT_NEAR(Factor(), 1.0 - kEighth / c.seconds, 1e-12) << c.priority;
    Steps(2);
    EXPECT_EQ(Factor(), 0.0) << c.priority;
    owner.reset();
    Steps(1);
    EXPECT_EQ(Factor(), 0.5) << c.priority;
    Steps(1);
    ASSERT_TRUE(actor_->fader) << c.priority;
    ASSERT_EQ(Factor(), 1.0) << c.priority;
    Steps(1);
    ASSERT_FALSE(actor_->fader) << c.priority;
  }
}

// Priority 3 wins over 5 in either order of pushing, and the losing request waits until the
// winner's owner goes. Between two requests of priority 4 the later push wins, and the earlier one
// comes back into force after it.
TEST_F(FaderTest, TheSmallestPriorityIsInForceAndOfEqualOnesTheLastPushed) {
  for (const bool low_first : {false, true}) {
    auto five = std::make_shared<int>(5);
    auto three = std::make_shared<int>(3);
    if (low_first) {
      actor_->push_fade(three, kAtOnce, kAtOnce, 3, 0.6);
      actor_->push_fade(five, kAtOnce, kAtOnce, 5, 0.2);
    } else {
      actor_->push_fade(five, kAtOnce, kAtOnce, 5, 0.2);
      actor_->push_fade(three, kAtOnce, kAtOnce, 3, 0.6);
    }
    EXPECT_EQ(Factor(), 0.6) << low_first;
    Steps(1);
    EXPECT_EQ(Factor(), 0.6) << low_first;
    three.reset();
    Steps(1);
    EXPECT_EQ(Factor(), 0.2) << low_first;
    five.reset();
    // The first step returns the factor to 1 at once, and the second lets the fader leave.
    Steps(2);
    ASSERT_FALSE(actor_->fader);
  }

  auto first = std::make_shared<int>(1);
  auto second = std::make_shared<int>(2);
  actor_->push_fade(first, kAtOnce, kAtOnce, 4, 0.3);
  actor_->push_fade(second, kAtOnce, kAtOnce, 4, 0.7);
  EXPECT_EQ(Factor(), 0.7);
  second.reset();
  Steps(1);
  EXPECT_EQ(Factor(), 0.3);
}

// A show is a request for full opacity. At priority -2 it covers the fade at 0 without removing
// it, so the fader stays on at factor 1. While the show is in force has_live_request answers
// false, though the fade's owner still lives.
TEST_F(FaderTest, AShowOverAFadeHoldsFullOpacityUntilItsOwnerGoes) {
  auto fade = std::make_shared<int>(0);
  actor_->push_fade(fade, kAtOnce, kAtOnce, 0, 0.0);
  EXPECT_EQ(Factor(), 0.0);
  auto show = std::make_shared<int>(0);
  actor_->show(show, kAtOnce, kAtOnce, -2);
  EXPECT_EQ(Factor(), 1.0) << "an immediate show applies within the call";
  EXPECT_FALSE(actor_->fader->has_live_request());
  Steps(2);
  EXPECT_EQ(Factor(), 1.0);
  ASSERT_TRUE(actor_->fader);
  show.reset();
  Steps(1);
  EXPECT_EQ(Factor(), 0.0) << "the fade resumes";
  EXPECT_TRUE(actor_->fader->has_live_request());
}

// Targets are limited to 0 through 1 when they are stored, and NaN becomes 0, so the request
// itself already holds the corrected value. An approach of 0, -1 or NaN seconds sets the factor
// before any step has run.
TEST_F(FaderTest, TargetsAreClampedAndApproachesNotAboveZeroApplyWithinThePush) {
  struct Case {
    double target;
    double factor;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Case& c : {Case{1.5, 1.0}, Case{-0.2, 0.0}, Case{nan, 0.0}, Case{0.4, 0.4}}) {
    auto owner = std::make_shared<int>(0);
    actor_->push_fade(owner, kAtOnce, kAtOnce, 0, c.target);
    EXPECT_EQ(actor_->fader->requests.front().target, c.factor) << c.target;
    EXPECT_EQ(Factor(), c.factor) << c.target;
    owner.reset();
    Steps(2);
    ASSERT_FALSE(actor_->fader);
  }
  for (const double seconds : {0.0, -1.0, nan}) {
    auto owner = std::make_shared<int>(0);
    actor_->push_fade(owner, Seconds(seconds), Seconds(1.0), 0, 0.25);
    EXPECT_EQ(Factor(), 0.25) << seconds;
    owner.reset();
    // Eight steps cover a full second of return, and the ninth leaves room for the fader to go.
    Steps(9);
    ASSERT_FALSE(actor_->fader) << seconds;
  }
}

// Neither an empty owner nor one that has already died creates a fader. The second pointer dies at
// once because the temporary it was made from ends with its own statement.
TEST_F(FaderTest, AnExpiredOwnerAddsNothingAndEmptyOwnersLeaveFromTheBack) {
  actor_->push_fade(std::weak_ptr<const void>(), kAtOnce, kAtOnce, 0, 0.0);
  const std::weak_ptr<const void> gone = std::make_shared<int>(0);
  actor_->show(gone, kAtOnce, kAtOnce, 0);
  EXPECT_FALSE(actor_->fader);

  auto owner = std::make_shared<int>(0);
  actor_->push_fade(owner, Seconds(1.0), Seconds(1.0), 0, 0.0);
  // Pushes on the fader itself, to see what an empty owner does beside a live request. Its entry
  // does not remain in the list, and its target of 0.5 is not applied.
  actor_->fader->push(std::weak_ptr<const void>(), 9, true, kAtOnce, kAtOnce, 0.5);
  EXPECT_EQ(actor_->fader->requests.size(), 1u);
  EXPECT_LT(Factor(), 1.0) << "the request then in front was applied, at its own speed";
  // With one second for the whole range, a fall of less than 0.001 means under a millisecond of
  // fading.
  EXPECT_GT(Factor(), 0.999);
}

// Had the three frozen steps counted, the factor would have gone from 0.75 to 0 instead of
// staying.
TEST_F(FaderTest, FrozenStepsLeaveTheFactorAlone) {
  auto owner = std::make_shared<int>(0);
  actor_->push_fade(owner, Seconds(0.5), Seconds(0.5), 0, 0.0);
  Steps(1);
  EXPECT_EQ(Factor(), 0.75);
  rig_->halt(true);
  Steps(3);
  EXPECT_EQ(Factor(), 0.75);
  rig_->halt(false);
  Steps(1);
  EXPECT_EQ(Factor(), 0.5);
}

// The test keeps only a weak and a raw pointer, so the actor's reference is the last one. The
// first step returns the factor to 1; the second makes the actor drop the fader while step is
// still running. After that raw must not be used.
TEST_F(FaderTest, AFaderTheActorDropsInsideItsOwnStepEndsCleanly) {
  auto owner = std::make_shared<int>(0);
  actor_->push_fade(owner, kAtOnce, kAtOnce, 0, 0.5);
  owner.reset();
  std::weak_ptr<actor_t::fader_t> fader = actor_->fader;
  // The actor holds the only reference: the step that finishes the fader releases it.
  actor_t::fader_t* const raw = actor_->fader.get();
  raw->step(kEighth);
  EXPECT_EQ(*raw->factor, 1.0);
  raw->step(kEighth);
  EXPECT_FALSE(actor_->fader);
  EXPECT_TRUE(fader.expired());
}

// Requests are pushed before counting starts, and the fader is stepped directly so that the rest
// of the rig adds nothing to the count. Releasing the owner midway also covers the change from the
// fade to the show.
TEST_F(FaderTest, AStepAllocatesNothing) {
  auto owner = std::make_shared<int>(0);
  auto show = std::make_shared<int>(0);
  actor_->push_fade(owner, Seconds(1.0), Seconds(1.0), 0, 0.0);
  actor_->show(show, Seconds(1.0), Seconds(1.0), 2);
  actor_t::fader_t& fader = *actor_->fader;
  std::size_t allocations = 0;
  {
    const test_support::AllocationCount counting;
    fader.step(kEighth);
    fader.step(kEighth);
    owner.reset();
    fader.step(kEighth);
    // Taken inside the block, while the counter exists; the expectations stay outside so that
    // their own allocations are not counted.
    allocations = counting.count();
  }
  EXPECT_EQ(allocations, 0u);
  // Two steps of fading give 0.75, and one step of the show's approach adds 0.125.
  EXPECT_EQ(Factor(), 0.875) << "the show in force brings the figure back";
}

}  // namespace
