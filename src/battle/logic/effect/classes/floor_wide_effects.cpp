// The shared traits instances of the alert and the silence.
#include "battle/logic/effect/classes/floor_wide_effects.h"

namespace tovrane::battle::logic {

alert_like_traits_t::~alert_like_traits_t() = default;

const alert_traits_t& alert_traits() {
  static const alert_traits_t traits;
  return traits;
}

const anacoustic_traits_t& anacoustic_traits() {
  static const anacoustic_traits_t traits;
  return traits;
}

}  // namespace tovrane::battle::logic
