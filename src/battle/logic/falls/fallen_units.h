// A fallen unit and what its fall gives: the boss's cell, the rewards, DP, the kotodama and youkon
// left for the popups, the items it carried, the random and special drops and the conditions its
// passives hand on; the same rules in the act-order form of an action and the order-list form of
// the turn end; and the departures of captured enemies and valets.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/logic/falls/defeat_sinks.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/orders/resolver_orders.h"
#include "data/item/record/item_record.h"
#include "data/random/xorshift.h"
#include "data/weighted_pick.h"

namespace tovrane::info {
struct skillinf_t;
}
namespace tovrane::battle {
class system_t;
}
namespace tovrane::battle::act {
class action_t;
}
namespace tovrane::battle::unit {
class unit_t;
class enemy_unit_t;
class valet_unit_t;
}  // namespace tovrane::battle::unit

namespace tovrane::battle::logic {

class warping_t;

// Placement modes of the fall's items: a random drop and an item the unit carried.
inline constexpr std::int32_t drop_placement_mode = 4;
inline constexpr std::int32_t carried_placement_mode = 5;

// Dead reasons a fall is handled with: a kill (0 and 2 give rewards), a fall without experience,
// youriki or money (5), and a unit that changed into others (6: no rewards, drops or carried items).
inline constexpr std::int32_t fall_reason_kill = 0;
inline constexpr std::int32_t fall_reason_no_rewards = 5;
inline constexpr std::int32_t fall_reason_spawned = 6;

// What a passive of kind 125 of a fallen unit gave one unit: the fallen unit, the receiver, the
// conditions, the ids the grant changed and the receiver's condition ids (ascending).
using fall_conditions_sink_t = decltype(defeat_sinks::report_conditions);

// Puts `item` on the first free cell of the search spiral around `fallen`'s top-left cell (its
// facing first), or on that cell when none is free, and hands the floor item, its figure's chain
// and a fresh token to `sink`. False, and no sink call, for an item without a master record or
// one the floor did not take.
bool drop_object_near(unit::unit_t& fallen, const data::item_t& item, std::int32_t placement_mode,
                      const discard_sink_t& sink);

// The kind a neutral unit drops from the floor's drop table: the entries whose kind neutral units
// may drop (byte 69 bit 3), kind 6 weighted by entry 163, shuffled and picked on `generator`; 0
// when none stays.
std::int32_t pick_neutral_drop(const data::weighted_id_list& table, Xorshift::xorshift_t<32>& generator);

// Everything a fall gives, reported through `sinks` (exp `report_gain`, youriki
// `report_race_gain`, money `report_unit_gain`, `report_dp`, `report_level`, the items
// `report_drop`, `report_conditions` and `report_dark`; each must be callable). `fallen` has left
// the unit map; `killer` and `skill` may be null.
void handle_fallen_unit(unit::unit_t* killer, unit::unit_t& fallen, const info::skillinf_t* skill,
                        std::int32_t reason, const defeat_sinks& sinks);

// The act-order form: the gains as lines and suborders of the action in progress.
void handle_fallen_enemy_so(act::action_t& action, unit::unit_t* killer, unit::unit_t& fallen,
                            const info::skillinf_t* skill, std::int32_t reason, const warping_t* warp);

// The order-list form: the gains as orders (lines about the fallen unit and `co_actor` when
// given), then the fallen unit's `act::dead_to_hide_t` order with `variant`; `hide` names the unit
// in that order (so does reason 6) and starts the darkness at once.
void push_dead_to_hide_all(order_list& orders, unit::unit_t* killer, unit::unit_t& fallen, std::int32_t reason,
                           const std::shared_ptr<unit::unit_t>& co_actor, std::int32_t variant, bool hide);

// A captured enemy leaves the battle without a fall: experience for a capture value of 2 or more,
// DP while valets are active, youkon, youriki and money for a party user, its carried items
// dropped under one token. Nothing for a neutral unit.
void enemy_departure(act::action_t& action, unit::unit_t* user, unit::enemy_unit_t& enemy, std::int32_t capture);

// A captured valet leaves the party's active valets.
void valet_departure(act::action_t& action, unit::unit_t* user, unit::valet_unit_t& valet, std::int32_t capture);

// The passive-125 step of a fall: each entry gives its condition to every unit of its kind on the
// unit map; `sink` hears once per receiving unit.
void report_fall_conditions(unit::unit_t& fallen, system_t& system, const fall_conditions_sink_t& sink);

}  // namespace tovrane::battle::logic
