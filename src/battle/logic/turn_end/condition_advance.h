// The turn's condition advance: every condition of the unit ages by one turn step and those that
// ran out go; the player's advance also counts the turn, ages the traps on the floor and lets the
// timed floor bits run out. `condition_turn_end` turns what the advance changed into orders.
//
// `source` is the acting unit of the step in which the turn ends: with one, the orders address the
// unit and the source together; without, the unit alone.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/logic/held_conditions.h"
#include "battle/logic/orders/log_orders.h"

namespace tovrane::battle::unit {
class unit_t;
class player_unit_t;
struct advance_conditions_result_t;
struct advance_conditions_result_ex;
}  // namespace tovrane::battle::unit

namespace tovrane::battle::logic {

// The condition that halves every step but those of `whole_step_conditions`.
inline constexpr std::int32_t halving_condition = 0x24000009;
// The passive kind whose entries lengthen the step of the condition their parameter names.
inline constexpr std::int32_t step_passive_kind = 56;

// The base advance: the condition table's walk (entries without a passive record go; those
// without a condition record lose 1.0; conditions that never run out by time, and party-linked
// ones on a companion, stay; the others lose 1.0 plus their kind-56 lengthening, halved under
// `halving_condition`, and go below -0.1), then the controller's alternation word steps.
void advance_unit_conditions(unit::unit_t& unit, unit::advance_conditions_result_t& result);
// The player's advance: the base advance, the turn counters (`ex`, and `tw` while time is
// stopped), game variable 32, the per-turn pairing set, the controller's alternation flag, the
// traps' lives (while time runs) and the timed floor bits.
void advance_player_conditions(unit::player_unit_t& player, unit::advance_conditions_result_ex& result);

// The turn end's condition step: the kind-135 conditions given again, then (unless `skip`) the
// advance with its reports: the change, the markers of timed bits that ran out, the removed and
// the ticking traps, and the player's party-linked conditions taken from every companion.
void condition_turn_end(unit::unit_t& unit, order_list& orders, const std::shared_ptr<unit::unit_t>& source,
                        bool skip);

}  // namespace tovrane::battle::logic
