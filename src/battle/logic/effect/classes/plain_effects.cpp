// The reservations' firing.
#include "battle/logic/effect/classes/plain_effects.h"

#include "battle/logic/reservations/reservations.h"

namespace tovrane::battle::logic {

// Passes the action's row, user unit and act on to the reservation code and returns its answer, or
// false when one of them is null.
bool fire_reservation(const std::int32_t kind, action_t& action) {
  if (action.record == nullptr || action.user == nullptr || action.act == nullptr) return false;
  return reserve_before_compute(kind, *action.record, *action.user->unit, *action.act);
}

}  // namespace tovrane::battle::logic
