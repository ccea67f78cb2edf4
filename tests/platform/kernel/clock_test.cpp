/*
 * Checks the time calls against a clock the test moves by hand, so the expected values are exact.
 * The manual clock starts at zero and feeds the performance counter and the millisecond calls
 * alike. Failure and sleep recording are separate switches, which the tests turn off again
 * themselves.
 */
#include "platform/kernel/clock.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

TEST(Clock, ManualClockDrivesEveryTimeCall) {
  platform::test::ManualClock clock;
  clock.AdvanceMilliseconds(1500);
  LARGE_INTEGER count{}, frequency{};
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  ASSERT_TRUE(QueryPerformanceCounter(&count));
  EXPECT_EQ(frequency.QuadPart, 10'000'000);
  // At 10,000,000 ticks a second, one millisecond is 10,000 ticks, so 1500 ms gives 15,000,000.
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
  // Compared with the starting depth, so periods already open do not matter.
  const int depth = platform::test::TimerPeriodDepth();
  EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
  EXPECT_EQ(platform::test::TimerPeriodDepth(), depth + 1);
  EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
  EXPECT_EQ(platform::test::TimerPeriodDepth(), depth);
}

TEST(Clock, RecordedSleepsDoNotWait) {
  platform::test::ManualClock clock;
  platform::test::RecordSleeps(true);
  // Each request must be recorded before the next is made, so a recorder that fails stops the
  // test at once instead of blocking on the minute-long request.
  const std::vector<DWORD> asked{50, 0, 60'000};
  for (std::size_t i = 0; i < asked.size(); ++i) {
    Sleep(asked[i]);
    ASSERT_EQ(platform::test::RecordedSleeps().size(), i + 1) << "Sleep waited instead of recording";
  }
  EXPECT_EQ(platform::test::RecordedSleeps(), asked);
  EXPECT_EQ(timeGetTime(), 0u) << "the clock did not move";
  platform::test::RecordSleeps(false);
  // Switching the recording off also empties the list.
  EXPECT_TRUE(platform::test::RecordedSleeps().empty());
}
