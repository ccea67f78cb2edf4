// The registry walks of the change reports: one flash per unit when the DP changes, the units the
// gauge rule of a TP change looks for, and the race and passive-sum steps of a defeat. Each walks
// the unit registry in key order (`for_each_live_unit`).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "battle/act/action.h"
#include "battle/gameid.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/system/system.h"

namespace tovrane::battle::logic {

// One flash order per unit.
void push_flash_unit(system_t& system, order_list& orders);
// One flash suborder per unit, at the end of the action's suborders.
void add_flash_unit_sos(system_t& system, act::action_t& action);
// Every living unit that is a ready ally (`is_ready_ally`), held by its own shared reference.
void collect_flagged_living_units(system_t& system, std::vector<std::shared_ptr<unit::unit_t>>& units);
// The caller's step with the race of every unit with at least 1.0 HP.
void visit_living_races(system_t& system, const std::function<void(gameid::RACE_ID)>& step);
// The caller's passive-sum step with every unit.
void visit_passive_sums(system_t& system, const std::function<void(unit::unit_t&)>& step);

}  // namespace tovrane::battle::logic
