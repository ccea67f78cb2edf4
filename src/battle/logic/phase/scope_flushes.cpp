/*
 * Adapts scope and aura events to two targets: an order list or the suborders of a running action.
 * Opening callbacks add a scope, finishing callbacks flush the collected batch, and aura callbacks
 * pass on the new state. Order-list scopes and aura changes go through the phase_steps table,
 * looked up at each call, so entries filled in after a lambda was made are still used.
 */
#include "battle/logic/phase/scope_flushes.h"

#include <utility>

#include "battle/logic/orders/resolver_orders.h"
#include "battle/logic/view/view_batch.h"

namespace tovrane::battle::logic {

std::int32_t blind_mode_of(const scope_request_t& request) { return request.blind ? 1 : 2; }

scope_open_t scope_unit_lambda(order_list& orders) {
  return [&orders](unit::unit_t& unit, const std::int32_t scope_id, const std::shared_ptr<unsigned int>& token,
                   const bool flag) {
    // Calling an empty std::function throws, so an unfilled entry is skipped and no order is
    // added.
    if (const auto& push = phase_steps().push_scope) push(orders, unit, scope_id, token, flag);
  };
}

scope_finish_t scope_flush_lambda(order_list& orders, const unit::unit_t& unit, const bool& after_all,
                                  const scope_request_t& request, const bool& force) {
  return [&orders, &unit, &after_all, &request, &force](scoped_t&& batch) {
    // The blind mode is derived at the flush, so the request must still exist and its latest state
    // counts.
    flush_scope_orders(orders, batch, unit, after_all, blind_mode_of(request), force);
  };
}

scope_open_t scope_so_unit_lambda(act::action_t& action) {
  // The unit is ignored: the suborder is built from the scope id, token and flag alone.
  return [&action](unit::unit_t&, const std::int32_t scope_id, const std::shared_ptr<unsigned int>& token,
                   const bool flag) { append_suborder(action, make_scope_so(scope_id, token, flag)); };
}

scope_finish_t scope_so_flush_lambda(act::action_t& action, const bool& after_all, const scope_request_t& request,
                                     const bool& force) {
  return [&action, &after_all, &request, &force](scoped_t&& batch) {
    flush_view_batch(action, batch, after_all ? 1 : 0, blind_mode_of(request), force);
  };
}

scope_finish_t turn_end_flush_lambda(order_list& orders, const unit::unit_t& unit, const bool& after_all) {
  return [&orders, &unit, &after_all](scoped_t&& batch) { flush_turn_end_orders(orders, batch, unit, after_all); };
}

aura_switch_t aura_refresh_lambda(order_list& orders, unit::unit_t& unit, const std::uint8_t& flag) {
  // The flag is read when the aura changes, not when the callback is made.
  return [&orders, &unit, &flag](const bool on) {
    if (const auto& push = phase_steps().push_change_aura) push(orders, unit, on, flag);
  };
}

aura_switch_t wake_aura_lambda(order_list& orders, unit::unit_t& unit) {
  return [&orders, &unit](const bool on) {
    // Unlike aura_refresh_lambda, the flag is fixed at 1.
    if (const auto& push = phase_steps().push_change_aura) push(orders, unit, on, 1);
  };
}

}  // namespace tovrane::battle::logic
