// The three forms of the defeat reports.
#include "battle/logic/falls/defeat_sinks.h"

#include "battle/act/action.h"
#include "battle/act/suborders/suborders.h"
#include "battle/logic/falls/dp_gauge.h"
#include "battle/logic/falls/fall_displays.h"
#include "battle/logic/orders/unit_change_orders.h"
#include "battle/logic/turn_end/darkness.h"
#include "battle/logic/unit_sides.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::logic {

namespace {

using condition_records_t = std::vector<const info::conditioninf_t*>;

constexpr std::uint8_t player_side_bit = 0x01;  // of the first side byte

// Zero is not filtered here; the callers decide whether a 0 is worth a line.
wstring_t race_gain_line(const gameid::RACE_ID race, const std::int32_t value) {
  return compose_bt_line(race_gain_text, [race, value](bt_message_t& message) {
    message.categorized_name_colored(static_cast<std::int32_t>(race));
    message.replace_num_tag(value);
  });
}

// Drops the item's figure from the floor's presentation.
void discard_item_figure(const unit::unit_t& unit, const std::shared_ptr<unit::litem_t>& item) {
  // A unit without a system, a system without lists or an empty item pointer leaves the
  // presentation as it is, so callers need no check of their own.
  system_t* const system = unit.system;
  if (item && system != nullptr && system->lists != nullptr) system->lists->discard_actor(*item);
}

// The text sinks of the action and change-report forms: each line at moment 8.
void set_action_text_sinks(defeat_sinks& sinks, act::action_t& action, const bool skip_zero) {
  // The action is captured by reference and skip_zero by value. With skip_zero set, a gain of 0
  // adds no line; without it, a line reading 0 is shown, which is how the change-report form
  // works.
  sinks.report_race_gain = [&action, skip_zero](gameid::RACE_ID race, unit::unit_t&, std::int32_t value) {
    if (skip_zero && value == 0) return;
    make_show_log8_a(action, race_gain_line(race, value));
  };
  sinks.report_unit_gain = [&action, skip_zero](unit::unit_t& unit, std::int32_t value) {
    if (skip_zero && value == 0) return;
    make_show_log8_a(action, compose_unit_number_line(unit_gain_text, unit, value));
  };
}

// Each sink keeps its own copy of the `second` pointer, so that unit stays alive as long as the
// sinks do, while the list is only referenced and must outlive them. A value of 0 appends nothing.
void set_order_text_sinks(defeat_sinks& sinks, order_list& orders, const std::shared_ptr<unit::unit_t>& second) {
  // The text names A, the unit that gains, but the order is addressed to B and `second`. Swapping
  // the two would attach the line to the wrong unit.
  sinks.report_gain = [&orders, second](unit::unit_t& a, unit::unit_t& b, std::int32_t value) {
    if (value == 0) return;
    orders.push_back(make_shared_log(b, second, compose_unit_number_line(gain_text, a, value)));
  };
  sinks.report_race_gain = [&orders, second](gameid::RACE_ID race, unit::unit_t& unit, std::int32_t value) {
    if (value == 0) return;
    orders.push_back(make_shared_log(unit, second, race_gain_line(race, value)));
  };
  sinks.report_unit_gain = [&orders, second](unit::unit_t& unit, std::int32_t value) {
    if (value == 0) return;
    orders.push_back(make_shared_log(unit, second, compose_unit_number_line(unit_gain_text, unit, value)));
  };
}

}  // namespace

// Fills all nine sinks. `orders` and `defeated` are held by reference and are read when a sink is
// called, not when the set is built.
defeat_sinks make_order_defeat_sinks(order_list& orders, unit::unit_t& defeated,
                                     const std::shared_ptr<unit::unit_t>& second, const bool flag) {
  defeat_sinks sinks;
  set_order_text_sinks(sinks, orders, second);
  // This sink does more than report: push_change_dp also applies the gain to the gauge, so calling
  // it twice for one fall would add the DP twice. The player is looked up at each call, and
  // nothing happens when the system is missing or its player is not a player_unit_t.
  sinks.report_dp = [&orders, &defeated, second](std::int32_t amount) {
    if (defeated.system == nullptr) return;
    const std::shared_ptr<unit::unit_t> found = defeated.system->player();
    auto* const player = dynamic_cast<unit::player_unit_t*>(found.get());
    if (player != nullptr) push_change_dp(*player, orders, static_cast<float>(amount), second);
  };
  // Only `first` decides whether there is something to show: with first 0 no order is made, even
  // if second_value is not 0.
  sinks.report_valet_turn = [&orders, &defeated, second](gameid::RACE_ID race, std::int32_t first,
                                                          std::int32_t second_value) {
    if (first == 0) return;
    orders.push_back(make_change_valet_turn(defeated, second, race, first, second_value));
  };
  // A is the unit whose level changes and B the one the orders are addressed to.
  // push_level_up_orders drops a result of kind 0 itself, so no test is needed here.
  sinks.report_level = [&orders, second](unit::unit_t& a, unit::unit_t& b, const info::level_result_t& result,
                                          std::int32_t count, bool first) {
    push_level_up_orders(orders, a, b, result, second, count, first);
  };
  // A discard sink is built for the reported unit at each call and used at once. The holder is
  // moved through, so ownership ends up with that sink and not with the caller.
  sinks.report_drop = [&orders](const unit::unit_t& unit, const std::shared_ptr<unit::litem_t>& item,
                                const std::shared_ptr<driver::has_push_t>& pusher, std::shared_ptr<void>&& holder) {
    make_discard_sink(orders, unit)(unit, item, pusher, std::move(holder));
  };
  // Only B matters here, since the log and the icons concern the unit whose conditions changed.
  // The condition list is taken by value so that it can be moved on.
  sinks.report_conditions = [&orders](unit::unit_t&, unit::unit_t& b, condition_records_t conditions,
                                      const std::vector<std::int32_t>& added,
                                      const std::vector<std::int32_t>& removed) {
    push_condition_log(orders, b, std::move(conditions), added, removed);
  };
  // The raw pointer from `second` is valid during the call because the sink's own copy holds the
  // unit; it is null when no second unit was given.
  sinks.report_dark = [&orders, &defeated, second, flag] {
    if (defeated.system != nullptr) push_show_dark(*defeated.system, orders, second.get(), flag);
  };
  return sinks;
}

// Also fills all nine sinks, but writes suborders into the running action. `warp` is captured as a
// bare pointer and must stay valid until the last level report.
defeat_sinks make_action_defeat_sinks(act::action_t& action, unit::unit_t& defeated, const warping_t* const warp) {
  defeat_sinks sinks;
  sinks.report_gain = [&action](unit::unit_t& a, unit::unit_t&, std::int32_t value) {
    if (value == 0) return;
    make_show_log8_a(action, compose_unit_number_line(gain_text, a, value));
  };
  // Passing true drops race and unit gains of 0, matching the test in report_gain above.
  set_action_text_sinks(sinks, action, true);
  // As in the order form, this applies the gain to the gauge as well as showing it.
  sinks.report_dp = [&action, &defeated](std::int32_t amount) {
    if (defeated.system != nullptr) push_show_dp_so(action, *defeated.system, amount);
  };
  // Slot 0 of the counts is set to 0 and the two reported values go to slots 1 and 2; a first
  // value of 0 adds no suborder.
  sinks.report_valet_turn = [&action](gameid::RACE_ID race, std::int32_t first, std::int32_t second) {
    if (first == 0) return;
    auto shown = std::make_unique<act::show_valet_turn_t>();
    shown->id = static_cast<std::int32_t>(race);
    shown->counts[0] = 0;
    shown->counts[1] = first;
    shown->counts[2] = second;
    action.suborders.push_back(std::move(shown));
  };
  sinks.report_level = [&action, warp](unit::unit_t& a, unit::unit_t&, const info::level_result_t& result,
                                       std::int32_t count, bool first) {
    push_level_up(action, a, result, count, first, warp);
  };
  // The figure leaves the presentation's lists at once, while the holder moves into a suborder and
  // so lives as long as that suborder does. The pusher is not needed in this form.
  sinks.report_drop = [&action](const unit::unit_t& unit, const std::shared_ptr<unit::litem_t>& item,
                                const std::shared_ptr<driver::has_push_t>&, std::shared_ptr<void>&& holder) {
    discard_item_figure(unit, item);
    auto held = std::make_unique<act::discard_object_t<7>>();
    held->held = std::move(holder);
    action.suborders.push_back(std::move(held));
  };
  sinks.report_conditions = [&action](unit::unit_t&, unit::unit_t& b, condition_records_t conditions,
                                      const std::vector<std::int32_t>& added,
                                      const std::vector<std::int32_t>& removed) {
    push_condition_lines(action, b, std::move(conditions), added, removed);
  };
  sinks.report_dark = [&action, &defeated] {
    if (defeated.system != nullptr) add_show_dark_so(*defeated.system, action);
  };
  return sinks;
}

// The dp, valet turn, drop, conditions and dark sinks stay empty. Calling an empty std::function
// throws std::bad_function_call, so a user of this set must test those five before a call.
defeat_sinks change_report_sink(act::action_t& action) {
  defeat_sinks sinks;
  // When A has the player side bit the line uses text 0xB6 and names B; otherwise it uses text
  // 0x14 and names A. There is no zero test, so a value of 0 still gives a line.
  sinks.report_gain = [&action](unit::unit_t& a, unit::unit_t& b, std::int32_t value) {
    const bool player_side = (party_byte(a) & player_side_bit) != 0;
    make_show_log8_a(action, compose_unit_number_line(player_side ? player_gain_text : gain_text,
                                                      player_side ? b : a, value));
  };
  // Passing false keeps lines for gains of 0, in step with report_gain above.
  set_action_text_sinks(sinks, action, false);
  sinks.report_level = [&action](unit::unit_t& a, unit::unit_t&, const info::level_result_t& result,
                                 std::int32_t count, bool first) {
    // With no warp value, the effect for a learned skill plays at the unit's own area.
    push_level_up(action, a, result, count, first, nullptr);
  };
  return sinks;
}

}  // namespace tovrane::battle::logic
