// The aura of a unit: the figure's glow that a unit holding passive 0x4F shows while the dungeon's
// rule asks for it or a marked floor object lies under it, and its act order.
#pragma once

#include <cstdint>

#include "battle/logic/orders/log_orders.h"
#include "battle/logic/view/scope_orders.h"

namespace tovrane::battle::unit {
class unit_t;
class player_unit_t;
}

namespace tovrane::battle::logic {

class log_t;

inline constexpr std::int32_t aura_passive_kind = 0x4F;
// The floor object that lights the aura of a unit standing on it.
inline constexpr std::int32_t aura_object_record = 0x3F6;
// The bit of the dungeon's rule byte that lights every aura.
inline constexpr std::int32_t aura_rule_bit = 0x02;
// The aura kind the figure shows.
inline constexpr std::int32_t unit_aura_kind = 2;

struct aura_state_t {
  bool on = false;
  bool changed = false;
};

// The unit's aura now: on with the passive while the dungeon's rule bit is set or an aura object
// lies in its area, else off. Stored in the controller; `changed` only when it differs.
aura_state_t evaluate_aura(unit::unit_t& unit, log_t& controller, bool has_passive);
// Evaluates and calls `callback` (on) when the aura changed; a unit that neither holds the
// passive nor had the aura on is not evaluated, so it never gets an order that puts it out.
// True when the callback ran.
bool update_aura(unit::unit_t& unit, log_t& controller, const aura_switch_t& callback);
// The aura refresh after a theft from the player: a change appends the steal's aura sub-order
// to the act action. True when the aura changed.
bool refresh_aura_after_theft(unit::player_unit_t& player, act::action_t& action);
// Appends the unit's `change_aura_t` (kind 2 with its kind-0x77 pair): chained behind the unit
// when `initial`, else on its own.
void push_change_aura(order_list& orders, unit::unit_t& unit, bool on, bool initial);

}  // namespace tovrane::battle::logic
