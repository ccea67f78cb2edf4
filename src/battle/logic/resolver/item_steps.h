// What an action leaves behind once its targets are resolved: the player's radar touch along the
// action's path, the thrown item's flight (where it lands, or whether it hit a unit or broke), the
// points the action costs the acting valet or the player, the marked position of the turn
// tracking, and the item the action used up. The resolver calls each step once per action.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/act/action.h"
#include "core/sound/voice_table.h"

namespace tovrane::battle {
class system_t;
}

namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

class action_context_t;

// The voices a unit plays for a voice id (the unit's voice lookup with the id and 1); empty or
// null for none.
using unit_voice_lookup_t =
    std::function<std::shared_ptr<const std::vector<sound::voice_t>>(const unit::unit_t&, std::int32_t voice_id)>;

// Voices of a TP payment.
inline constexpr std::int32_t tp_low_voice = 33;    // TP fell to 20 or to 10
inline constexpr std::int32_t tp_empty_voice = 34;  // TP ran out

// Everything the item steps read of one action. The references outlive the call.
struct item_steps_t {
  system_t& system;
  act::action_t& action;  // the act order of the use
  unit::unit_t& user;
  const action_context_t& request;
  std::uint8_t action_flags = 0;  // bits 0 and 2 both set: the action costs nothing
  bool took_place = false;        // wide, or at least one per-target subject
  std::int32_t outcome = 0;       // the outcome code handed to the after-compute pass
  bool focus_chosen = false;
  std::vector<std::int32_t> focus_cells;  // the focus area's cell indices
  unit_voice_lookup_t voices;             // empty: payments play no voice
};

// The request's `skill` row is an item use (effect type 1).
bool is_item_use(const action_context_t& request);

// The player's radar touch: reveals the hidden traps on the focus cells and on the line to them,
// then appends one radar-touch suborder with those cells. Nothing for other users, for an action
// that did not take place, without a focus or without bit 4 of the row's byte 86.
void touch_radar(const item_steps_t& steps);

// The thrown item's flight when the request's `skill` is an item use whose floor item still
// exists: a flight record with the outcome; a landed item moves to its cell, any other is taken
// off the floor (a broken one with text 250).
void fly_thrown_item(const item_steps_t& steps);

// The voice of a TP payment from `before` to `after`: 34 when it runs out, 33 when it falls to
// 20 or to 10, else 0.
std::int32_t tp_payment_voice(std::int32_t before, std::int32_t after);

// A cost byte against the current points: b when b >= 0, else the larger of the points and -b.
std::int32_t cost_of(std::int32_t cost_byte, std::int32_t current);

// The costs of an action that took place: the valet's TP, the marked position, the player's MP,
// TP and DP, then the consumption of the used item (the player only).
void pay_action_costs(const item_steps_t& steps);

// The used item, taken out of the party's item table or off the floor; its id joins the act
// order's consumed list. Called by `pay_action_costs` for the player.
void consume_used_item(const item_steps_t& steps);

}  // namespace tovrane::battle::logic
