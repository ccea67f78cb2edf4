// The counting figure of the battle's gauges: a whole-number target and the value shown, which
// rolls toward the target faster the further it is from it.
#pragma once

#include <cstdint>
#include <limits>

namespace tovrane::Interface {

class rolling_value_t {
 public:
  // Stores the target. A value never shown takes it at once, without rolling; `immediate` shows
  // it at once and still rolls once, so the next step reports the change; otherwise it rolls
  // exactly when the target differs from what is shown. Whether the value replaced the shown
  // one at once (the first set, or an immediate one).
  bool set(std::int32_t value, bool immediate);
  // Moves the shown value `seconds` further: by min(|d|, |d|^0.75 x seconds x 15) toward the
  // target, snapping once it is less than 1 away. Whether the whole part shown changed (a snap
  // always answers true); false while not rolling.
  bool step(double seconds);

  std::int32_t target = std::numeric_limits<std::int32_t>::min();
  double shown = std::numeric_limits<double>::quiet_NaN();
  bool rolling = false;
};

}  // namespace tovrane::Interface
