// The high-resolution clock over a hand-driven platform clock.
#include "tlib/sys/clock.h"

#include <gtest/gtest.h>

#include "platform/kernel/clock.h"

namespace {
class HighResolutionClockTest : public ::testing::Test {
 protected:
  // The failure switch is global, so it is cleared even when a test stops early.
  void TearDown() override { platform::test::SetPerformanceCounterFails(false); }
  platform::test::ManualClock manual_;
};

TEST_F(HighResolutionClockTest, CountsSecondsFromItsStart) {
  // Time passes before the clock exists, so reading 0 afterwards shows that it measures from its
  // own construction.
  manual_.AdvanceMilliseconds(5000);
  tovrane::HighResolutionClock clock;
  EXPECT_TRUE(clock.UsesPerformanceCounter());
  EXPECT_EQ(clock.Read(), 0.0);
  manual_.AdvanceMilliseconds(1500);
  EXPECT_DOUBLE_EQ(clock.Read(), 1.5);
}

TEST_F(HighResolutionClockTest, NeverGoesBackWhenTheCounterFails) {
  tovrane::HighResolutionClock clock;
  // This is 1.5004 s, deliberately not a whole number of milliseconds. The fallback timer drops
  // the 0.4 ms and would step backwards if the last value were not kept.
  manual_.AdvanceNanoseconds(1'500'400'000);
  const double with_counter = clock.Read();
  EXPECT_NEAR(with_counter, 1.5004, 1e-9);
  platform::test::SetPerformanceCounterFails(true);
  // The millisecond timer says 1.500 s; the clock keeps its last, larger value.
  EXPECT_EQ(clock.Read(), with_counter);
  manual_.AdvanceMilliseconds(10);
  // The timer has reached 1510 whole milliseconds, which exceeds the kept 1.5004, so the clock
  // moves on again.
  EXPECT_NEAR(clock.Read(), 1.510, 1e-9);
  platform::test::SetPerformanceCounterFails(false);
  EXPECT_GE(clock.Read(), 1.510);
}

TEST_F(HighResolutionClockTest, UnusableCounterHoldsOneMillisecondResolutionUntilExit) {
  platform::test::SetPerformanceCounterFails(true);
  const int depth = platform::test::TimerPeriodDepth();
  {
    tovrane::HighResolutionClock clock;
    EXPECT_FALSE(clock.UsesPerformanceCounter());
    EXPECT_EQ(platform::test::TimerPeriodDepth(), depth + 1);
    manual_.AdvanceMilliseconds(250);
    EXPECT_DOUBLE_EQ(clock.Read(), 0.25);
  }
  EXPECT_EQ(platform::test::TimerPeriodDepth(), depth);
}

// This clock runs on real time and may have started long before, so order is checked and not
// values.
TEST(GlobalClock, ConsecutiveCallsNeverDecrease) {
  const double first = GetHighResolutionTime();
  EXPECT_GE(first, 0.0);
  EXPECT_GE(GetHighResolutionTime(), first);
}
}  // namespace
