// Units leaving the battle alive.
#include "battle/logic/effect/capture/departures.h"

#include "battle/act/action.h"
#include "battle/logic/effect/helpers/display_changes.h"
#include "battle/logic/held_conditions.h"
#include "battle/logic/orders/effect_orders.h"
#include "battle/logic/orders/unit_change_orders.h"
#include "battle/system/system.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/hug.h"
#include "battle/unit/valet_unit.h"

namespace tovrane::battle::logic {

// Folders above this one: the status comparison (`logic/report/status_reports.h`), the show and
// hide orders (`logic/view/presence_orders.h`), the darkness update (`logic/turn_end/darkness.h`)
// and the fall orders (`logic/falls/fall_displays.h`, `logic/falls/fallen_units.h`).
void report_unit_change(std::vector<std::shared_ptr<act::order_t>>& orders, unit::unit_t& unit,
                        const std::vector<std::int32_t>& before, const std::vector<std::int32_t>& after,
                        const std::set<std::int32_t>& excluded, const std::shared_ptr<unit::unit_t>& source,
                        std::uint8_t end_text_variant, std::int32_t expiry);
// These declarations are repeated by hand, so each has to match its definition exactly. A
// parameter type that differs declares another overload and shows up only when linking.
void report_unit_change_ex(act::action_t& action, unit::unit_t& unit, const std::vector<std::int32_t>& before,
                           const std::vector<std::int32_t>& after, const std::set<std::int32_t>& excluded,
                           std::uint8_t end_text_variant, const std::int32_t& default_timing);
void push_hides(unit::npc_unit_t& unit, act::action_t& action);
void push_show_dark(system_t& system, order_list& orders, const unit::unit_t* source, bool single);
void push_unhide(order_list& orders, unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& source);
void push_dead_to_hide(order_list& orders, unit::valet_unit_t& valet, const std::shared_ptr<unit::unit_t>& co_actor,
                       std::int32_t variant);
void push_dead_to_hide_all(order_list& orders, unit::unit_t* killer, unit::unit_t& fallen, std::int32_t reason,
                           const std::shared_ptr<unit::unit_t>& co_actor, std::int32_t variant, bool hide);

namespace {

constexpr std::int32_t departure_text_valet = 0xEE, departure_text_enemy = 0xEF;
constexpr std::int32_t departure_effect_id = 0x1F;
constexpr std::int32_t departure_fade_kind = 3;
// A departure gives nothing: the fall orders run as for a unit that made way for another.
constexpr std::int32_t departure_fall_reason = 6;
constexpr std::int32_t withdrawal_default_timing = 0;
// A subject that already carries this result is passed over by the withdrawal, and its unit stays
// in the battle.
constexpr std::int32_t withdrawal_excluded_code = 1;

// The unit lets go of its hug; the ids before and after when it held one.
struct departure_hug_release_t {
  // False when there was no hug condition to remove; callers then skip the report.
  bool released = false;
  std::vector<std::int32_t> before;
};
departure_hug_release_t release_departing_hug(unit::unit_t& unit) {
  // Changes the unit at once. The ids from before are returned because the report compares them
  // with those held afterwards, which can no longer be recovered from the unit.
  const data::condition_change_t removed = unit.filter_conditions(hidden_hold_status);
  return {removed.changed, removed.before};
}

// Looks in both directions: the unit may hold another or be held itself.
bool has_departure_hug_link(const unit::unit_t& unit) { return unit.hold != nullptr || unit.lock_held_by() != nullptr; }

// The steps both departures share after their own first step.
void push_common_departure(order_list& orders, unit::unit_t& addressee, unit::unit_t& unit,
                    const std::shared_ptr<unit::unit_t>& source, const std::int32_t text) {
  unit.set_hp(0.0, false);
  // This may drop a reference to the unit, yet the steps below go on using it. The caller must
  // therefore hold a reference of its own across this call.
  if (unit.system != nullptr) unit.system->units.erase(unit.id);
  push_unhide(orders, unit, source);
  orders.push_back(make_shared_log(unit, source, compose_unit_line(text, unit)));
  const auto id = static_cast<gameid::UNIT_ID>(unit.id);
  // The order is addressed to `addressee`, not to the departing unit, which is no longer in the
  // unit map; it is identified by its id and its area.
  orders.push_back(make_singly_od(addressee, departure_effect_id, id, unit.area(), 0.0));
}

}  // namespace

bool end_partner_hug(act::action_t& action, unit::unit_t* partner, const std::int32_t default_timing) {
  // The return value tells whether there was a partner, not whether a hug ended. The capture uses
  // it to decide between the unit's holder and the unit it holds.
  if (partner == nullptr) return false;
  const departure_hug_release_t released = release_departing_hug(*partner);
  if (released.released) {
    // The current ids are read after the release, so the report shows the hug as the difference.
    report_unit_change_ex(action, *partner, released.before, held_condition_ids(*partner), {}, 0, default_timing);
  }
  return true;
}

void drop_successor_mark(unit::unit_t& unit) {
  // Units without the passive keep their conditions untouched.
  if (unit.has_passive(successor_passive)) unit.filter_conditions(successor_mark_condition);
}

bool push_valet_departure(order_list& orders, unit::unit_t& addressee, unit::valet_unit_t& valet,
                          const std::shared_ptr<unit::unit_t>& source) {
  // The unit map may hold the only other reference.
  const std::shared_ptr<unit::unit_t> keep = valet.system != nullptr ? valet.system->unit_by_id(valet.id) : nullptr;
  // The valet's own first step, done while it still has its HP and its place in the unit map.
  drop_successor_mark(valet);
  push_common_departure(orders, addressee, valet, source, departure_text_valet);
  push_dead_to_hide(orders, valet, source, departure_fade_kind);
  // Comes last, when the valet is already out of the unit map.
  if (valet.system != nullptr) push_show_dark(*valet.system, orders, source.get(), false);
  return true;
}

bool push_enemy_departure(order_list& orders, unit::unit_t& addressee, unit::enemy_unit_t& enemy,
                          const std::shared_ptr<unit::unit_t>& source) {
  // Keeps the enemy alive after the shared steps erase it from the unit map, since the fall orders
  // below still need it.
  const std::shared_ptr<unit::unit_t> keep = enemy.system != nullptr ? enemy.system->unit_by_id(enemy.id) : nullptr;
  push_common_departure(orders, addressee, enemy, source, departure_text_enemy);
  // No killer is passed, and the reason is the one for a unit that made way, so the enemy is not
  // treated as defeated by anyone.
  push_dead_to_hide_all(orders, nullptr, enemy, departure_fall_reason, source, departure_fade_kind, false);
  if (enemy.system != nullptr) push_show_dark(*enemy.system, orders, source.get(), false);
  return true;
}

void push_valet_departures(order_list& orders, unit::unit_t& addressee,
                           const std::vector<std::shared_ptr<unit::unit_t>>& units,
                           const std::shared_ptr<unit::unit_t>& source) {
  for (const std::shared_ptr<unit::unit_t>& unit : units) {
    if (!unit) continue;
    // The hug is ended and reported before the departure orders, while the unit is still in the
    // battle.
    if (has_departure_hug_link(*unit)) {
      const departure_hug_release_t released = release_departing_hug(*unit);
      if (released.released) {
        report_unit_change(orders, *unit, released.before, held_condition_ids(*unit), {}, source, 0, 0);
      }
    }
    // A unit of another class only loses its hug here; it stays in the battle.
    if (auto* const valet = dynamic_cast<unit::valet_unit_t*>(unit.get())) {
      push_valet_departure(orders, addressee, *valet, source);
    }
  }
}

// Withdraws units directly into an act action, unlike the departures above, which fill an order
// list. Units are taken out one by one, and the caller's list is changed along the way.
void withdraw_valets_so(system_t& system, act::action_t& action, std::vector<std::shared_ptr<unit::unit_t>>& units,
                        const bool quiet) {
  for (std::shared_ptr<unit::unit_t>& entry : units) {
    if (!entry) continue;
    unit::unit_t& unit = *entry;
    act::subject_t& subject = subject_for_unit(action, unit);
    if (subject.result == withdrawal_excluded_code) continue;
    // Only an unset result becomes 2; any other result is kept.
    if (subject.result == 0) subject.result = 2;
    subject.capture = 3;  // written now: the reports below may append subjects
    if (has_departure_hug_link(unit)) {
      const departure_hug_release_t released = release_departing_hug(unit);
      if (released.released) {
        // Reported before `clear_conditions` below, so that the comparison shows the hug alone and
        // not the loss of every other condition.
        report_unit_change_ex(action, unit, released.before, held_condition_ids(unit), {}, 1,
                              withdrawal_default_timing);
      }
    }
    unit.clear_conditions();
    // The unit stays alive after this through `entry`, which is released only at the end of the
    // pass.
    system.units.erase(unit.id);
    drop_successor_mark(unit);
    unit.set_hp(0.0, false);
    // `quiet` suppresses only this line; the hug report above and the hiding below still happen.
    if (!quiet) make_show_log3_b(action, compose_unit_line(departure_text_valet, unit));
    if (auto* const npc = dynamic_cast<unit::npc_unit_t*>(&unit)) push_hides(*npc, action);
    // Emptied for each unit that left, so the entries still set after the call are those that were
    // passed over.
    entry.reset();
  }
}

}  // namespace tovrane::battle::logic
