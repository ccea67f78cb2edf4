// The player's room scope: while the player stands in a corridor or is blind the presentation
// shows a circle of view around it (the scope overlay) and hides every figure outside; in a lit
// room every figure is shown and only the markers depend on the room.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "battle/logic/orders/log_orders.h"
#include "battle/logic/view/scope_orders.h"

namespace tovrane::battle::unit {
class unit_t;
class player_unit_t;
struct sight_t;
}  // namespace tovrane::battle::unit

namespace tovrane::battle::logic {

// Called when a limited view opens: the player, the view range, the new scope token, `initial`.
using scope_enter_t =
    std::function<void(unit::player_unit_t&, std::int32_t, const std::shared_ptr<unsigned int>&, bool)>;

// The blind mode a scope's flush stores: 1 blind, 2 seeing.
std::int32_t scope_blind_mode(const unit::sight_t& view);

// Brings the player's view at `cell` up to date in a new batch on its controller's blind record,
// handed to `scoped` at the end. A token held with another range is let go first. A limited view
// (blind, or no room) opens a token when none is held (calling `enter`) and refreshes the whole
// floor; a lit room lets a held token go and refreshes the room, or refreshes it only when
// `initial` or `force` is set.
void room_scope(std::int32_t cell, unit::player_unit_t& player, const unit::sight_t& view, bool initial, bool force,
                const scope_enter_t& enter, const scope_finish_t& scoped);
// `room_scope` into act orders: the scope order, then the flush of the batch.
void room_scope_orders(order_list& orders, unit::player_unit_t& player, std::int32_t cell, const unit::sight_t& view,
                       bool initial, bool force);
// `room_scope` into suborders of the running action.
void room_scope_action(act::action_t& action, unit::player_unit_t& player, std::int32_t cell,
                       const unit::sight_t& view, bool initial, bool force);

// Appends a `scope_t` over the token: chained behind the unit when `initial`, else on its own
// without an addressed unit.
void push_scope(order_list& orders, unit::unit_t& unit, std::int32_t range, const std::shared_ptr<unsigned int>& token,
                bool initial);

}  // namespace tovrane::battle::logic
