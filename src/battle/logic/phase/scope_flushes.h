// What a turn scope leaves behind, as act orders: the scope order itself, the flushes that turn
// a view batch (`scoped_t`) into hide, discard, blind and marker orders at the end of a move, an
// action or a turn, and the callbacks the turn-scope engine is handed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <utility>

#include "battle/logic/orders/log_orders.h"
#include "battle/logic/phase/phase_steps.h"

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

// The scope overlay of one unit, chained behind the unit's orders and not detached.
std::unique_ptr<act::scope_t> make_scope(const unit::unit_t& unit, std::int32_t scope_id,
                                         const std::shared_ptr<unsigned int>& token, bool flag);
std::unique_ptr<act::scope_so> make_scope_so(std::int32_t scope_id, const std::shared_ptr<unsigned int>& token,
                                             bool flag);

// True unless both sets hold the same keys.
bool marker_sets_differ(const std::set<std::int32_t>& a, const std::set<std::int32_t>& b);

// The batch as orders of the unit after a move or an action: hides, discards, the blind switch
// when the mode changes to 1 or 2, and the markers when forced or changed. `after_all` chains the
// orders behind the unit's; otherwise they run on their own. Leaves the batch empty.
void flush_scope_orders(order_list& orders, scoped_t& batch, const unit::unit_t& unit, bool after_all,
                        std::int32_t blind_mode, bool force_markers);
// The same at a turn end: no blind switch (a remembered mode goes back to 0), markers only when
// they changed.
void flush_turn_end_orders(order_list& orders, scoped_t& batch, const unit::unit_t& unit, bool after_all);

// How a flush addresses and chains its orders: (serial, detached) per kind of order.
struct flush_form_t {
  gameid::UNIT_ID unit = gameid::UNIT_NONE;
  const actor_ids* units = nullptr;  // copied into each order when given
  std::pair<bool, bool> hides{};
  bool hide_timing = false;
  std::pair<bool, bool> discards{};
  std::pair<bool, bool> screen{};  // the blind switch and the markers
  bool turn_end = false;           // no blind switch; markers only when changed
  bool force_markers = false;
};
// The flush every form shares.
void flush_batch(order_list& orders, scoped_t& batch, const flush_form_t& form, std::int32_t blind_mode);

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
