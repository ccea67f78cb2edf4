// What only an enemy's turn end does: an enemy with passive 84 may fall dormant (it takes the held
// condition and skips its turn ends until the player or a companion comes next to it), and a boss
// that bears the level-up condition gains a level.
//
// `source` is the acting unit of the step: with one, the orders address the unit and the source.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/logic/orders/log_orders.h"

namespace tovrane::battle::unit {
class unit_t;
class npc_unit_t;
}  // namespace tovrane::battle::unit

namespace tovrane::battle::logic {

// The held condition of a dormant enemy.
inline constexpr std::int32_t dormant_condition = 0x24000019;
// The passive kind of dormancy; its second value column is the chance.
inline constexpr std::int32_t dormancy_kind = 84;
// The boss's level-up condition, what blocks it, and the condition that goes with it.
inline constexpr std::int32_t boss_level_up_condition = 0x2400002D;
inline constexpr std::int32_t boss_level_block_condition = 0x24000038;
inline constexpr std::int32_t boss_level_companion_condition = 0x24000037;

// True when the enemy is dormant after the call (newly or still), so that its turn end stops. A
// dormant enemy wakes next to the player or the first companion next to it; an awake one may fall
// dormant inside a room, out of everyone's view, away from floor objects and exits, on its
// dormancy generator's roll.
bool enemy_dormancy(unit::npc_unit_t& enemy, order_list& orders, const std::shared_ptr<unit::unit_t>& source);
// Takes the held condition off the enemy and reports it; true when something was removed.
bool release_held(unit::unit_t& enemy, order_list& orders, const std::shared_ptr<unit::unit_t>& source);
// With the level-up condition and without its block: one level more with its `act::change_lv_t`
// order (a wait token handed to the battle's main object), then the condition taken off.
void boss_level_change(unit::unit_t& boss, order_list& orders, const std::shared_ptr<unit::unit_t>& source);

}  // namespace tovrane::battle::logic
