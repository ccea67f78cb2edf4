/*
 * Keeps the timed reservations that skill rows leave behind, in a map shared through the global
 * object. A row with a duration adds a record for the acting unit, and a row without one ends
 * matching records early. A record ends either by being released into the action under way or by
 * being fired with orders, for instance when its countdown runs out, and it leaves the map right
 * afterwards. Records name their holder by id only, so the unit is looked up again each time and
 * may be gone. The work on units is done by the replaceable steps, each tested before it is
 * called.
 */
#include "battle/logic/reservations/reservations.h"

#include <cstdint>

#include "battle/logic/orders/effect_orders.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "data/info/skill_records.h"

namespace tovrane::battle::logic {

namespace {

// An effect row's own id when it names no reservation id: the id without this bit.
constexpr std::uint32_t row_id_flag = 0x00800000u;

using reservation_map = std::multimap<std::int32_t, data::reservation>;

// Returns a shared pointer of its own, so the unit stays alive while the steps work on it even if
// the map drops it. A missing system gives null just like an unknown id.
std::shared_ptr<unit::unit_t> unit_on_map(const system_t* system, const std::int32_t id) {
  if (system == nullptr) return nullptr;
  const auto found = system->units.find(id);
  return found != system->units.end() ? found->second : nullptr;
}

// The countdown a duration in turns starts from: two per turn and one, within the int range.
std::int32_t countdown_of(const std::int32_t turns) {
  // Worked out in 64 bits because doubling a large duration would overflow an int. 3 turns give 7,
  // and 0 turns give 1.
  const std::int64_t countdown = static_cast<std::int64_t>(turns) * 2 + 1;
  return countdown < INT32_MAX ? static_cast<std::int32_t>(countdown) : INT32_MAX;
}

// A new record of the kind with its kind's extras.
data::reservation new_reservation(const std::int32_t kind, const info::skillinf_t& record, const unit::unit_t& acting) {
  // The record type must fit the kind, because releasing and firing cast down by kind without a
  // check. Kinds other than these two get a plain record without extras.
  data::reservation made;
  if (kind == bound_units_reservation) {
    auto bound = std::make_unique<data::reserve_t<2>>();
    bound->extra_a = record.effect_value3();
    made = std::move(bound);
  } else if (kind == off_grid_reservation) {
    auto off_grid = std::make_unique<data::reserve_t<3>>();
    off_grid->extra_a = acting.has_area_t::area.left;
    off_grid->extra_b = acting.has_area_t::area.top;
    made = std::move(off_grid);
  } else {
    made = std::make_unique<data::reserve_t<1>>();
  }
  // A row that names no id is stored under its own id without the flag bit, so 0x00800012 becomes
  // 0x12. An ending row must name that same value to find the record.
  const std::int32_t named = record.effect_value1();
  made->reserve_id = acting.id;
  made->reserve_value =
      named != 0 ? named : static_cast<std::int32_t>(static_cast<std::uint32_t>(record.id()) & ~row_id_flag);
  made->reserve_code = countdown_of(record.effect_value2());
  return made;
}

// The acting unit leaves the grid: refreshed, its area moved to the off-grid corner, the new area
// and its facing into the action's position.
void take_off_grid(system_t* system, const std::int32_t id, act::action_t& action) {
  const std::shared_ptr<unit::unit_t> holder = unit_on_map(system, id);
  if (!holder) return;
  // Refreshed while the unit still has its old area; the move follows.
  if (reservation_steps().refresh_unit) reservation_steps().refresh_unit(*holder);
  holder->has_area_t::area = {off_grid_corner, off_grid_corner, holder->size + off_grid_corner, holder->size + off_grid_corner};
  action.target_area = holder->has_area_t::area;
  action.direction = holder->dir;
}

// Erases every record `release` takes, in map order, after releasing it.
template <class Takes, class Release>
void release_where(reservation_map& reservations, Takes&& takes, Release&& release) {
  for (auto entry = reservations.begin(); entry != reservations.end();) {
    // Empty entries are passed over and stay in the map; count_down_reservations is what drops
    // them.
    if (!entry->second || !takes(*entry->second)) {
      ++entry;
      continue;
    }
    // The record is still in the map during its release, so the reference holds. The release must
    // not erase this entry itself, or the erase below would use a dead iterator.
    release(*entry->second);
    entry = reservations.erase(entry);
  }
}

void release_in(system_t* system, const data::reserve_t<0>& record, act::action_t& action);

}  // namespace

reservation_steps_t& reservation_steps() {
  static reservation_steps_t steps;
  return steps;
}

bool reserve_before_compute(const std::int32_t kind, const info::skillinf_t& record, unit::unit_t& acting,
                            act::action_t& action) {
  reservation_map& reservations = data::global_object().reservations;
  // A duration of 0 or more makes a record; a negative one turns the row into an ending row.
  if (record.effect_value2() >= 0) {
    // Has to come before the unit is taken off the grid: the record stores the corner where the
    // unit stands, and afterwards that would be the off-grid corner.
    data::add_reservation(data::global_object(), new_reservation(kind, record, acting));
    if (kind == off_grid_reservation) take_off_grid(acting.system, acting.id, action);
    return true;
  }
  const std::int32_t id = record.effect_value1();
  // Ends every record of this kind and id, whichever unit holds it.
  release_where(
      reservations, [&](const data::reserve_t<0>& held) { return held.kind == kind && held.reserve_value == id; },
      [&](const data::reserve_t<0>& held) { release_in(acting.system, held, action); });
  return true;
}

void release_reservation(const data::reserve_t<0>& record, act::action_t& action) {
  release_in(action.system, record, action);
}

namespace {

void release_in(system_t* system, const data::reserve_t<0>& record, act::action_t& action) {
  const reservation_steps_t& steps = reservation_steps();
  if (record.kind == bound_units_reservation) {
    // Returning early only skips the effect. The caller still erases the record, so it is not
    // tried again.
    if (system == nullptr || !steps.release_kind2_units) return;
    auto [ids, any] = steps.release_kind2_units(*system, static_cast<const data::reserve_t<2>&>(record).extra_a);
    if (any && !ids.empty()) push_erase_actors_moved(action, std::move(ids));
  } else if (record.kind == off_grid_reservation) {
    const std::shared_ptr<unit::unit_t> holder = unit_on_map(system, record.reserve_id);
    if (!holder || !steps.lift_and_replace_unit) return;
    const auto& off_grid = static_cast<const data::reserve_t<3>&>(record);
    // Hands over the corner saved when the record was made. The step decides the final area and
    // facing, and only the parts it reports as changed overwrite the action's position.
    const placement_change_t change = steps.lift_and_replace_unit(*holder, {off_grid.extra_a, off_grid.extra_b});
    if (steps.refresh_unit) steps.refresh_unit(*holder);
    if (change.area_changed) action.target_area = change.area;
    if (change.facing_changed) action.direction = change.facing;
  }
}

}  // namespace

void release_all_reservations(act::action_t& action) {
  release_where(
      data::global_object().reservations, [](const data::reserve_t<0>&) { return true; },
      [&](const data::reserve_t<0>& held) { release_reservation(held, action); });
}

void release_reservations_of(const std::unordered_set<std::int32_t>& holders, act::action_t& action) {
  release_where(
      data::global_object().reservations,
      [&](const data::reserve_t<0>& held) { return holders.contains(held.reserve_id); },
      [&](const data::reserve_t<0>& held) { release_reservation(held, action); });
}

namespace {

// Fires a record that ends with orders: kind 2 removes its figures, kind 3 brings its holder back.
void fire_reservation(const data::reserve_t<0>& record, const reservation_firing_t& firing) {
  // Other kinds have no effect of their own and simply end.
  const reservation_steps_t& steps = reservation_steps();
  if (record.kind == bound_units_reservation) {
    // This step takes the order list by reference, so a firing without a list skips it; the
    // off-grid step gets the whole firing and must deal with a missing list itself.
    if (steps.push_del_unit_actor && firing.orders != nullptr) {
      steps.push_del_unit_actor(record, firing.unit, *firing.orders, firing.shared);
    }
  } else if (record.kind == off_grid_reservation) {
    if (steps.restore_reserved_unit) {
      steps.restore_reserved_unit(static_cast<const data::reserve_t<3>&>(record), firing);
    }
  }
}

}  // namespace

void release_reservations_of_unit(unit::unit_t& unit, act::action_t&, order_list& orders,
                                  const std::shared_ptr<void>& shared) {
  const reservation_firing_t firing{&unit, &orders, shared, 0};
  release_where(
      data::global_object().reservations, [&](const data::reserve_t<0>& held) { return held.reserve_id == unit.id; },
      [&](const data::reserve_t<0>& held) { fire_reservation(held, firing); });
}

// Without a holder id every record fires; with one, only that unit's records do.
void fire_reservations_with_orders(const reservation_firing_t& firing, const std::optional<std::int32_t> holder) {
  release_where(
      data::global_object().reservations,
      [&](const data::reserve_t<0>& held) { return !holder || held.reserve_id == *holder; },
      [&](const data::reserve_t<0>& held) { fire_reservation(held, firing); });
}

void count_down_reservations(system_t& system, const reservation_firing_t& firing) {
  reservation_map& reservations = data::global_object().reservations;
  for (auto entry = reservations.begin(); entry != reservations.end();) {
    if (!entry->second) {
      entry = reservations.erase(entry);
      continue;
    }
    data::reserve_t<0>& record = *entry->second;
    const std::shared_ptr<unit::unit_t> holder = unit_on_map(&system, record.reserve_id);
    // The usual step is 2, also when the holder is gone; a nonzero passive pair halves it to 1. A
    // 3-turn record starts at 7 and goes 5, 3, 1, then fires on the fourth count, while with step
    // 1 it fires on the seventh.
    const std::int32_t step = holder && holder->passive_pair_28() != 0 ? 1 : 2;
    if (record.reserve_code > step) {  // a loaded countdown near the int minimum cannot wrap
      record.reserve_code -= step;
      ++entry;
      continue;
    }
    // Written back before firing, so the steps see a countdown of zero or less: 1 with step 2
    // becomes -1. Values near the int minimum stop there instead of wrapping.
    record.reserve_code = record.reserve_code > INT32_MIN + step ? record.reserve_code - step : INT32_MIN;
    fire_reservation(record, firing);
    entry = reservations.erase(entry);
  }
}

}  // namespace tovrane::battle::logic
