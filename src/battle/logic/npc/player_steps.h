// The player's part of a turn step: the step for a skill, an item or the plain attack (carried
// out once or, for a record that acts twice, twice), and the turn and stand-still steps of the
// running battle. Each runs the turn step of the computer-controlled units after it.
#pragma once

#include <cstdint>

#include "battle/logic/npc/npc_phase.h"

namespace tovrane::info {
struct skillinf_t;
}
namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

class action_context_t;

// The record a request carries out: its item's own record when it has one, else its skill.
const info::skillinf_t* record_in_use(const action_context_t& request);

// The player's action for the request, once; true when it took place.
bool player_action_step(unit::unit_t& player, action_context_t& request, order_list& orders,
                        std::shared_ptr<act::action_t>& action, std::int32_t& flick);
// The same twice (the record's byte 82 bit 0x80): the second use only while the player lives and
// the battle is undecided; false only when the first use did not take place.
bool player_double_action_step(unit::unit_t& player, action_context_t& request, order_list& orders,
                               std::shared_ptr<act::action_t>& action);

// The turn step for a skill or an item; a request without a record runs the step without a
// player action.
order_list make_order_step(unit::unit_t& player, bool single_pass, action_context_t& request);
// The turn step for the player's plain attack.
order_list make_order_step(unit::unit_t& player, bool single_pass);

// The running battle's steps: turning to `direction` (0..8; others keep the facing) and standing
// still, its `still_t` holding the wait request's value (-1 keeps the facing) and flag. Neither is
// an action of the player's, so both answer false.
order_step_t turn_step(unit::unit_t& player, std::int32_t direction);
order_step_t stand_still_step(unit::unit_t& player, std::int32_t value = -1, std::uint8_t flag = 0);
// The running battle's walk: one cell in `direction` (0..7; others only set the current action).
// The walk is no action of the player's, so the step answers false.
order_step_t walk_step(unit::unit_t& player, std::int32_t direction);

}  // namespace tovrane::battle::logic
