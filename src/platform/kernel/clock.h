// The one clock behind QueryPerformanceCounter, timeGetTime and GetTickCount.
// Tests may replace its source and make the performance counter fail.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/kernel/types.h"

BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
DWORD timeGetTime();
DWORD GetTickCount();
ULONGLONG GetTickCount64();

constexpr UINT TIMERR_NOERROR = 0;
constexpr UINT TIMERR_NOCANDO = 97;
UINT timeBeginPeriod(UINT period);
UINT timeEndPeriod(UINT period);

void Sleep(DWORD milliseconds);

namespace platform::test {
// Replaces the clock's source: a function giving monotonic nanoseconds. An empty function
// restores the steady system clock.
void SetClockSource(std::function<std::int64_t()> nanoseconds);
// While set, QueryPerformanceCounter and QueryPerformanceFrequency fail (return FALSE).
void SetPerformanceCounterFails(bool fails);
// Number of timeBeginPeriod calls not yet matched by timeEndPeriod.
int TimerPeriodDepth();
// While on, Sleep records its argument instead of waiting (Sleep(0) included); switching it on
// empties the record.
void RecordSleeps(bool on);
std::vector<DWORD> RecordedSleeps();

// A hand-driven clock for tests: starts at zero, moves only when told; uninstalls itself.
class ManualClock {
 public:
  ManualClock();
  ~ManualClock();
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;
  void AdvanceMilliseconds(std::int64_t ms) { nanoseconds_ += ms * 1'000'000; }
  void AdvanceNanoseconds(std::int64_t ns) { nanoseconds_ += ns; }
  std::int64_t Nanoseconds() const { return nanoseconds_; }

 private:
  std::int64_t nanoseconds_ = 0;
};
}  // namespace platform::test

namespace platform {
// Monotonic nanoseconds from the current clock source.
std::int64_t ClockNanoseconds();
}  // namespace platform
