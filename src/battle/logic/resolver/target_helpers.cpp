// The resolver's area screens, snapshot list, orders of units, trap reveal and watcher turns.
#include "battle/logic/resolver/target_helpers.h"

#include <algorithm>
#include <cmath>

#include "battle/act/suborders/suborders.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/orders/resolver_orders.h"
#include "battle/logic/unit_sides.h"
#include "battle/stratum/grid.h"
#include "battle/unit/lower.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/unit.h"
#include "data/info/unit_records.h"

namespace tovrane::battle::logic {

namespace {

// Offset and mask are used as a pair on the unit's record; a set bit makes the entry not count.
constexpr std::size_t area_entry_flag_byte = 70;
constexpr std::uint8_t area_entry_skip_bit = 0x02;
constexpr std::size_t unflagged_effect_byte = 0x54;
constexpr std::uint8_t unflagged_effect_bit = 0x04;
constexpr std::int32_t trap_revealed_line = 0x80;
constexpr std::uint8_t snapshot_first_bit = 0x02;   // of the first side byte
constexpr std::uint8_t partition_first_bit = 0x20;  // of the second side byte

// Areas that merely touch do not intersect: columns 0 to 2 and 2 to 4 fail on 2 < 2, as right and
// bottom are exclusive.
bool areas_intersect(const h_rect_t<int>& a, const h_rect_t<int>& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool has_valid_entry(const target_area_t& area) {
  return std::any_of(area.units.begin(), area.units.end(), is_valid_area_entry);
}

// The squared distance to the area's centre; NaN for an area off the floor or no object.
float distance_key(const unit::object_t* object, const stratum::grid_fpoint point) {
  // NaN stands for "no distance" and is sorted last by `distance_before`. A centre that is NaN
  // carries through the arithmetic below to the same result. The root is not needed, since squares
  // of distances order the same way: offsets of 3 and 4 give 25.
  if (object == nullptr) return std::nanf("");
  const stratum::grid_fpoint centre = stratum::grid_rect_center(object->area());
  const float dx = centre.x - point.x;
  const float dy = centre.y - point.y;
  return dx * dx + dy * dy;
}

// Ascending, NaN after every number and equal to another NaN: a strict weak order.
bool distance_before(const float a, const float b) {
  // A plain `<` would make NaN equivalent to every number while the numbers differ among
  // themselves, which breaks the ordering `std::stable_sort` requires. Testing `a` first makes two
  // NaNs equal.
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

template <class Object>
void sort_objects_by_distance(std::span<std::shared_ptr<Object>> objects, const stratum::grid_fpoint point) {
  std::vector<std::pair<float, std::shared_ptr<Object>>> keyed;
  keyed.reserve(objects.size());
  for (std::shared_ptr<Object>& object : objects) {
    // `std::move` is only a cast here; the pointer is moved inside `emplace_back`, after the key
    // has been computed, so the order in which the arguments are evaluated does not matter. The
    // slots of the span stay empty until the last loop refills them.
    keyed.emplace_back(distance_key(object.get(), point), std::move(object));
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return distance_before(a.first, b.first); });
  for (std::size_t i = 0; i < keyed.size(); ++i) objects[i] = std::move(keyed[i].second);
}

}  // namespace

area_unit_list::const_iterator find_unit_overlapping_rect(const area_unit_list::const_iterator first,
                                                          const area_unit_list::const_iterator last,
                                                          const h_rect_t<int>& rect) {
  return std::find_if(first, last, [&rect](const std::shared_ptr<unit::unit_t>& unit) {
    return unit != nullptr && areas_intersect(unit->area(), rect);
  });
}

bool is_valid_area_entry(const std::shared_ptr<unit::unit_t>& entry) {
  if (entry == nullptr) return false;
  const info::unitinf_t* const record = entry->info;
  // A unit without a record counts as valid; only a record with the bit set rules it out.
  return record == nullptr || (record->bytes[area_entry_flag_byte] & area_entry_skip_bit) == 0;
}

std::vector<target_area_t*>::const_iterator most_populated_target(
    const std::vector<target_area_t*>::const_iterator first, const std::vector<target_area_t*>::const_iterator last) {
  // Counts the raw entries, null and skipped ones included, unlike the searches below, which go by
  // `has_valid_entry`.
  const auto size_of = [](const target_area_t* area) { return area != nullptr ? area->units.size() : 0; };
  // Nothing is dereferenced for an empty range, because the loop does not run and `first` comes
  // straight back.
  auto best = first;
  for (auto it = first; it != last; ++it) {
    if (size_of(*it) > size_of(*best)) best = it;
  }
  return best;
}

target_area_iter find_empty_target(const target_area_iter first, const target_area_iter last) {
  // An area counts as empty here even when it has entries, as long as each is null or has the skip
  // bit.
  return std::find_if_not(first, last, has_valid_entry);
}

target_area_iter find_populated_target(const target_area_iter first, const target_area_iter last) {
  return std::find_if(first, last, has_valid_entry);
}

target_area_iter remove_empty_targets(const target_area_iter first, const target_area_iter last) {
  // The elements from the returned iterator on are left valid but with unspecified contents, so
  // they may only be erased or overwritten.
  return std::remove_if(first, last, [](const target_area_t& area) { return !has_valid_entry(area); });
}

effect_list_t::const_iterator find_first_unflagged_effect(const effect_list_t::const_iterator first,
                                                          const effect_list_t::const_iterator last) {
  return std::find_if(first, last, [](const std::unique_ptr<action_t>& effect) {
    // A null effect or one without a row is passed over, not taken as unflagged.
    return effect != nullptr && effect->record != nullptr &&
           (effect->record->bytes[unflagged_effect_byte] & unflagged_effect_bit) == 0;
  });
}

std::function<bool(std::int32_t)> make_item_predicate(const std::set<std::int32_t>* const items) {
  // Holds the pointer, not a copy of the set: the set must outlive the predicate, and later
  // changes to it show in the answers.
  return [items](const std::int32_t item_id) { return items != nullptr && items->contains(item_id); };
}

bool reveal_trap(act::action_t& action, unit::lower_t& object) {
  auto* const trap = dynamic_cast<unit::ltrap_t*>(&object);
  if (trap == nullptr || !trap->ext) return false;
  // `ext` is true while the trap is still hidden. Clearing it means a second call for the same
  // trap answers false and appends nothing, even when an action covers it more than once.
  trap->ext = false;
  auto ignite = std::make_unique<act::ignite_actor_t>();
  ignite->unit = static_cast<gameid::UNIT_ID>(trap->id);
  ignite->on = true;
  ignite->with_sound = true;
  append_suborder(action, std::move(ignite));
  make_show_log8_a(action, compose_bt_line(trap_revealed_line, [trap](bt_message_t& message) {
                     unit::append_lower_name(message, *trap);
                   }));
  return true;
}

std::function<bool(unit::lower_t&)> make_lower_predicate(act::action_t& action) {
  // The action is captured by reference and must outlive the returned function.
  return [&action](unit::lower_t& object) {
    reveal_trap(action, object);
    return false;
  };
}

std::unique_ptr<status_snapshot_t> make_status_snapshot(const std::shared_ptr<unit::unit_t>& unit) {
  return std::make_unique<status_snapshot_t>(unit);
}

void push_status_snapshots(const std::span<const std::shared_ptr<unit::unit_t>> units, snapshot_list_t& snapshots) {
  for (const std::shared_ptr<unit::unit_t>& unit : units) snapshots.push_back(make_status_snapshot(unit));
}

void sort_snapshots_by_flag(snapshot_list_t& snapshots) {
  // Two keys only, 0 for flagged and 1 for the rest, so the stable sort acts as a partition. Null
  // snapshots and those without a unit go with the rest.
  const auto key = [](const std::unique_ptr<status_snapshot_t>& snapshot) {
    const bool flagged = snapshot != nullptr && snapshot->unit != nullptr &&
                         (party_byte(*snapshot->unit) & snapshot_first_bit) != 0;
    return flagged ? 0 : 1;
  };
  std::stable_sort(snapshots.begin(), snapshots.end(),
                   [&key](const auto& a, const auto& b) { return key(a) < key(b); });
}

std::vector<act::subject_t>::iterator find_last_subject(const std::vector<act::subject_t>::iterator first,
                                                        const std::vector<act::subject_t>::iterator last,
                                                        const unit::unit_t& unit) {
  // Steps back before reading, as `last` is past the end. `first` is returned both for a match
  // there and for no match, so a caller that needs to know must compare the id, after ruling out
  // an empty range.
  for (auto it = last; it != first;) {
    --it;
    if (it->unit == static_cast<gameid::UNIT_ID>(unit.id)) return it;
  }
  return first;
}

void sort_by_distance(const std::span<std::shared_ptr<unit::unit_t>> units, const stratum::grid_fpoint point) {
  sort_objects_by_distance(units, point);
}

void sort_by_distance(const std::span<std::shared_ptr<unit::lower_t>> objects, const stratum::grid_fpoint point) {
  sort_objects_by_distance(objects, point);
}

void reverse_units(const std::span<std::shared_ptr<unit::unit_t>> units) { std::reverse(units.begin(), units.end()); }

area_unit_iter partition_by_flag(const area_unit_iter first, const area_unit_iter last) {
  // Null entries land in the second part, so everything before the returned point is a real unit.
  return std::stable_partition(first, last, [](const std::shared_ptr<unit::unit_t>& unit) {
    return unit != nullptr && (enemy_byte(*unit) & partition_first_bit) != 0;
  });
}

void run_watchers(order_list_t& orders, turn_context_t& context) {
  std::list<std::weak_ptr<unit::npc_unit_t>>& watchers = unit::peeking_units();
  for (auto it = watchers.begin(); it != watchers.end();) {
    // Taken before the entry is handled: erasing from a `std::list` invalidates only the erased
    // iterator, so `next` survives both the erase below and a turn that unlinks its own watcher.
    const auto next = std::next(it);
    if (const std::shared_ptr<unit::npc_unit_t> watcher = it->lock()) {
      watcher->take_turn(orders, true, context);
    } else {
      watchers.erase(it);
    }
    it = next;
  }
}

bool forward_act_callback(const act_outcome_step_t& step, resolver_share_t& context, status_snapshot_t& user,
                          const std::int32_t value, act::action_t& action, act::unit_t& unit, act::doa& state,
                          act::dead_reason& reason) {
  // An empty step answers false; calling it without this test would throw
  // `std::bad_function_call`.
  return step && step(context, user, value, action, unit, state, reason);
}

act_outcome_callback_t make_act_callback(const act_outcome_step_t& step, resolver_share_t& context,
                                         status_snapshot_t& user, const std::int32_t value) {
  // Only `value` is copied. The step, the context and the user are held by reference and must
  // outlive the callback. A lambda passed directly as `step` becomes a temporary `std::function`
  // that dies at the end of the calling expression, so pass a named one if the callback is kept.
  return [&step, &context, &user, value](act::action_t& action, act::unit_t& unit, act::doa& state,
                                         act::dead_reason& reason) {
    return forward_act_callback(step, context, user, value, action, unit, state, reason);
  };
}

}  // namespace tovrane::battle::logic
