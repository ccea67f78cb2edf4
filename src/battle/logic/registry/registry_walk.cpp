#include "battle/logic/registry/registry_walk.h"

namespace tovrane::battle::logic {

bool for_each_live_unit(system_t& system, const live_unit_body& body) {
  return system.walk_allies(ally_order_key_t{}, true, true, body) != nullptr;
}

}  // namespace tovrane::battle::logic
