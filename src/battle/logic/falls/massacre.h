// Every enemy falls at once (the running battle's win command): the kind-4 floor objects go with
// their figures, then each ordinary enemy and after them each boss falls and leaves the floor.
#pragma once

#include "battle/logic/orders/log_orders.h"

namespace tovrane::battle {
class system_t;
}

namespace tovrane::battle::logic {

// Fall reasons of the two passes.
inline constexpr std::int32_t massacre_enemy_reason = 6;
inline constexpr std::int32_t massacre_boss_reason = 0;

// Each fallen enemy: its dead pose, the unhide step, then its fall orders; the unit leaves the
// unit map. Ordinary enemies first, in id order, then the bosses.
order_list massacre_enemies(system_t& system);

}  // namespace tovrane::battle::logic
