// Tween items: construction (blocking, magnitude, queued time) and the progress curve.
#include "script/scene/objects/tween_item.h"

#include <gtest/gtest.h>

#include <string>

#include "script/state/scene_state.h"

namespace {

using tovrane::script::TweenItem;
using tovrane::script::tween_make_float;
using tovrane::script::tween_make_int;
using tovrane::script::tween_progress;

// Making items adds to the wait total and the progress reads the skip flag, both in the shared
// scene state, so it is reset on both sides of each test.
class TweenItemTest : public ::testing::Test {
 protected:
  void SetUp() override { tovrane::script::test::ResetSceneState(); }
  void TearDown() override { tovrane::script::test::ResetSceneState(); }
};

struct ProgressCase {
  std::string name;
  int ease;
  double duration;
  double first_dt;   // the step that starts the clock
  double second_dt;  // the step whose progress is checked
  bool skipping;
  float expected;
};

class TweenProgressTest : public TweenItemTest, public ::testing::WithParamInterface<ProgressCase> {};

// The first step returns 0 whatever its length, except that a zero duration is finished at once
// and returns 1. The second step gives the value under test.
TEST_P(TweenProgressTest, ProgressAfterTwoSteps) {
  const ProgressCase& c = GetParam();
  TweenItem item = tween_make_float(1, c.ease, c.duration, 0.0f, 10.0f);
  EXPECT_EQ(tween_progress(item, c.first_dt), c.duration == 0.0 ? 1.0f : 0.0f);
  // Set only after the first step, so the check above still sees the normal start even in the
  // skipping case.
  tovrane::script::scene_state().flags.MsgSkipFlag = c.skipping ? 1 : 0;
  EXPECT_NEAR(tween_progress(item, c.second_dt), c.expected, 1e-6);
}

// The first step returns 0, yet its time counts: 5 s and then 0 s on a 2 s item gives 1. A
// duration of -4 runs over 4 s, so 1 s gives 0.25. At half time, ease 1 lags at 1/3 and ease -1
// leads at 2/3, mirrored around the linear 0.5. Seven seconds on a 1 s item stays at 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, TweenProgressTest,
    ::testing::Values(ProgressCase{"FirstStepOnlyStartsTheClock", 0, 2.0, 5.0, 0.0, false, 1.0f},
                      ProgressCase{"LinearAtHalfTime", 0, 2.0, 0.0, 1.0, false, 0.5f},
                      ProgressCase{"EaseInAtHalfTime", 1, 2.0, 0.0, 1.0, false, 1.0f / 3.0f},
                      ProgressCase{"EaseOutAtHalfTime", -1, 2.0, 0.0, 1.0, false, 2.0f / 3.0f},
                      ProgressCase{"UntimedRunsOverItsMagnitude", 0, -4.0, 0.0, 1.0, false, 0.25f},
                      ProgressCase{"SkippingGivesOne", 1, 2.0, 0.0, 0.1, true, 1.0f},
                      ProgressCase{"ZeroDurationIsDone", 0, 0.0, 0.0, 0.0, false, 1.0f},
                      ProgressCase{"PastTheEndIsOne", -3, 1.0, 0.0, 7.0, false, 1.0f}),
    [](const auto& info) { return info.param.name; });

// Even 100 s on a half-second item returns 0 the first time. A negative step is a reset: it
// returns 0 and clears both the started mark and the elapsed time, so the item can run again from
// the beginning.
TEST_F(TweenItemTest, AFirstStepGivesZeroWhateverItsLength) {
  TweenItem item = tween_make_int(3, 7, 0.5);
  EXPECT_EQ(tween_progress(item, 100.0), 0.0f);
  EXPECT_EQ(item.started, 1);
  EXPECT_EQ(tween_progress(item, -1.0), 0.0f);  // a reset
  EXPECT_EQ(item.started, 0);
  EXPECT_EQ(item.elapsed, 0.0);
}

// The sign of the duration decides blocking: 1.5 blocks, while -2.0 does not and is stored as 2.0.
// Both lengths are added to the wait total, 1.5 + 2.0 = 3.5, so an item that does not block still
// counts there.
TEST_F(TweenItemTest, ConstructionSetsFlagsOperandsAndQueuesTheDurations) {
  const TweenItem timed = tween_make_float(5, 2, 1.5, 0.25f, 0.75f);
  EXPECT_EQ(timed.flags, tovrane::script::kTweenActive | tovrane::script::kTweenBlocking);
  EXPECT_EQ(timed.type, 5);
  EXPECT_EQ(timed.a.as_float(), 0.25f);
  EXPECT_EQ(timed.b, 0.75f);
  EXPECT_EQ(timed.easing, 2);
  const TweenItem untimed = tween_make_int(9, -12, -2.0);
  EXPECT_EQ(untimed.flags, tovrane::script::kTweenActive);
  EXPECT_EQ(untimed.duration, 2.0);
  EXPECT_EQ(untimed.a.as_int(), -12);
  EXPECT_EQ(untimed.b, 0.0f);
  EXPECT_EQ(untimed.easing, 0);
  EXPECT_EQ(tovrane::script::scene_state().wait_total, 3.5);
}

// Flags are reached by number through a pointer to their word. 26 is the last valid number, and -1
// and 27 give null, so a caller has to check before writing. This test has no fixture and resets
// the shared state itself.
TEST(SceneSystemFlagsTest, NumbersReachTheirNamedWords) {
  tovrane::script::test::ResetSceneState();
  *tovrane::script::system_flag(14) = 1;
  *tovrane::script::system_flag(26) = 1;
  EXPECT_EQ(tovrane::script::scene_state().flags.MsgSkipFlag, 1);
  EXPECT_EQ(tovrane::script::scene_state().flags.DebugMsgFlag, 1);
  EXPECT_EQ(tovrane::script::system_flag(-1), nullptr);
  EXPECT_EQ(tovrane::script::system_flag(27), nullptr);
  tovrane::script::test::ResetSceneState();
}

}  // namespace
