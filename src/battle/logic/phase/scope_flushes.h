// What a turn scope leaves behind, as act orders: the callbacks the turn-scope engine is handed,
// over the scope orders and view-batch flushes of `battle/logic/view/scope_orders.h`.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "battle/logic/orders/log_orders.h"
#include "battle/logic/phase/phase_steps.h"
#include "battle/logic/view/scope_orders.h"

namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

class scoped_t;

// A scope the engine opens: its id and whether the player is blind inside it.
struct scope_request_t {
  std::int32_t id = 0;
  bool blind = false;
};
// The blind mode the flushes store: 1 blind, 2 seeing.
std::int32_t blind_mode_of(const scope_request_t& request);

// The turn-scope engine's callbacks. They keep references to the caller's locals and live no
// longer than its run.
using scope_open_t = std::function<void(unit::unit_t&, std::int32_t, const std::shared_ptr<unsigned int>&, bool)>;
scope_open_t scope_unit_lambda(order_list& orders);
scope_finish_t scope_flush_lambda(order_list& orders, const unit::unit_t& unit, const bool& after_all,
                                  const scope_request_t& request, const bool& force);
scope_open_t scope_so_unit_lambda(act::action_t& action);
scope_finish_t scope_so_flush_lambda(act::action_t& action, const bool& after_all, const scope_request_t& request,
                                     const bool& force);
scope_finish_t turn_end_flush_lambda(order_list& orders, const unit::unit_t& unit, const bool& after_all);
// The aura order of a turn routine (with its flag byte) and of the sleep check (flag 1).
aura_switch_t aura_refresh_lambda(order_list& orders, unit::unit_t& unit, const std::uint8_t& flag);
aura_switch_t wake_aura_lambda(order_list& orders, unit::unit_t& unit);

}  // namespace tovrane::battle::logic
