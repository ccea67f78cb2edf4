// The process-wide clock in seconds: the performance counter when it works, else the
// millisecond timer with a 1 ms resolution held until exit. Never goes back.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/kernel/types.h"

// Seconds since the first call; never smaller than the previous result.
double GetHighResolutionTime();

namespace tovrane {
// One clock with its own start; GetHighResolutionTime reads the process's instance.
class HighResolutionClock {
 public:
  HighResolutionClock();
  // Gives back the 1 ms timer resolution when this clock took it.
  ~HighResolutionClock();
  HighResolutionClock(const HighResolutionClock&) = delete;
  HighResolutionClock& operator=(const HighResolutionClock&) = delete;

  double Read();
  bool UsesPerformanceCounter() const { return use_counter_; }

 private:
  bool use_counter_ = false;
  bool holds_timer_period_ = false;
  double frequency_ = 0.0;
  std::int64_t start_count_ = 0;
  DWORD start_tick_ = 0;
  std::atomic<double> last_{0.0};
};
}  // namespace tovrane
