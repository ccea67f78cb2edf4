// The follow-up of a move: whenever a unit ends up on another cell (or the player's surroundings
// change in place) the player's view is brought up to date and the move is noted for the
// computer-controlled units: the floor map, the controller's trail, the remembered room exits,
// an ally's follow cell, the immediate queue and the aura.
#pragma once

#include <cstdint>

#include "battle/logic/orders/log_orders.h"
#include "battle/logic/view/scope_orders.h"

namespace tovrane::battle::unit {
class unit_t;
class npc_unit_t;
class player_unit_t;
struct sight_t;
}  // namespace tovrane::battle::unit

namespace tovrane::battle::logic {

// The unit's cell (x + y x grid width of its area's top-left corner); -1 off the grid.
std::int32_t unit_grid_cell(const unit::unit_t& unit);

// The player's move from `old_cell` (-1: none) to `new_cell`: its aura; the room entered and the
// cells seen on the floor map (not while blind); the trail against the player turn counter; the
// exit cell when it steps from a room onto one of its exits; and, when it left a room, every
// enemy still in that room remembers the room's other exits.
void follow_player_move(unit::player_unit_t& player, std::int32_t new_cell, std::int32_t old_cell,
                        const unit::sight_t& view, const aura_switch_t& aura);
// The player's refresh into act orders: the follow-up, the show-and-hide turn of every unit on
// the presence list (gone ones leave it) with the player as the mover, then the room scope.
void after_move_refresh(order_list& orders, unit::player_unit_t& player, std::int32_t new_cell, std::int32_t old_cell,
                        bool initial, bool force);
// The same into suborders of the running action; a move that changed the cell makes every enemy
// plan again.
void after_move_refresh_action(act::action_t& action, unit::player_unit_t& player, std::int32_t new_cell,
                               std::int32_t old_cell);

// A computer-controlled unit's move: the inert-cell cache; with `view_flag`, its figure for the
// player (within a limited view by the scope's range, else when it stayed in, entered or left the
// player's room); its aura; the immediate queue; the trail against the enemy turn counter; an
// ally's follow cell; and the room exit it came in by.
void follow_npc_move(unit::npc_unit_t& unit, std::int32_t new_cell, std::int32_t old_cell, bool view_flag,
                     const scope_finish_t& scoped, const aura_switch_t& aura);
// `follow_npc_move` from `old_cell` to the unit's cell into act orders.
void after_move_refresh_npc(order_list& orders, unit::npc_unit_t& unit, std::int32_t old_cell, bool view_flag);

// The player's refresh in place, played at once behind everything running: its aura, its view,
// and the markers when its kind-16 bits changed.
void refresh_player_now(unit::player_unit_t& player);

}  // namespace tovrane::battle::logic
