// The counting figure's roll.
#include "battle/presentation/overlays/rolling_value.h"

#include <algorithm>
#include <cmath>

namespace tovrane::Interface {

// Keeps a gauge's whole-number target and the fractional value shown: `set` stores the target and
// `step` closes part of the gap, reporting when the displayed whole number changes.
bool rolling_value_t::set(const std::int32_t value, const bool immediate) {
  target = value;
  if (std::isnan(shown)) {
    shown = target;
    rolling = false;
    return true;
  }
  if (immediate) {
    shown = target;
    rolling = true;
    return true;
  }
  rolling = shown != static_cast<double>(target);
  return false;
}

bool rolling_value_t::step(const double seconds) {
  if (!rolling) return false;
  const double d = static_cast<double>(target) - shown;
  if (std::abs(d) < 1.0) {
    shown = target;
    rolling = false;
    return true;
  }
  const double before = std::trunc(shown);
  // A gap of 16 over 0.1 seconds moves 8 x 0.1 x 15 = 12; the cap at the gap prevents overshoot on
  // long frames.
  const double distance = std::min(std::abs(d), std::pow(std::abs(d), 0.75) * seconds * 15.0);
  shown += d < 0.0 ? -distance : distance;
  return std::trunc(shown) != before;
}

}  // namespace tovrane::Interface
