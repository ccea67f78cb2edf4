// Movement tactics of an enemy built on the route step: heading for an exit of its room, for an
// exit away from another unit, and stepping away from a unit and from the units the battle
// watches. Each makes at most one step and reports whether the unit stepped (or, for the exit
// tactics, whether the stay won).
#pragma once

#include <cstdint>
#include <vector>

#include "battle/logic/records/act_orders.h"
#include "battle/stratum/grid_types.h"

namespace tovrane::battle::unit {
class unit_t;
class npc_unit_t;
}  // namespace tovrane::battle::unit

namespace tovrane::battle::logic {

// Toward an exit of the room: the one aimed at while it stays an exit, else one never noted in
// `exit_memory` (at random), else the one noted longest ago. The exit stays the goal.
bool wander_to_exit(act_orders_t& orders, unit::npc_unit_t& unit, std::int32_t move_mode, std::int32_t room);
// Toward the exit nearest the unit of those strictly nearer the unit than the other unit (the
// first of equals).
bool flee_to_exit(act_orders_t& orders, unit::npc_unit_t& unit, std::int32_t move_mode, std::int32_t room,
                  const unit::unit_t& other);
// `flee_steps` from the other unit and every live watched unit.
bool flee_from_unit(act_orders_t& orders, unit::npc_unit_t& unit, std::int32_t move_mode, const unit::unit_t& other);
// The eight steps ranked by how far each leaves the unit's centre from the centres (its largest
// distance to one of them, Chebyshev in a room, Manhattan in a passage), farthest first, ties in
// random order; the first that can be made is made.
bool flee_steps(act_orders_t& orders, unit::npc_unit_t& unit, std::int32_t move_mode,
                const std::vector<stratum::grid_fpoint>& centres);

}  // namespace tovrane::battle::logic
