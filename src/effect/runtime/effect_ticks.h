// The ticks of a period that one update of an effect passes: an effect that emits on every
// multiple of p seconds of its clock emits floor(c / p) - floor((c - dt) / p) times in the update
// that brings its clock from c - dt to c, so a long frame emits every mark it crossed at once.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace tovrane::efEffect {

// The multiples of `period` passed between clock - dt and clock; 0 for a period that is not
// above 0 (an emitter switched off) and for anything not a number.
inline std::int32_t TicksOfPeriod(const double clock, const double dt, const double period) {
  if (!(period > 0.0)) return 0;
  const double ticks = std::floor(clock / period) - std::floor((clock - dt) / period);
  if (!(ticks > 0.0)) return 0;
  constexpr double kMost = std::numeric_limits<std::int32_t>::max();
  return ticks >= kMost ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(ticks);
}

}  // namespace tovrane::efEffect
