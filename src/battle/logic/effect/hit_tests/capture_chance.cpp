// The capture chance curve.
#include "battle/logic/effect/hit_tests/capture_chance.h"

#include <algorithm>
#include <limits>

#include "data/config/bt_config.h"
#include "data/progress/valet_table.h"

namespace tovrane::battle::logic {

namespace {

// Computes a capture's probability in two stages: a base read from the record's curve over the
// tries, then a factor for a target whose HP share is above the configured threshold.
constexpr std::int32_t kDyingShareConfig = 26;
constexpr double kDyingShareDefault = 0.2;

// x clamped between two ends given in either order; NaN stays NaN.
template <class T>
T clamp_between(const T x, const T a, const T b) {
  const T lo = std::min(a, b);
  const T hi = std::max(a, b);
  return x < lo ? lo : (x > hi ? hi : x);
}

}  // namespace

double capture_chance(const info::captureinf_t& record, const std::int32_t tries, const double hp, const double max_hp) {
  const double first = record.field<float>(12);
  const double last = record.field<float>(16);
  const float high = record.field<float>(20);
  const float low = record.field<float>(24);
  const std::int32_t steps = capture_try_limit(record);
  double base = last;
  // A one-step curve would divide by zero below, so it keeps the last end. With ends 0.2 and 0.8
  // and 4 steps, try 2 gives 0.2 + 0.6 / 3 = 0.4.
  if (!data::valet_exists(record.captured_as()) && steps != 1) {
    base = first + (last - first) * (static_cast<double>(tries) - 1.0) / (static_cast<double>(steps) - 1.0);
  }
  base = clamp_between(base, first, last);
  const double share = clamp_between(hp / std::max(1.0, max_hp), 0.0, 1.0);
  const double threshold = btconfig_double(kDyingShareConfig, kDyingShareDefault);
  // Written negated so that a NaN share also returns the plain base.
  if (!(share > threshold)) return base;
  const double span = std::max(std::numeric_limits<double>::min(), 1.0 - threshold);
  // With low 1.0, high 0.2 and threshold 0.2, a share of 0.6 gives 1.0 - 0.8 * 0.4 / 0.8 = 0.6.
  const auto factor = static_cast<float>(low + (high - low) * static_cast<float>(share - threshold) / static_cast<float>(span));
  return static_cast<double>(clamp_between(factor, high, low)) * base;
}

}  // namespace tovrane::battle::logic
