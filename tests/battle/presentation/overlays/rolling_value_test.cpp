// The counting figure: first values, immediate values and the roll toward the target.
#include "battle/presentation/overlays/rolling_value.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using tovrane::Interface::rolling_value_t;

// Pins down a displayed number that chases its target. A set call stores the target and either
// shows it at once, on the first call or when asked to, or starts a roll that step carries out
// frame by frame. Step answers true when the whole part of the shown number changed; an immediate
// set after the first leaves such a change for the next step to report, while the very first set
// does not.
TEST(RollingValue, AValueNeverShownJumpsWithoutRolling) {
  rolling_value_t value;
  EXPECT_EQ(value.target, -2147483647 - 1);
  EXPECT_TRUE(std::isnan(value.shown));
  value.set(40, false);
  EXPECT_EQ(value.shown, 40.0);
  EXPECT_FALSE(value.rolling);
  EXPECT_FALSE(value.step(1.0 / 60.0));
}

TEST(RollingValue, AnImmediateValueShowsAtOnceAndReportsOneChange) {
  rolling_value_t value;
  value.set(10, false);
  value.set(70, true);
  EXPECT_EQ(value.shown, 70.0);
  EXPECT_TRUE(value.step(1.0 / 60.0));
  EXPECT_FALSE(value.rolling);
  value.set(70, false);
  EXPECT_FALSE(value.rolling) << "an unchanged target does not roll";
}

TEST(RollingValue, ASetReportsWhetherItShowedTheValueAtOnce) {
  rolling_value_t value;
  EXPECT_TRUE(value.set(500, false)) << "the first set shows at once";
  EXPECT_FALSE(value.set(120, false)) << "a later set rolls";
  EXPECT_TRUE(value.rolling);
  EXPECT_TRUE(value.set(80, true)) << "an immediate set shows at once";
  EXPECT_EQ(value.shown, 80.0);
  EXPECT_TRUE(value.step(1.0 / 60.0)) << "and the next step reports the change";
  EXPECT_FALSE(value.step(1.0 / 60.0));
}

TEST(RollingValue, FiveHundredRollsToZeroAndSnapsOnTheFiftyNinthStep) {
  rolling_value_t value;
  value.set(500, false);
  value.set(0, false);
  int snapped_at = 0;
  double previous = value.shown;
  // The cap of 120 steps is two seconds at 60 steps a second. A roll that never settles leaves the
  // loop with snapped_at still 0 and fails below, instead of hanging the test.
  for (int step = 1; step <= 120 && value.rolling; ++step) {
    value.step(1.0 / 60.0);
    EXPECT_LE(value.shown, previous) << "never overshoots upward";
    EXPECT_GE(value.shown, 0.0) << "never overshoots past the target";
    previous = value.shown;
    if (!value.rolling) snapped_at = step;
  }
  EXPECT_EQ(snapped_at, 59);
  EXPECT_EQ(value.shown, 0.0);
}

TEST(RollingValue, AStepAnswersWhetherTheWholePartChanged) {
  rolling_value_t value;
  value.set(0, false);
  value.set(2, false);
  // 2^0.75 x 15 x 0.01 = 0.25: the whole part stays 0.
  EXPECT_FALSE(value.step(0.01));
  EXPECT_TRUE(value.rolling);
  EXPECT_GT(value.shown, 0.0);
}

}  // namespace
