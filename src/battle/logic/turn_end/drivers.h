// The turn ends of the player, of a companion and of an enemy: each ages the unit's conditions,
// gathers and applies the turn's HP changes and appends the orders its caller plays later. The
// player's also runs the floor-wide timers, the DP gauge, hunger (TP) and the defeat record; an
// enemy's may instead go dormant, and a boss's may level up.
//
// Orders made with a source address the unit and the source together.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/logic/orders/log_orders.h"

namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

// Passive kinds the drivers read.
inline constexpr std::int32_t hunger_passive_kind = 10;
inline constexpr std::int32_t no_turn_recovery_passive = 24;  // no recovery, hunger or starvation
inline constexpr std::int32_t no_healing_passive = 82;        // a positive HP total is dropped

// Voice lines of the player's TP falling.
inline constexpr std::int32_t tp_hungry_voice = 0x21;
inline constexpr std::int32_t tp_starving_voice = 0x22;

void player_turn_end(unit::unit_t& player, order_list& orders, const std::shared_ptr<unit::unit_t>& source);
// With `full` clear only the HP changes run (a companion whose turn is skipped).
void valet_turn_end(unit::unit_t& companion, order_list& orders, const std::shared_ptr<unit::unit_t>& source,
                    bool full);
// Its `act::on_enemy_t` order comes first, also after the battle has a result.
void enemy_turn_end(unit::unit_t& enemy, order_list& orders, const std::shared_ptr<unit::unit_t>& source);

// The hunger step of the player's turn end: the turn's hunger joins `system_t::hunger_counter`,
// and each time it reaches battle configuration 111 the TP falls by one (with its order and, at
// the thresholds, the player's voice line).
void hunger_step(unit::unit_t& player, order_list& orders, const std::shared_ptr<unit::unit_t>& source);

}  // namespace tovrane::battle::logic
