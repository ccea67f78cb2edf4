// Counts read from a request.
#include "effect/factory/effect_request.h"

#include <limits>

namespace tovrane {

std::int32_t SaturatingCount(const float value) {
  if (!(value > 0.0f)) return 0;  // NaN and negatives
  if (value >= static_cast<float>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace tovrane
