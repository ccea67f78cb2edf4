// The scope overlay as an act order or suborder, and the order forms of a view batch's flush:
// at the end of a move, an action or a turn the batch (`scoped_t`) becomes hide, discard, blind
// and marker orders.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <utility>

#include "battle/logic/orders/log_orders.h"

namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

class scoped_t;

// What a scope hands its batch to when it closes, and the switch of a unit's aura.
using scope_finish_t = std::function<void(scoped_t&&)>;
using aura_switch_t = std::function<void(bool on)>;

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

}  // namespace tovrane::battle::logic
