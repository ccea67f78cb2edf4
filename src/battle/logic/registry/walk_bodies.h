// The questions the battle logic asks of every unit on the registry, each one walk
// (`for_each_live_unit`) with its own body. Grouped by their callers: the range, target and turn
// code; the warp; the summons; the effect actions; the action choice; the step ends; the unit
// upkeep; the turn end and the act record.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "battle/logic/registry/registry_walk.h"
#include "battle/stratum/grid_types.h"
#include "data/info/skill_records.h"

namespace tovrane::battle::logic {

class status_snapshot_t;

// The condition that marks a unit whose presence changes the range, target and turn code.
inline constexpr std::int32_t registry_marker_condition = 0x24000028;
// The conditions under which a warp between sides is refused.
inline constexpr std::int32_t warp_block_condition_a = 0x24000012;
inline constexpr std::int32_t warp_block_condition_b = 0x24000021;
// The passive kind that makes any unit count as a ready ally.
inline constexpr std::int32_t ready_ally_passive = 0x86;

// A unit counts as a ready ally: at least 1.0 HP, and an ally whose master marks it so or a unit
// holding passive 0x86.
bool is_ready_ally(unit::unit_t& unit);
// The unit takes part in the choices of others: its record flag is clear and its controller is
// not stopped, or a sweets effect still holds it.
bool is_active_unit(const unit::unit_t& unit);

// ---- The range, target and turn code ----
// Appends the top-left cell of every unit.
void collect_unit_positions(system_t& system, std::vector<horizontal_t<int>>& cells);
// Inserts the top-left cell of every unit (row order, no duplicates).
void collect_unit_position_set(system_t& system, cell_set& cells);
// Whether some unit carries `registry_marker_condition`.
bool any_unit_in_condition(system_t& system);
// What `find_ready_valet` found: some ready ally, and a ready ally summoned by the skill checked.
struct ready_valet_t {
  bool found_any = false;
  bool matched = false;
};
// Looks for ready allies (`is_ready_ally`); stops at the first whose stored id equals the skill's
// id. Units other than allies hold no id and match nothing. Answers whether it stopped.
bool find_ready_valet(system_t& system, const info::skillinf_t& skill, ready_valet_t& found);
// The judge of `find_first_in_order`: 0 stops the search, 1 accepts the unit, anything else
// passes it over.
using order_judge = std::function<std::int32_t(unit::unit_t&)>;
// Asks the judge about every ally whose order number is strictly below `best`; an accepted ally
// lowers `best` to its number and becomes `found`. Of equal numbers the first met stays. Units
// other than allies have no order number and are never asked. Answers whether the judge stopped.
bool find_first_in_order(system_t& system, std::uint32_t& best, const order_judge& judge,
                         std::shared_ptr<unit::unit_t>& found);
// Calls the step with every unit (also the upkeep's and the step end's visits).
void for_each_unit_call(system_t& system, const std::function<void(unit::unit_t&)>& step);
// Appends the units that share the reference unit's top-left cell and come before it in the
// registry; stops at the reference unit (answering true), false when it is not registered.
bool collect_units_on_cell(system_t& system, const unit::unit_t& reference,
                           std::vector<std::shared_ptr<unit::unit_t>>& units);

// ---- The warp ----
// Units by identity (address).
using living_unit_set = std::set<std::shared_ptr<unit::unit_t>>;
using unit_order_map = std::map<const unit::unit_t*, std::int32_t>;
// Inserts the unit when it has at least 1.0 HP.
void add_living_unit(living_unit_set& units, const std::shared_ptr<unit::unit_t>& unit);
// `add_living_unit` for every unit.
void collect_living_units(system_t& system, living_unit_set& units);
// Counts every unit and numbers it with the count unless it already has a number.
void number_units(system_t& system, unit_order_map& order, std::int32_t& counter);
// The targets' order: by their units' numbers, units without one (INT_MAX) last.
bool unit_order_less(const status_snapshot_t& a, const status_snapshot_t& b, const unit_order_map& order);
// Whether some unit carries `warp_block_condition_a` or `_b`; `fallback` after a full walk.
bool any_unit_in_conditions(system_t& system, bool fallback);
// Hands every unit to the warp's lift step.
void lift_units_off_grid(system_t& system, const std::function<void(const std::shared_ptr<unit::unit_t>&)>& lift);

// ---- The summons ----
// Appends every unit, in registry order.
void collect_live_unit_refs(system_t& system, std::vector<std::shared_ptr<unit::unit_t>>& units);

// ---- The effect actions ----
// The first non-empty answer of the predicate; the walk stops there.
std::shared_ptr<unit::unit_t> find_unit_by(system_t& system,
                                           const std::function<std::shared_ptr<unit::unit_t>(unit::unit_t&)>& predicate);
// Whether some unit's area covers the cell, whatever its HP.
bool any_unit_on_cell(system_t& system, horizontal_t<int> cell);
// Appends every unit (room for the whole registry is reserved first).
void collect_live_units(system_t& system, std::vector<unit::unit_t*>& units);
// Whether some unit is a ready ally (`is_ready_ally`).
bool any_flagged_living_unit(system_t& system);

// ---- The action choice ----
// The other area overlaps `acting` grown by `reach` cells on every side (64-bit sums).
bool rect_within(const h_rect_t<int>& acting, const h_rect_t<int>& other, std::int32_t reach);
// Whether some active unit's area lies within `reach` cells of the acting unit's.
bool any_unit_near(system_t& system, const unit::unit_t& acting, std::int32_t reach);

// ---- The step ends and the unit upkeep ----
inline void for_each_listed_unit(system_t& system, const std::function<void(unit::unit_t&)>& visit) {
  for_each_unit_call(system, visit);
}
inline void visit_registry_units(system_t& system, const std::function<void(unit::unit_t&)>& visit) {
  for_each_unit_call(system, visit);
}
// Appends the centre of every unit's area.
void collect_unit_centres(system_t& system, std::vector<stratum::grid_fpoint>& centres);
// Whether the predicate holds for some unit; the walk stops there.
bool any_registry_unit(system_t& system, const std::function<bool(unit::unit_t&)>& predicate);

// ---- The turn end and the act record ----
// The per-unit cell collection of a query: appends the grid indices a unit covers, unless the
// query passes the unit over.
using unit_cell_collector = std::function<void(unit::unit_t&, std::deque<std::int32_t>&)>;
void collect_unit_cells(system_t& system, const unit_cell_collector& collect, std::deque<std::int32_t>& cells);
// Lowers `a_min` to the squared distance between the top-left cells of `a` and each other unit,
// then `b_min` the same for `b`. Differences and squares are taken in 64 bits and saturate;
// units off the floor are skipped.
void min_distance_to_others(system_t& system, const unit::unit_t& a, std::int64_t& a_min, const unit::unit_t& b,
                            std::int64_t& b_min);
// Appends the id of every unit with at least 1.0 HP, in registry order.
void collect_alive_units(system_t& system, std::vector<std::int32_t>& ids);

}  // namespace tovrane::battle::logic
