// One turn step of an enemy: at most one thing per call (a back-step attack, an action chosen by
// the action choice, or one step on the grid). Between calls the enemy keeps its intentions in its
// controller: how long it keeps chasing, the patrol sweep of its room, the exit it heads for and
// the direction of a hidden foe that blocked it. Main thread, inside the NPC phase's step.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/logic/orders/log_orders.h"

namespace tovrane::battle::act {
class action_t;
}
namespace tovrane::battle::unit {
class unit_t;
class enemy_unit_t;
}  // namespace tovrane::battle::unit

namespace tovrane::battle::logic {

// A positive value when the enemy acted (the action's outcome); -1 when it stepped, or when the
// step counts as done without a move (a stay the route step reported, or the player already in
// reach); 0 when it did nothing. `move_mode` is 0, 1 or 2 (2: the extra action of a unit that acts
// twice); `phase_kind` is the phase pass (below 1, 1, or 2 and more); `may_act` is false when the
// driver repeats the step after a result of 2; `may_move_freely` is false for a unit taken from
// the driver's queue of units that act at once. `player` may be null.
std::int32_t run_enemy_turn(order_list& orders, std::shared_ptr<act::action_t>* action_out, unit::enemy_unit_t& enemy,
                            std::int32_t move_mode, unit::unit_t* player, std::int32_t phase_kind, bool may_act,
                            bool may_move_freely);

}  // namespace tovrane::battle::logic
