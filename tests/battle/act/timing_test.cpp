// The action's timing record: the time of each moment, and its fill from the animation's five
// values, an approach, the flag word and the motion's own adjustments; the values read from the
// user's actor.
#include "battle/act/timing.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "battle/act/action.h"
#include "battle/presentation/actor/actor_fixture.h"

namespace {

namespace act = tovrane::battle::act;
using tovrane::gameid::UNIT_ID;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Each field holds its own number, so a moment that reads the wrong field shows up at once. Moment
// 8 has no field: it is moment 7 plus one frame of 1/30 s, here 7.0333. Any index outside 1 to 8
// must answer 0, and the largest unsigned value checks that a wrapped index does too.
TEST(ActTimingMoments, EachMomentReadsItsFieldAndMoment8IsOneFrameAfter7) {
  act::timing_t timing;
  timing.moment1 = 1.0;
  timing.moment2 = 2.0;
  timing.moment3 = 3.0;
  timing.moment4 = 4.0;
  timing.moment5 = 5.0;
  timing.moment6 = 6.0;
  timing.moment7 = 7.0;
  EXPECT_EQ(timing.moment_time(0), 0.0);
  for (std::uint32_t moment = 1; moment <= 7; ++moment) EXPECT_EQ(timing.moment_time(moment), moment);
  EXPECT_EQ(timing.moment_time(8), 7.0 + 1.0 / 30.0);
  EXPECT_EQ(timing.moment_time(9), 0.0);
  EXPECT_EQ(timing.moment_time(0xFFFFFFFFu), 0.0);
}

// One fill: the animation's values, the action's approach (distance and seconds per cell, or
// none) and flag word, and what the record holds afterwards.
struct fill_case_t {
  const char* name;
  std::array<double, 5> animation;
  bool approach;
  float distance, seconds_per_cell;
  std::uint32_t flag_word;
  double moment1, moment2, moment3, moment4, moment5, moment6, moment7, hit_end, approach_time;
};

// The smallest double above 0. It is what a moment 5 of 0 becomes once it is pushed strictly past
// a moment 3 of 0.
const double kAbove0 = std::nextafter(0.0, kInfinity);

class ActTimingFill : public ::testing::TestWithParam<fill_case_t> {};

// The first animation value feeds moment 1, the second moment 3, the third moment 5 and the fourth
// moments 6 and 7. An approach moves the old moment 1 to moment 2 and adds its own time in front,
// and later moments are then raised to at least the new moment 1. They are not shifted by the
// approach.
TEST_P(ActTimingFill, TheRecordFollowsTheAnimationTheApproachAndTheRules) {
  const fill_case_t& c = GetParam();
  act::action_t action;
  action.flag_word = c.flag_word;
  // Without a record the action has no approach: the approach time and moment 2 stay 0.
  if (c.approach) {
    action.approach_record = std::make_unique<act::approach_record_t>();
    action.approach_record->distance = c.distance;
    action.approach_record->seconds_per_cell = c.seconds_per_cell;
  }
  act::timing_t timing;
  act::fill_timing(timing, c.animation, action, nullptr);
  // The tolerance is needed because the speeds are floats: 0.1f widened to double is not 0.1. It
  // also hides the single step by which moment 5 may lie above moment 3, so that order gets its
  // own strict test below.
  const auto check = [](const char* field, double expected, double actual) {
    EXPECT_NEAR(actual, expected, 1e-6) << field;
  };
  check("moment1", c.moment1, timing.moment1);
  check("moment2", c.moment2, timing.moment2);
  check("moment3", c.moment3, timing.moment3);
  check("moment4", c.moment4, timing.moment4);
  check("moment5", c.moment5, timing.moment5);
  check("moment6", c.moment6, timing.moment6);
  check("moment7", c.moment7, timing.moment7);
  check("hit_end", c.hit_end, timing.hit_end);
  check("approach", c.approach_time, timing.approach);
  EXPECT_GT(timing.moment5, timing.moment3) << "moment 5 ends strictly after moment 3";
  // The fifth value passes through unchanged, whatever the approach or the flags do, so it is
  // compared exactly.
  EXPECT_EQ(timing.fifth, c.animation[4]);
}

// In the nine-cell case, moment 1 is 0.2 + 0.57 = 0.77 and moment 2 keeps 0.2. The animation's
// 0.3, 0.5 and 0.4 all lie below 0.77 and are raised to it, while an end of 1.5 stays. The hit end
// is then moment 5 - moment 3 + moment 2 = 0.2. In the cases without an approach it equals moment
// 5: 0.6 when the animation's end caps the 0.9, and 0.9 when flag bit 1 lifts that cap.
INSTANTIATE_TEST_SUITE_P(
    Cases, ActTimingFill,
    ::testing::Values(
        fill_case_t{"NoAnimation", {0, 0, 0, 0, 0}, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        fill_case_t{"Moment5KeptWithinTheAnimation", {0.2, 0.4, 0.9, 0.6, 1}, false, 0, 0, 0, 0.2, 0, 0.4, 0.6, 0.6,
                    0.6, 0.6, 0.6, 0},
        fill_case_t{"FlagWordBit1LetsMoment5PassMoment6", {0.2, 0.4, 0.9, 0.6, 1}, false, 0, 0, 2, 0.2, 0, 0.4, 0.9,
                    0.9, 0.6, 0.6, 0.9, 0},
        fill_case_t{"ApproachOfOneCell", {0, 0, 0, 0, 0}, true, 1.0f, 0.1f, 0, 0.17, 0, 0.17, 0.17, 0.17, 0.17,
                    0.17, 0.0, 0.17},
        fill_case_t{"ApproachOfNineCells", {0.2, 0.3, 0.5, 0.4, 1}, true, 9.0f, 0.1f, 0, 0.77, 0.2, 0.77, 0.77,
                    0.77, 0.77, 0.77, 0.2, 0.57},
        fill_case_t{"ApproachLongerThanTheAnimationKeepsItsEnd", {0.2, 0.3, 0.5, 1.5, 1}, true, 9.0f, 0.1f, 0, 0.77,
                    0.2, 0.77, 0.77, 0.77, 1.5, 1.5, 0.2, 0.57},
        fill_case_t{"ApproachWithBrokenSpeedsLastsTheLeastTime", {0, 0, 0, 0, 0}, true, 5.0f,
                    std::numeric_limits<float>::quiet_NaN(), 0, 0.17, 0, 0.17, 0.17, 0.17, 0.17, 0.17, 0.0, 0.17}),
    [](const ::testing::TestParamInfo<fill_case_t>& info) { return std::string(info.param.name); });

// The motion's callback runs in the middle of the fill: after the approach is worked in, but
// before moment 5 is pushed past moment 3 and the hit end is made relative. Whatever the callback
// writes must still go through those last steps.
TEST(ActTimingFillSteps, TheMotionsPreparationSeesTheApproachAndItsMovesAreKeptInOrder) {
  act::action_t action;
  action.approach_record = std::make_unique<act::approach_record_t>();
  action.approach_record->distance = 9.0f;
  action.approach_record->seconds_per_cell = 0.1f;
  act::timing_t seen;
  act::timing_t timing;
  act::fill_timing(timing, {0.0, 0.0, 0.0, 0.0, 0.0}, action, [&seen](act::timing_t& prepared) {
    // A copy is kept because the lines below change the record itself, and the test needs the
    // state as the callback first got it.
    seen = prepared;
    prepared.moment5 = 0.1;  // below moment 3: moved up again
    prepared.moment6 = 2.0;
    prepared.moment7 = 2.5;
  });
  EXPECT_NEAR(seen.approach, 0.57, 1e-6);
  EXPECT_EQ(seen.moment1, seen.approach);
  EXPECT_EQ(seen.moment3, seen.approach);
  EXPECT_EQ(seen.moment4, seen.approach);
  // Moments 3 and 5 are still equal here, which shows that the strict order is enforced only after
  // the callback.
  EXPECT_EQ(seen.moment5, seen.approach);
  EXPECT_EQ(seen.hit_end, seen.approach);
  EXPECT_EQ(seen.moment2, 0.0);
  // The callback's 0.1 lies below moment 3 at 0.57, so moment 5 ends one double step above moment
  // 3. The 2.0 and 2.5 already come later and are kept.
  EXPECT_EQ(timing.moment5, std::nextafter(timing.moment3, kInfinity));
  EXPECT_EQ(timing.moment6, 2.0);
  EXPECT_EQ(timing.moment7, 2.5);
  // Worked out from the final moment 5, so a callback that moves that moment moves the hit end
  // with it. With moment 2 at 0, only the one tiny step is left.
  EXPECT_EQ(timing.hit_end, timing.moment5 - timing.moment3 + timing.moment2);
}

// Moments 3 and 5 both start at 0.5. Moment 4 and the hit end must take the value of moment 5
// after its push, not the 0.5 from before it, which is why these comparisons are exact.
TEST(ActTimingFillSteps, EqualMoments3And5EndWithMoment5JustAbove) {
  act::action_t action;
  act::timing_t timing;
  act::fill_timing(timing, {0.1, 0.5, 0.5, 1.0, 1.0}, action, nullptr);
  EXPECT_EQ(timing.moment3, 0.5);
  EXPECT_EQ(timing.moment5, std::nextafter(0.5, kInfinity));
  EXPECT_EQ(timing.moment4, timing.moment5);
  EXPECT_EQ(timing.hit_end, timing.moment5);
  EXPECT_EQ(timing.moment7, 1.0);
  EXPECT_EQ(timing.react_span, 0.0);
}

// The table above accepts 0 for this case within its tolerance; here the exact value is pinned, so
// dropping the push past moment 3 would fail.
TEST(ActTimingFillSteps, WithoutAnimationMoment5IsTheSmallestTimeAfterTheStart) {
  act::action_t action;
  act::timing_t timing;
  act::fill_timing(timing, {0.0, 0.0, 0.0, 0.0, 0.0}, action, nullptr);
  EXPECT_EQ(timing.moment5, kAbove0);
  EXPECT_EQ(timing.hit_end, kAbove0);
}

class ActTimingActor : public actor_fixture::ActorTest {};

// The overload that takes the actor facade must give the same record as fetching the five values
// by hand and passing them in.
TEST_F(ActTimingActor, TheValuesComeFromTheUsersActorAndAreZeroWithoutTheAnimation) {
  WriteLooks();
  ASSERT_TRUE(Add(2, 2, 5, 5));
  const auto& facade = rig_->make_interface();
  act::action_t action;
  action.user.unit = UNIT_ID{2};
  const std::array<double, 5> values = facade.motion_record(UNIT_ID{2}, tovrane::string_t("DAMAGE"));
  // Guards the comparison below: if the values were all zero, two empty records would agree and
  // prove nothing.
  ASSERT_NE(values, (std::array<double, 5>{})) << "the walker's damage animation has timings";
  act::timing_t from_actor, from_values;
  act::fill_timing(from_actor, facade, action, tovrane::string_t("DAMAGE"), nullptr);
  act::fill_timing(from_values, values, action, nullptr);
  EXPECT_EQ(from_actor.moment1, from_values.moment1);
  EXPECT_EQ(from_actor.moment5, from_values.moment5);
  EXPECT_EQ(from_actor.moment7, from_values.moment7);
  EXPECT_EQ(from_actor.fifth, values[4]);

  // An actor whose look has nothing to load has no animation at all; a unit without actor neither.
  ASSERT_TRUE(Add(3, 3, 6, 6));
  // Both units must fall back to five zero values, so the record equals that of an action without
  // animation, down to moment 5 at the smallest double above 0.
  for (const UNIT_ID unit : {UNIT_ID{3}, UNIT_ID{9}}) {
    action.user.unit = unit;
    act::timing_t missing;
    act::fill_timing(missing, facade, action, tovrane::string_t("DAMAGE"), nullptr);
    EXPECT_EQ(missing.moment1, 0.0);
    EXPECT_EQ(missing.moment3, 0.0);
    EXPECT_EQ(missing.moment6, 0.0);
    EXPECT_EQ(missing.fifth, 0.0);
    EXPECT_EQ(missing.moment5, kAbove0);
  }
}

}  // namespace
