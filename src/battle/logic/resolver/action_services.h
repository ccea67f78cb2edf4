// The resolver as the battle's logic services offer it to the turn operations and the data
// bridge: an action resolved at once, a queued follow-up skill, the ordered action step of the
// player, and the request of a throw.
#pragma once

#include <memory>

#include "battle/logic/action_context.h"

namespace tovrane::battle::unit {
class unit_t;
class litem_t;
}  // namespace tovrane::battle::unit

namespace tovrane::battle::logic {

// The unit's action with the player's inputs: its act orders (none when it reached nothing).
resolution_t resolve_action_now(unit::unit_t& unit, action_context_t& context);
// A follow-up skill an earlier action queued: its act orders.
act_orders_t resolve_queued_action_now(unit::unit_t& unit, action_context_t& context);
// The orders of the unit's action step.
act_orders_t action_order_step(unit::unit_t& unit, action_context_t& context);

// The request of a throw (form (d)): the floor item, the throw command and the thrown effect.
action_context_t make_item_use_record(const std::shared_ptr<unit::litem_t>& floor_item,
                                      const info::skillinf_t& command, const info::skillinf_t& effect);

}  // namespace tovrane::battle::logic
