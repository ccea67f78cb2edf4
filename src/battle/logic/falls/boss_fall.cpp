/*
 * Settles what a fall does to the rest of the foe side. While a boss still stands, only the
 * reservations of the fallen are dealt with; once none does, all reservations go, the kind-4
 * objects are taken out and every foe-side unit departs, dropping what it carried. One entry point
 * records this as subjects and suborders of a running action, the other appends orders to a list
 * and removes the units from the system itself. Both ask any_boss_alive first, so a fallen boss
 * must already be below 1 HP when they are called, or it still counts as standing.
 */
#include "battle/logic/falls/boss_fall.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "battle/act/orders/orders.h"
#include "battle/act/suborders/suborders.h"
#include "battle/logic/falls/fall_displays.h"
#include "battle/logic/falls/fallen_units.h"
#include "battle/logic/floor/cleanup.h"
#include "battle/logic/reservations/reservations.h"
#include "battle/logic/turn_end/darkness.h"
#include "battle/logic/unit_sides.h"
#include "battle/system/system.h"
#include "battle/system/services.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/lower.h"

namespace tovrane::battle::logic {

namespace {

constexpr std::uint8_t boss_class_bit = 0x02;          // of the foe byte
constexpr std::uint8_t boss_exempt_bit = 0x04;   // of byte 75 of the base record
constexpr std::size_t boss_exempt_byte = 75;

// Three things are needed: the boss bit, no exempt bit in the base record, and at least 1 HP. A
// unit without a base record is not exempt, and a boss at 0.5 HP counts as fallen.
bool counts_as_boss(const unit::unit_t& unit) {
  if ((enemy_byte(unit) & boss_class_bit) == 0) return false;
  if (unit.base_info != nullptr && (unit.base_info->bytes[boss_exempt_byte] & boss_exempt_bit) != 0) return false;
  return unit.hp_now() >= 1.0;
}

// The list shares ownership of the units, so a caller can erase them from system.units while
// walking it and still use each one afterwards.
std::vector<std::shared_ptr<unit::unit_t>> foe_side_units(const system_t& system) {
  std::vector<std::shared_ptr<unit::unit_t>> foes;
  for (const auto& [id, unit] : system.units) {
    if (unit && enemy_byte(*unit) != 0) foes.push_back(unit);
  }
  return foes;
}

// A unit the action already has as a subject keeps that entry, so its departure is written there
// and no second subject is made for it.
act::subject_t& departing_subject(act::action_t& action, unit::unit_t& unit) {
  const auto found = std::find_if(action.subjects.begin(), action.subjects.end(),
                                  [&](const act::subject_t& subject) { return subject.unit == unit.id; });
  if (found != action.subjects.end()) return *found;
  return action.subjects.emplace_back(unit);
}

std::int32_t departing_kind_id(const unit::unit_t& unit) { return unit.info != nullptr ? unit.info->id() : 0; }

void drop_departing_item_figure(const unit::unit_t& unit, const std::shared_ptr<unit::litem_t>& item) {
  if (item && unit.system != nullptr && unit.system->lists != nullptr) unit.system->lists->discard_actor(*item);
}

// The items a departing foe carried go down near it (the list itself stays with the record).
void drop_carried_copy(unit::unit_t& unit, const discard_sink_t& sink) {
  auto* const enemy = dynamic_cast<unit::enemy_unit_t*>(&unit);
  if (enemy == nullptr) return;
  // The list is copied first, so the loop does not depend on the stored one staying unchanged
  // while objects are placed.
  const auto carried = enemy->stored().items;
  for (const data::item_t& item : carried) {
    if (item.id != 0) drop_object_near(unit, item, carried_placement_mode, sink);
  }
}

std::shared_ptr<act::dead_to_hide_like_t> make_departure(const unit::unit_t& unit, const unit::unit_t* dark,
                                                         const double moment) {
  // Without a dark unit the order is built with 1 and names this unit alone; with one it is built
  // with 2 and takes the list made from both units. The figure is the departing unit in either
  // case.
  auto order = std::make_shared<act::dead_to_hide_like_t>(dark == nullptr ? 1 : 2);
  if (dark == nullptr) {
    order->unit = static_cast<gameid::UNIT_ID>(unit.id);
  } else {
    for (const std::int32_t id : actor_ref_list(unit, *dark)) order->units.push_back(static_cast<gameid::UNIT_ID>(id));
  }
  order->figure = static_cast<gameid::UNIT_ID>(unit.id);
  order->kind_id = departing_kind_id(unit);
  order->flag = true;
  order->gone = false;
  order->delay = moment;
  return order;
}

}  // namespace

bool any_boss_alive(const system_t& system) {
  // Map entries without a unit are skipped, and a system with no units has no boss alive.
  return std::any_of(system.units.begin(), system.units.end(),
                     [](const auto& entry) { return entry.second && counts_as_boss(*entry.second); });
}

void push_dead_to_hide_like(act::action_t& action, unit::unit_t& user,
                            const std::unordered_set<std::int32_t>& fallen_ids, const death_sink_t& death_sink) {
  if (user.system == nullptr) return;
  system_t& system = *user.system;
  if (any_boss_alive(system)) {
    // With a boss left the fall is an ordinary one: only the reservations of the given ids are
    // released and no foe departs.
    release_reservations_of(fallen_ids, action);
    return;
  }
  release_all_reservations(action);
  take_out_kind4_objects(system, action);
  // The sink for dropped items takes the item's figure away and moves the holder into a suborder,
  // so what it owns lives on with the action after this function returns. It refers to the action
  // and must not outlive it.
  const discard_sink_t sink = [&action](const unit::unit_t& unit, const std::shared_ptr<unit::litem_t>& item,
                                        const std::shared_ptr<driver::has_push_t>&, std::shared_ptr<void>&& holder) {
    drop_departing_item_figure(unit, item);
    auto held = std::make_unique<act::discard_object_t<7>>();
    held->held = std::move(holder);
    action.suborders.push_back(std::move(held));
  };
  for (const std::shared_ptr<unit::unit_t>& foe : foe_side_units(system)) {
    act::subject_t& subject = departing_subject(action, *foe);
    subject.doa = act::doa_gone;
    foe->filter_conditions(darkness_condition);
    auto leaves = std::make_unique<act::dead_to_hide_like_so>();
    leaves->figure = static_cast<gameid::UNIT_ID>(foe->id);
    leaves->kind_id = departing_kind_id(*foe);
    leaves->staged = true;
    leaves->gone = false;
    // The departure is queued before the carried items are dropped, so discards from that drop
    // follow it in the suborder list.
    action.suborders.push_back(std::move(leaves));
    std::shared_ptr<void> handle;
    // The death sink may be empty; the foe then still departs, but nothing is told of its death.
    // It is called after the subject's doa is set, because it is handed that value.
    if (death_sink) death_sink(action, subject, subject.doa, subject.dead_reason, user, *foe, false, handle);
    drop_carried_copy(*foe, sink);
  }
  add_show_dark_so(system, action);
}

void push_dead_to_hide_like_orders(order_list& orders, unit::unit_t& fallen, const std::int32_t value,
                                   const double moment) {
  if (fallen.system == nullptr) return;
  system_t& system = *fallen.system;
  const reservation_firing_t firing{&fallen, &orders, {}, value};
  if (any_boss_alive(system)) {
    // Passing the id limits the firing to the fallen unit's reservations; the nullopt further down
    // stands for all of them.
    fire_reservations_with_orders(firing, fallen.id);
    return;
  }
  fire_reservations_with_orders(firing, std::nullopt);
  take_out_kind4_objects(system, orders);
  std::shared_ptr<unit::unit_t> dark;
  for (const std::shared_ptr<unit::unit_t>& foe : foe_side_units(system)) {
    // Units after the first dark one go with it: their departure addresses both figures.
    const std::shared_ptr<unit::unit_t> earlier_dark = dark;
    // The condition is asked before the filter call on the same condition, so the choice of the
    // dark unit rests on the state before it. For foes A, B and C with only B dark, A and B depart
    // alone and C departs together with B, because earlier_dark was taken before B was noted.
    if (foe->has_condition(darkness_condition)) {
      foe->filter_conditions(darkness_condition);
      if (!dark) dark = foe;
    }
    // The unit leaves the map here, but the list from foe_side_units keeps it alive for the order
    // and the item drop below.
    system.units.erase(foe->id);
    orders.push_back(make_departure(*foe, earlier_dark.get(), moment));
    drop_carried_copy(*foe, make_discard_sink(orders, *foe));
  }
  // Comes after all departures, and only if one of the foes was dark; the first such foe is the
  // one passed on.
  if (dark) push_show_dark(system, orders, dark.get(), true);
}

}  // namespace tovrane::battle::logic
