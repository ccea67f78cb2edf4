// The show-and-hide turn decision of the computer-controlled units and an ally's action weight:
// the bodies of the unit services' `decide_turn` and `valet_action_weight`.
#pragma once

#include <cstdint>

namespace tovrane::battle::unit {
class npc_unit_t;
class valet_unit_t;
}  // namespace tovrane::battle::unit

namespace tovrane::battle::logic {

// The decision's answers: the take-turn operation hides the unit's figure on `turn_in_reach` and
// shows it on `turn_out_of_reach`.
inline constexpr std::int32_t turn_nothing = 0;
inline constexpr std::int32_t turn_in_reach = 1;
inline constexpr std::int32_t turn_out_of_reach = 2;

// Turn decision of an ally or enemy. A unit without AI control answers `turn_nothing`. Until the
// battle takes input in its opening turns (enemy turn counter at most 1) a unit not told to skip
// the wait is deferred; otherwise it is undeferred and tested for reach: in reach stamps the
// counter in its controller and answers `turn_in_reach`. Out of reach (or waiting) it answers
// `turn_out_of_reach` when forced or when it was not in reach during the last enemy turn.
std::int32_t decide_turn(unit::npc_unit_t& unit, bool force);

// An ally's action weight: the largest kind-0x5B value of its passives, at least 0.0; 0.0 without
// AI control or while the player holds passive 0x1D.
double valet_action_weight(unit::valet_unit_t& valet);

}  // namespace tovrane::battle::logic
