/*
 * Plugs the view's move, room, scope and aura functions into the table that phase_steps() returns
 * by reference, so that code holding only the table can reach them. The lambdas capture nothing
 * and only adapt argument lists, so the entries keep no state and a second install leaves the same
 * behaviour in place. The table has to be filled before anything calls through it.
 */
#include "battle/logic/npc/phase_step_table.h"

#include <utility>

#include "battle/logic/phase/phase_steps.h"
#include "battle/logic/view/after_move.h"
#include "battle/logic/view/aura.h"
#include "battle/logic/view/room_scope.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/player_unit.h"

namespace tovrane::battle::logic {

void install_phase_steps() {
  phase_steps_t& steps = phase_steps();
  // The unit's present cell is read when the step runs, not at install, while start_cell is
  // whatever the caller recorded earlier.
  steps.npc_turn_end = [](act::action_t&, std::int32_t start_cell, unit::npc_unit_t& unit, scope_finish_t finish,
                          aura_switch_t aura) {
    follow_npc_move(unit, unit_grid_cell(unit), start_cell, true, finish, aura);
  };
  steps.npc_turn_end_orders = [](order_list& orders, unit::npc_unit_t& unit, std::int32_t start_cell) {
    after_move_refresh_npc(orders, unit, start_cell, true);
  };
  steps.player_turn_end = [](act::action_t& action, unit::player_unit_t& player, std::int32_t cell,
                             std::int32_t start_cell) { after_move_refresh_action(action, player, cell, start_cell); };
  steps.player_turn_end_orders = [](order_list& orders, unit::player_unit_t& player, std::int32_t cell,
                                    std::int32_t start_cell, std::int32_t initial, std::int32_t force) {
    // initial and force arrive as 32-bit integers; comparing with 0 makes each nonzero value true,
    // so 2 and -1 both count as set.
    after_move_refresh(orders, player, cell, start_cell, initial != 0, force != 0);
  };
  steps.player_update = [](act::action_t& action, unit::player_unit_t& player, std::int32_t cell,
                           const unit::sight_t& view, std::int32_t initial, std::int32_t force) {
    room_scope_action(action, player, cell, view, initial != 0, force != 0);
  };
  steps.player_update_orders = [](order_list& orders, unit::player_unit_t& player, std::int32_t cell,
                                  const unit::sight_t& view, std::int32_t initial, std::int32_t force) {
    room_scope_orders(orders, player, cell, view, initial != 0, force != 0);
  };
  steps.push_scope = [](order_list& orders, unit::unit_t& unit, std::int32_t scope_id,
                        const std::shared_ptr<unsigned int>& token, bool initial) {
    push_scope(orders, unit, scope_id, token, initial);
  };
  steps.push_change_aura = [](order_list& orders, unit::unit_t& unit, bool on, std::uint8_t initial) {
    push_change_aura(orders, unit, on, initial != 0);
  };
}

}  // namespace tovrane::battle::logic
