// Orders that show a change of a unit: an ally's turn values, a level, a single effect on a unit,
// a unit's flash, and the report of a held status taken off before an NPC unit hides. Orders
// about a unit U and an optional second unit V address both ids (`unit` 0, both flags off) when
// V is given, else U alone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders/orders.h"
#include "battle/act/suborders/suborders.h"
#include "battle/logic/orders/log_orders.h"
#include "data/passive/condition_passive_map.h"
#include "data/passive/condition_passives.h"
#include "data/progress/level_rules.h"

namespace tovrane::battle::logic {

// The held status an NPC unit gives up before it hides.
inline constexpr std::int32_t hidden_hold_status = 0x24000007;
// The single effect of a unit's flash.
inline constexpr std::int32_t flash_effect_id = 25;

// The report of a change of a unit's conditions, made by the change reports of the turn steps:
// the removed entries, the unit's conditions after the change and the ids that changed. The
// turn-step library fills these when it starts; empty, nothing is reported.
struct unit_change_report_t {
  unit::unit_t& unit;
  const data::condition_change_t& removed;
  const std::vector<data::condition_passive_t>& conditions;
  const std::set<std::int32_t>& ids;
};
struct unit_change_reporters_t {
  std::function<void(order_list&, const unit_change_report_t&)> to_orders;
  std::function<void(act::action_t&, const unit_change_report_t&)> to_action;
};
unit_change_reporters_t& unit_change_reporters();

// Fills the addressing of an order about `unit` and the optional `second`: both ids when
// `second` holds a unit, else the unit alone with `detached_alone`.
void address_units(act::toppable_t& order, const unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& second,
                   bool detached_alone);

// The low-HP test of the level and HP figures: below 1 HP, or an HP share at or under the
// configured threshold (0.2 by default).
bool is_low_hp(double hp, double max_hp);

std::shared_ptr<act::change_valet_turn_t> make_change_valet_turn(const unit::unit_t& unit,
                                                                 const std::shared_ptr<unit::unit_t>& second,
                                                                 gameid::RACE_ID race, std::int32_t first_value,
                                                                 std::int32_t second_value);

// The level change of `subject` reported about `unit`.
struct level_change_figures_t {
  std::int32_t level = 0;
  double hp = 0.0;
  double max_hp = 0.0;
  bool low_hp = false;
  bool caller_flag = false;
  info::level_result_t result{};
};
// Fills the level figures of an order (the addressing included).
void fill_level_change(act::change_lv_t& order, const unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& second,
                       const unit::unit_t& subject, const level_change_figures_t& figures);
std::shared_ptr<act::change_lv_t> make_change_lv_a(const unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& second,
                                                   const unit::unit_t& subject, const level_change_figures_t& figures);

// A single effect on one unit: the same unit and area as source and target; the final value is
// 1.0 only when the order addresses the unit alone.
std::shared_ptr<act::singly_od> push_singly_od(const unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& second,
                                               std::int32_t effect_id, gameid::UNIT_ID target,
                                               const h_rect_t<int>& area);

std::unique_ptr<act::flash_unit_so> make_flash_unit_so(gameid::UNIT_ID target, const h_rect_t<int>& area);
// The flash order: no actor, both flags off.
std::unique_ptr<act::flash_unit_t> make_flash_unit(gameid::UNIT_ID target);

// Takes the held status off the unit and reports the change (to the order list, or to the
// action for the `_ex` form); nothing when the unit holds none. Answers whether it reported.
bool report_status_24000007(order_list& orders, unit::unit_t& unit);
bool report_status_24000007_ex(act::action_t& action, unit::unit_t& unit);

}  // namespace tovrane::battle::logic
