// A hand-driven clock that the program's clock follows from the first step. The program's clock
// never goes back and counts from its first reading, which an earlier test of the same process
// may have taken from the real clock or from another hand-driven one: until the new clock passes
// that reading, time stands still.
#pragma once

#include <cstdint>

#include "platform/kernel/clock.h"
#include "tlib/sys/clock.h"

namespace test_support {

// Moves `clock` on until the program's clock reads past every earlier reading.
inline void AdvancePastEveryReading(platform::test::ManualClock& clock) {
  const double start = GetHighResolutionTime();
  for (std::int64_t step = 1'000'000'000; GetHighResolutionTime() <= start && step > 0; step *= 2) {
    clock.AdvanceNanoseconds(step);
  }
}

}  // namespace test_support
