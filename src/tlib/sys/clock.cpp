// The high-resolution clock. The platform is NT 10, so the counter is always tried first.
#include "tlib/sys/clock.h"

#include "platform/kernel/clock.h"

namespace tovrane {
// Picks the time source once: the performance counter if both queries work, else the millisecond
// timer. Read measures from the start values taken here and passes the result through last_, which
// all threads share. The start tick is taken in either case, because Read falls back to the timer
// whenever a counter query fails.
HighResolutionClock::HighResolutionClock() {
  LARGE_INTEGER frequency{}, count{};
  if (QueryPerformanceFrequency(&frequency) && static_cast<double>(frequency.QuadPart) > 0.0 &&
      QueryPerformanceCounter(&count)) {
    use_counter_ = true;
    frequency_ = static_cast<double>(frequency.QuadPart);
    start_count_ = count.QuadPart;
  } else {
    holds_timer_period_ = timeBeginPeriod(1) == TIMERR_NOERROR;
  }
  start_tick_ = timeGetTime();
}

HighResolutionClock::~HighResolutionClock() {
  if (holds_timer_period_) timeEndPeriod(1);
}

double HighResolutionClock::Read() {
  double elapsed;
  LARGE_INTEGER count{};
  if (use_counter_ && QueryPerformanceCounter(&count)) {
    elapsed = static_cast<double>(count.QuadPart - start_count_) / frequency_;
  } else {
    // The unsigned 32-bit difference stays right when the tick count wraps to 0 between start and
    // now.
    elapsed = static_cast<double>(static_cast<DWORD>(timeGetTime() - start_tick_)) * 0.001;
  }
  double last = last_.load(std::memory_order_relaxed);
  // A failed exchange reloads last, so the loop ends either by storing this thread's larger time
  // or by returning a time at least as large that another thread stored.
  while (elapsed > last) {
    if (last_.compare_exchange_weak(last, elapsed, std::memory_order_relaxed)) return elapsed;
  }
  return last;
}
}  // namespace tovrane

double GetHighResolutionTime() {
  static tovrane::HighResolutionClock clock;
  return clock.Read();
}
