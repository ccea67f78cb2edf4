/*
 * Builds orders that show a change of a unit and reports one condition taken off it. For the turn,
 * level and single-effect orders, address_units first settles which unit or units the order names,
 * and the figures are filled in afterwards. The makers hand the finished order to the caller and
 * queue nothing. The two report functions instead change the unit and pass the outcome to
 * callbacks kept in one shared record, so that record has to be filled before a report can reach a
 * list or an action.
 */
#include "battle/logic/orders/unit_change_orders.h"

#include <algorithm>
#include <utility>

#include "battle/logic/unit_sides.h"
#include "battle/unit/unit.h"
#include "data/config/bt_config.h"

namespace tovrane::battle::logic {
namespace {

gameid::UNIT_ID change_unit_id(const unit::unit_t& unit) { return static_cast<gameid::UNIT_ID>(unit.id); }

// The addressing step overwrites serial, lane, unit, units and detached, so callers set their own
// fields only on the order this returns.
template <class Order>
std::unique_ptr<Order> new_addressed(const unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& second,
                                     const bool detached_alone) {
  auto order = std::make_unique<Order>(0);
  address_units(*order, unit, second, detached_alone);
  return order;
}

// Takes the held status off the unit; answers the report when there was one.
template <class Target, class Report>
bool report_held_status(Target& target, unit::unit_t& unit, const Report& report) {
  const data::condition_change_t removed = unit.filter_conditions(hidden_hold_status);
  if (!removed.changed) return false;
  const std::set<std::int32_t> ids{hidden_hold_status};
  // Copied after the removal, so the list no longer holds the status just taken off.
  const std::vector<data::condition_passive_t> conditions = unit.copy_conditions();
  // The report refers to the locals above and is valid only during the call; a callback that needs
  // the data later must copy it. With no callback set the answer is still true, because the status
  // is already gone from the unit.
  if (report) report(target, unit_change_report_t{unit, removed, conditions, ids});
  return true;
}

}  // namespace

unit_change_reporters_t& unit_change_reporters() {
  static unit_change_reporters_t reporters;
  return reporters;
}

// With unit 5 and second 9 the order gets unit 0, units 5 and 9, and detached false whatever was
// asked for. With unit 5 alone it gets unit 5, no units, and detached as passed in.
void address_units(act::toppable_t& order, const unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& second,
                   const bool detached_alone) {
  order.serial = false;
  order.lane = 0;
  if (second) {
    order.unit = gameid::UNIT_NONE;
    order.units = {change_unit_id(unit), change_unit_id(*second)};
    order.detached = false;
  } else {
    order.unit = change_unit_id(unit);
    order.units.clear();
    order.detached = detached_alone;
  }
}

bool is_low_hp(const double hp, const double max_hp) {
  // Tested before the ratio, so 0.5 HP of a maximum of 1 is low although its share is 0.5.
  if (hp < 1.0) return true;
  // The divisor is at least 1, which keeps a maximum of 0 from dividing by zero. At the default
  // threshold 20 of 100 HP is low and 21 of 100 is not.
  return hp / std::max(1.0, max_hp) <= btconfig_double(26, 0.2);
}

std::shared_ptr<act::change_valet_turn_t> make_change_valet_turn(const unit::unit_t& unit,
                                                                 const std::shared_ptr<unit::unit_t>& second,
                                                                 const gameid::RACE_ID race,
                                                                 const std::int32_t first_value,
                                                                 const std::int32_t second_value) {
  auto order = new_addressed<act::change_valet_turn_t>(unit, second, true);
  // Here id carries the race; the units are found only in the addressing fields.
  order->id = static_cast<std::int32_t>(race);
  order->counts[0] = 0;
  order->counts[1] = first_value;
  order->counts[2] = second_value;
  return order;
}

// The addressing names `unit` and `second`, while the figure, cell and side come from `subject`,
// which may be another unit. Level and HP are taken from `figures` as given, but the cell and side
// are read from the subject at this moment.
void fill_level_change(act::change_lv_t& order, const unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& second,
                       const unit::unit_t& subject, const level_change_figures_t& figures) {
  address_units(order, unit, second, true);
  // Bit 0 of the side byte switches the player figures and bit 1 the ally gauge, so a value of 3
  // sets both.
  const std::uint8_t side = party_byte(subject);
  order.figure = change_unit_id(subject);
  order.level = figures.level;
  order.hp_after = figures.hp;
  order.hp_max = figures.max_hp;
  order.level_pops = figures.result.kind;
  order.cell = subject.area();
  order.footer_tag = figures.low_hp ? 1 : 0;
  order.player_figures = (side & 1u) != 0;
  order.ally_gauge = (side & 2u) != 0;
  order.pop_flag = figures.caller_flag;
  order.regard_unit = change_unit_id(subject);
}

std::shared_ptr<act::change_lv_t> make_change_lv_a(const unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& second,
                                                   const unit::unit_t& subject, const level_change_figures_t& figures) {
  auto order = std::make_unique<act::change_lv_t>(0);
  fill_level_change(*order, unit, second, subject, figures);
  return order;
}

std::shared_ptr<act::singly_od> push_singly_od(const unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& second,
                                               const std::int32_t effect_id, const gameid::UNIT_ID target,
                                               const h_rect_t<int>& area) {
  // Passing false keeps this order undetached in both forms, unlike the turn and level orders.
  auto order = new_addressed<act::singly_od>(unit, second, false);
  order->effect_id = effect_id;
  order->origin = area;
  order->figure = target;
  order->target = area;
  order->delay = second ? 0.0 : 1.0;
  return order;
}

std::unique_ptr<act::flash_unit_so> make_flash_unit_so(const gameid::UNIT_ID target, const h_rect_t<int>& area) {
  auto flash = std::make_unique<act::flash_unit_so>();
  flash->effect_id = flash_effect_id;
  flash->origin = area;
  flash->figure = target;
  flash->target = area;
  flash->offset = 0.0;
  flash->late = false;
  return flash;
}

// Does not go through address_units: the flashing unit is named only in `figure`, and unit, units
// and lane keep what the constructor gave them.
std::unique_ptr<act::flash_unit_t> make_flash_unit(const gameid::UNIT_ID target) {
  auto order = std::make_unique<act::flash_unit_t>(0);
  order->serial = false;
  order->detached = false;
  order->figure = target;
  return order;
}

bool report_status_24000007(order_list& orders, unit::unit_t& unit) {
  return report_held_status(orders, unit, unit_change_reporters().to_orders);
}

bool report_status_24000007_ex(act::action_t& action, unit::unit_t& unit) {
  return report_held_status(action, unit, unit_change_reporters().to_action);
}

}  // namespace tovrane::battle::logic
