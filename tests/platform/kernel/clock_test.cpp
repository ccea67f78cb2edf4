#include "platform/kernel/clock.h"

#include <gtest/gtest.h>

TEST(Clock, ManualClockDrivesEveryTimeCall) {
  platform::test::ManualClock clock;
  clock.AdvanceMilliseconds(1500);
  LARGE_INTEGER count{}, frequency{};
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  ASSERT_TRUE(QueryPerformanceCounter(&count));
  EXPECT_EQ(frequency.QuadPart, 10'000'000);
  EXPECT_EQ(count.QuadPart, 15'000'000);
  EXPECT_EQ(timeGetTime(), 1500u);
  EXPECT_EQ(GetTickCount(), 1500u);
}

TEST(Clock, PerformanceCounterFailureIsControllable) {
  platform::test::SetPerformanceCounterFails(true);
  LARGE_INTEGER count{};
  EXPECT_FALSE(QueryPerformanceCounter(&count));
  EXPECT_FALSE(QueryPerformanceFrequency(&count));
  platform::test::SetPerformanceCounterFails(false);
  EXPECT_TRUE(QueryPerformanceCounter(&count));
}

TEST(Clock, TimerPeriodsPairUp) {
  const int depth = platform::test::TimerPeriodDepth();
  EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
  EXPECT_EQ(platform::test::TimerPeriodDepth(), depth + 1);
  EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
  EXPECT_EQ(platform::test::TimerPeriodDepth(), depth);
}
