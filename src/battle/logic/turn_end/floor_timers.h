// The floor-wide timers of the player's turn end: the time stop and the loss run out, and the
// player's kind-14 passives drop new floor objects at intervals.
//
// `source` is the unit the turn end reports for: orders of a set source address it, orders
// without one address no unit.
#pragma once

#include "battle/logic/orders/log_orders.h"

namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

// One turn less of the time stop; at 0 it ends: the record goes (the presentation's hold is let
// go), `act::restore_time_t` and line 246 naming `unit` follow.
void time_stop_countdown(const unit::unit_t& unit, order_list& orders, const unit::unit_t* source);
// One turn less of the loss; at 0 it ends with `act::show_loss_t` (off) and line 202.
void loss_countdown(const unit::unit_t& unit, order_list& orders, const unit::unit_t* source);
// When the drop is due, new floor objects up to the passives' caps are asked of the battle
// system (an `act::discard_t` holds the value handed with them), and the next drop is
// scheduled after the shortest period. Without the passive a scheduled drop is cancelled.
void periodic_drop(unit::unit_t& player, order_list& orders, const unit::unit_t* source);

}  // namespace tovrane::battle::logic
