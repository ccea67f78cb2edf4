/*
 * Runs small jobs over the unit registry through `for_each_live_unit`. Two walks record a flash
 * per unit, one collects units and two call a step supplied by the caller. Each callback answers
 * false so that the walk goes on to the next unit; answering true would cut the job short.
 */
#include "battle/logic/orders/flash_walks.h"

#include <utility>

#include "battle/logic/orders/unit_change_orders.h"
#include "battle/logic/registry/registry_walk.h"
#include "battle/logic/registry/walk_bodies.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::logic {
namespace {

// The limit is one whole point: 1.0 HP passes, 0.5 HP does not.
bool walk_unit_alive(const unit::unit_t& unit) { return unit.hp_raw() >= 1.0; }

}  // namespace

void push_flash_unit(system_t& system, order_list& orders) {
  for_each_live_unit(system, [&orders](const std::shared_ptr<unit::unit_t>& unit) {
    orders.push_back(make_flash_unit(static_cast<gameid::UNIT_ID>(unit->id)));
    return false;
  });
}

void add_flash_unit_sos(system_t& system, act::action_t& action) {
  for_each_live_unit(system, [&action](const std::shared_ptr<unit::unit_t>& unit) {
    action.suborders.push_back(make_flash_unit_so(static_cast<gameid::UNIT_ID>(unit->id), unit->area()));
    return false;
  });
}

// Units are appended and the vector is not cleared first, so earlier entries stay. The references
// share ownership and keep the units alive as long as the vector holds them.
void collect_flagged_living_units(system_t& system, std::vector<std::shared_ptr<unit::unit_t>>& units) {
  for_each_live_unit(system, [&units](const std::shared_ptr<unit::unit_t>& unit) {
    if (is_ready_ally(*unit)) units.push_back(std::static_pointer_cast<unit::unit_t>(unit->shared_from_this()));
    return false;
  });
}

// The step runs once per unit, not once per race, so two living units of one race pass the same id
// twice.
void visit_living_races(system_t& system, const std::function<void(gameid::RACE_ID)>& step) {
  for_each_live_unit(system, [&step](const std::shared_ptr<unit::unit_t>& unit) {
    if (walk_unit_alive(*unit)) step(static_cast<gameid::RACE_ID>(unit->actor_id()));
    return false;
  });
}

void visit_passive_sums(system_t& system, const std::function<void(unit::unit_t&)>& step) {
  for_each_live_unit(system, [&step](const std::shared_ptr<unit::unit_t>& unit) {
    step(*unit);
    return false;
  });
}

}  // namespace tovrane::battle::logic
