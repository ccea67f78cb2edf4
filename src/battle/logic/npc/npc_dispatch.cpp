/*
 * Raises the order sequence for each step, then passes the unit to the enemy or valet routine by
 * its dynamic type. For enemies it also looks after the step memories, which last across calls
 * until a step achieves something.
 */
#include "battle/logic/npc/npc_dispatch.h"

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/movement/step_memories.h"
#include "battle/logic/npc/enemy_turn.h"
#include "battle/logic/records/logic_types.h"
#include "battle/system/system.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/valet_unit.h"

namespace tovrane::battle::logic {

std::int32_t run_npc_turn(act_orders_t& orders, std::shared_ptr<act::action_t>* action_out, unit::unit_t& unit,
                          unit::unit_t& player, const npc_turn_inputs_t& inputs) {
  // Unsigned 64-bit arithmetic: the low word's carry goes into the high word.
  if (unit.system != nullptr) ++unit.system->order_sequence;
  if (auto* const enemy = dynamic_cast<unit::enemy_unit_t*>(&unit)) {
    const std::int32_t result = run_enemy_turn(orders.entries, action_out, *enemy, inputs.move_mode, &player,
                                               inputs.phase_kind, inputs.may_act, inputs.may_move_freely);
    if (result != 0) {
      ai_t& ai = get_ai(*enemy);
      // After a zero result both memories are kept: a side step chosen in pass 1 is carried out by
      // the enemy's chase in a later call with pass 2.
      release(ai.side_step);
      release(ai.back_step);
    }
    return result;
  }
  if (auto* const valet = dynamic_cast<unit::valet_unit_t*>(&unit)) {
    return run_valet_turn(orders, action_out, *valet, player, inputs);
  }
  return 0;
}

}  // namespace tovrane::battle::logic
