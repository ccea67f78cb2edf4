// The boss's fall: while a boss that counts still lives, a fall fires only the fallen units'
// reservations; when none is left, every foe leaves the floor at once, every reservation fires,
// the kind-4 floor objects go and the foes' darkness is lifted. One form adds to the act order
// of an action, the other appends whole orders at the turn end.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>

#include "battle/act/action.h"
#include "battle/logic/orders/log_orders.h"

namespace tovrane::battle {
class system_t;
}

namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

// The condition the foes' darkness is held by.
inline constexpr std::int32_t darkness_condition = 0x24000028;

// What the resolver does for a unit that goes: the act order, the unit's subject, its `doa` and
// dead reason, the user, the unit, a flag, and a handle the sink may fill.
using death_sink_t = std::function<void(act::action_t&, act::subject_t&, act::doa, act::dead_reason, unit::unit_t&,
                                        unit::unit_t&, bool, std::shared_ptr<void>&)>;

// A unit with the boss bit (bit 1 of the foe byte), not exempt (byte 75 bit 2 of its base record)
// and with at least 1 HP stands on the unit map.
bool any_boss_alive(const system_t& system);

// The act-order form, at the end of an action in which the units of `fallen_ids` fell.
void push_dead_to_hide_like(act::action_t& action, unit::unit_t& user,
                            const std::unordered_set<std::int32_t>& fallen_ids, const death_sink_t& death_sink);

// The order-list form, for a boss that fell at the turn end: `value` goes on to the firings, the
// orders made carry `moment`.
void push_dead_to_hide_like_orders(order_list& orders, unit::unit_t& fallen, std::int32_t value, double moment);

}  // namespace tovrane::battle::logic
