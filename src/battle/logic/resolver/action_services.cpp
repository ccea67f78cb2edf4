// The resolver's entries for the logic services.
#include "battle/logic/resolver/action_services.h"

#include "battle/logic/resolver/perform_action.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::logic {

namespace {

// Each entry that acts for a unit ends in this helper: perform_player_action appends to a fresh
// list, so an action that adds nothing comes back as an empty list. The throw request runs
// nothing; it only builds the context for a later run.
act_orders_t player_orders(unit::unit_t& unit, action_context_t& context) {
  act_orders_t orders;
  perform_player_action(orders.entries, unit, context);
  return orders;
}

}  // namespace

resolution_t resolve_action_now(unit::unit_t& unit, action_context_t& context) {
  resolution_t resolution;
  resolution.orders = player_orders(unit, context);
  return resolution;
}

act_orders_t resolve_queued_action_now(unit::unit_t& unit, action_context_t& context) {
  return player_orders(unit, context);
}

act_orders_t action_order_step(unit::unit_t& unit, action_context_t& context) { return player_orders(unit, context); }

action_context_t make_item_use_record(const std::shared_ptr<unit::litem_t>& floor_item,
                                      const info::skillinf_t& command, const info::skillinf_t& effect) {
  // Both rows go in by address, so they must live as long as the context uses them.
  return action_context_t(floor_item, &command, &effect, nullptr);
}

}  // namespace tovrane::battle::logic
