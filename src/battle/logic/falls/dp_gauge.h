// The party's DP gauge (the player status's gauge): a gain scaled by the deviltry table's bands
// (`data::deviltry_table`) and held under its maximum, the deviltry arts a gain makes affordable, the decay of a turn
// while a DP-bound unit is on the floor, and the orders that show a change. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/act/action.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/records/dp_result.h"

namespace tovrane::battle {
class system_t;
}
namespace tovrane::battle::unit {
class unit_t;
class player_unit_t;
}  // namespace tovrane::battle::unit

namespace tovrane::battle::logic {


// Whether the art's DP cost is 0 or at most min(DP, maximum DP).
bool skill_dp_affordable(std::int32_t cost, float dp, float max_dp);

dp_result_t apply_dp_gain(unit::player_unit_t& player, float delta);
// The turn's decay (configuration entry 70); lists the DP-bound units once DP falls below 1.
dp_result_t decay_dp(unit::unit_t& unit);

// An `act::change_dp_t` order of max(dp, 0): about the player and the co-actor when one is given,
// else about the player alone.
void make_change_dp(order_list& orders, const unit::unit_t& player, std::int32_t dp,
                    const std::shared_ptr<unit::unit_t>& co_actor);
// A DP gain as orders: the change, a line per newly affordable art, the chain's flash.
void push_change_dp(unit::player_unit_t& player, order_list& orders, float delta,
                    const std::shared_ptr<unit::unit_t>& co_actor);
// A DP gain as suborders of the action in progress.
void push_show_dp_so(act::action_t& action, system_t& system, std::int32_t delta);

// The line that announces an art (battle text 145 with the art's name).
wstring_t art_ready_line(std::int32_t art);

namespace test {
// Forgets the decay step read once per run.
void reset_dp_decay_step();
}  // namespace test

}  // namespace tovrane::battle::logic
