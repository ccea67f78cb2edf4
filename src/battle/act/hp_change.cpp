// The shown HP change.
#include "battle/act/hp_change.h"

#include <algorithm>

#include "tlib/rounding.h"

namespace tovrane::battle::act {

std::int32_t hp_change_clamp(const hp_shown_t& change) {
  // Worked out in 64 bits from truncated values, so no difference overflows.
  const std::int64_t b = saturate_to_int32(change.before);
  const std::int64_t a = saturate_to_int32(change.after);
  const std::int64_t m = saturate_to_int32(change.max);
  const std::int64_t d = saturate_to_int32(change.change);
  // The real difference is the starting point, and it stays when no branch below applies: 30 HP
  // cut to 10 shows -20.
  std::int64_t shown = a - b;
  if (change.show_requested && d < 0) {
    shown = std::min(d, -b);
  } else if (change.show_requested && d > 0) {
    shown = std::max(d, m - b);
  } else if (d < 0 && a <= 0) {
    // With 30 HP before, 0 after and a change of -50, min(-50, -30) shows the full -50.
    shown = std::min(d, -b);
  } else if (d > 0 && a >= m) {
    // From 90 to a maximum of 100 with a heal of 50, max(50, 10) shows 50.
    shown = std::max(d, m - b);
  }
  return clamp_to_int32(shown);
}

std::int32_t hp_change_clamp(const hp_ex& change) {
  return hp_change_clamp(hp_shown_t{change.before, change.after, change.max, change.change, change.show_requested});
}

}  // namespace tovrane::battle::act
