// The resolver's small helpers over the areas, units and snapshots of an action: the area screens
// and picks, the first effect without the flag, the item and floor-object callbacks (the trap
// reveal), the snapshot list and its order, the last act subject of a unit, the distance order,
// the flag partition, the watchers' turns and the act layer's outcome callback. None keeps state
// between calls.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <vector>

#include "battle/act/views.h"
#include "battle/logic/effect/effect_rows.h"
#include "battle/logic/records/logic_types.h"
#include "battle/logic/status_snapshot.h"
#include "battle/logic/targets/target_area.h"

namespace tovrane::battle::unit {
class lower_t;
}

namespace tovrane::battle::logic {


// The first unit whose area overlaps the rectangle (right and bottom exclusive); null entries never
// match. `last` when none does.
area_unit_list::const_iterator find_unit_overlapping_rect(area_unit_list::const_iterator first,
                                                          area_unit_list::const_iterator last,
                                                          const h_rect_t<int>& rect);

// An area entry counts when it holds a unit whose record lacks bit 0x02 of byte 70.
bool is_valid_area_entry(const std::shared_ptr<unit::unit_t>& entry);
using target_area_iter = target_area_list::iterator;
// The first area with the most entries (a later one must have strictly more); `first` for an
// empty range. Null pointers count as no entries.
std::vector<target_area_t*>::const_iterator most_populated_target(std::vector<target_area_t*>::const_iterator first,
                                                                  std::vector<target_area_t*>::const_iterator last);
// The first area without a valid entry / with one.
target_area_iter find_empty_target(target_area_iter first, target_area_iter last);
target_area_iter find_populated_target(target_area_iter first, target_area_iter last);
// Moves the areas with a valid entry to the front in their order; answers the new end (the caller
// erases the tail).
target_area_iter remove_empty_targets(target_area_iter first, target_area_iter last);

// The first effect whose row lacks bit 0x04 of byte 0x54, else `last`.
effect_list_t::const_iterator find_first_unflagged_effect(effect_list_t::const_iterator first,
                                                          effect_list_t::const_iterator last);

// True for the ids in the set (none without a set).
std::function<bool(std::int32_t item_id)> make_item_predicate(const std::set<std::int32_t>* items);

// A trap not yet revealed is revealed: an `ignite_actor_t` {its id, on, with sound} and the
// moment-8 line of battle text 0x80 with its coloured name are appended to the action. Answers
// whether it revealed the object.
bool reveal_trap(act::action_t& action, unit::lower_t& object);
// The trap reveal over the objects on an action's cells: `reveal_trap`, always answering false so
// that every object is visited.
std::function<bool(unit::lower_t&)> make_lower_predicate(act::action_t& action);

// One new snapshot per unit, appended in order.
std::unique_ptr<status_snapshot_t> make_status_snapshot(const std::shared_ptr<unit::unit_t>& unit);
void push_status_snapshots(std::span<const std::shared_ptr<unit::unit_t>> units, snapshot_list_t& snapshots);
// Stable: the snapshots of units with bit 0x02 of their first side byte first.
void sort_snapshots_by_flag(snapshot_list_t& snapshots);

// The last subject (from the back) of the unit's id, else `first`.
std::vector<act::subject_t>::iterator find_last_subject(std::vector<act::subject_t>::iterator first,
                                                        std::vector<act::subject_t>::iterator last,
                                                        const unit::unit_t& unit);

// Nearest first by the squared distance (float) from the point to the centre of each area; equal
// distances keep their order. An area off the floor (or a null entry) measures NaN and sorts
// after every number; such entries are equal among themselves.
void sort_by_distance(std::span<std::shared_ptr<unit::unit_t>> units, stratum::grid_fpoint point);
void sort_by_distance(std::span<std::shared_ptr<unit::lower_t>> objects, stratum::grid_fpoint point);
void reverse_units(std::span<std::shared_ptr<unit::unit_t>> units);
// Stable: units with bit 0x20 of their second side byte first; answers the partition point.
area_unit_iter partition_by_flag(area_unit_iter first, area_unit_iter last);

// The show-and-hide turn (`npc_unit_t::take_turn` with the flag set) of every unit on the
// watcher list, in order; entries whose unit is gone are unlinked and take no turn. Each unit is
// held by a shared reference for its turn, so one that falls during it is destroyed afterwards.
void run_watchers(order_list_t& orders, turn_context_t& context);

// The act layer's callback that decides an act unit's outcome: the resolver's step, called with
// its three captured values and the act layer's arguments unchanged.
using act_outcome_callback_t = std::function<bool(act::action_t&, act::unit_t&, act::doa&, act::dead_reason&)>;
using act_outcome_step_t = std::function<bool(resolver_share_t& context, status_snapshot_t& user, std::int32_t value,
                                              act::action_t&, act::unit_t&, act::doa&, act::dead_reason&)>;
bool forward_act_callback(const act_outcome_step_t& step, resolver_share_t& context, status_snapshot_t& user,
                          std::int32_t value, act::action_t& action, act::unit_t& unit, act::doa& state,
                          act::dead_reason& reason);
act_outcome_callback_t make_act_callback(const act_outcome_step_t& step, resolver_share_t& context,
                                         status_snapshot_t& user, std::int32_t value);

}  // namespace tovrane::battle::logic
