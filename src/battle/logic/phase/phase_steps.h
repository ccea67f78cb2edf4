// The turn-end steps of the phase driver that the step walkers and the scope callbacks hand their
// work to: the turn ends of a computer-controlled unit and of the player, the player-side update,
// the scope order of the turn-scope engine and the aura change. Each has an act-action form
// (suborders of the running action) and an order-list form. The turn-step library fills the
// table when it starts; an empty entry does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "battle/logic/orders/log_orders.h"
#include "battle/logic/view/scope_orders.h"

namespace tovrane::battle::unit {
class unit_t;
class npc_unit_t;
class player_unit_t;
struct sight_t;
}  // namespace tovrane::battle::unit

namespace tovrane::battle::logic {

struct phase_steps_t {
  // A computer-controlled unit's turn end: its start cell, then the scope's finishing callback
  // and the aura callback (action form); no callbacks in the order-list form.
  std::function<void(act::action_t&, std::int32_t start_cell, unit::npc_unit_t&, scope_finish_t, aura_switch_t)>
      npc_turn_end;
  std::function<void(order_list&, unit::npc_unit_t&, std::int32_t start_cell)> npc_turn_end_orders;
  // The player's turn end from its start cell to its current cell.
  std::function<void(act::action_t&, unit::player_unit_t&, std::int32_t cell, std::int32_t start_cell)>
      player_turn_end;
  std::function<void(order_list&, unit::player_unit_t&, std::int32_t cell, std::int32_t start_cell, std::int32_t,
                     std::int32_t)>
      player_turn_end_orders;
  // The player-side update after computer-controlled units moved: the player's cell and view.
  std::function<void(act::action_t&, unit::player_unit_t&, std::int32_t cell, const unit::sight_t&, std::int32_t,
                     std::int32_t)>
      player_update;
  std::function<void(order_list&, unit::player_unit_t&, std::int32_t cell, const unit::sight_t&, std::int32_t,
                     std::int32_t)>
      player_update_orders;
  // The scope order of the turn-scope engine for one unit.
  std::function<void(order_list&, unit::unit_t&, std::int32_t scope_id, const std::shared_ptr<unsigned int>& token,
                     bool flag)>
      push_scope;
  // A unit's aura order after its aura state changed.
  std::function<void(order_list&, unit::unit_t&, bool on, std::uint8_t flag)> push_change_aura;
};

phase_steps_t& phase_steps();

}  // namespace tovrane::battle::logic
