// Battle-log lines as the logic records them: `act::log_t` orders for an order list and
// `act::show_log_t<N>` suborders played at moment N of an action; and the composition of a line's
// text from the battle text tables. Every line copies the running battle's order sequence when it
// is built, never later, so all lines of one acting step carry the same number.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/orders/orders.h"
#include "battle/act/suborders/suborders.h"
#include "battle/gameid.h"
#include "data/text/bt_text_markup.h"
#include "tlib/text/basic_string.h"

namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

using order_list = std::vector<std::shared_ptr<act::order_t>>;
using actor_ids = std::vector<gameid::UNIT_ID>;

// The running battle's order sequence; 0 without a running battle.
std::uint64_t current_sequence();

// ---- Log orders (every maker copies the text) ----
// No actor; waits for every running command.
std::unique_ptr<act::log_t> make_log_order(const wstring_t& text);
// Follows the unit's running commands.
std::unique_ptr<act::log_t> make_log_order_for(const unit::unit_t& unit, const wstring_t& text);
// No actor; starts on the presentation root at once.
std::unique_ptr<act::log_t> make_log_order_ex(const wstring_t& text);
// Follows the running commands of every listed unit.
std::unique_ptr<act::log_t> make_log_order_list(actor_ids&& actors, const wstring_t& text);
// One unit, detached, with an optional delay in seconds.
std::unique_ptr<act::log_t> make_unit_log(const unit::unit_t& unit, const wstring_t& text, double delay = 0.0);
// A list with the line's weak hold copied.
std::unique_ptr<act::log_t> make_list_log(actor_ids&& actors, const wstring_t& text,
                                          const std::weak_ptr<const void>& hold);
// A list with a delay in seconds.
std::unique_ptr<act::log_t> make_log_order_c(actor_ids&& actors, const wstring_t& text, double delay);
// Both units when `second` holds one (`unit` 0, both flags off), else the unit alone, detached.
std::shared_ptr<act::log_t> make_shared_log(const unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& second,
                                            const wstring_t& text);

// ---- Log suborders ----
// The base forms: the text copied or moved, the weak hold moved in, the moment N.
template <std::uint32_t N>
std::unique_ptr<act::show_log_t<N>> make_show_log_copied(const wstring_t& text, std::weak_ptr<const void> hold = {});
template <std::uint32_t N>
std::unique_ptr<act::show_log_t<N>> make_show_log_moved(wstring_t&& text, std::weak_ptr<const void> hold = {});

std::unique_ptr<act::show_log_t<6>> make_show_log6_b(const wstring_t& text);
// Made, not appended.
std::unique_ptr<act::show_log_t<0>> make_show_log0(wstring_t&& text);

// Appended at the end of the action's suborders; each answers the new suborder (the list owns it).
act::show_log_t<0>* add_show_log0(act::action_t& action, wstring_t&& text);
act::show_log_t<3>* make_show_log3_a(act::action_t& action, const wstring_t& text);
act::show_log_t<3>* make_show_log3_b(act::action_t& action, wstring_t&& text);
act::show_log_t<4>* make_show_log4(act::action_t& action, const wstring_t& text);
act::show_log_t<4>* add_show_log(act::action_t& action, wstring_t&& text);
act::show_log_t<5>* make_show_log5(act::action_t& action, wstring_t&& text);
act::show_log_t<6>* make_show_log6_a(act::action_t& action, wstring_t&& text);
act::show_log_t<8>* make_show_log8_b(act::action_t& action, const wstring_t& text);
act::show_log_t<8>* make_show_log8_a(act::action_t& action, wstring_t&& text);

// ---- Line texts ----
// Battle text `id` (variant 0) with its tags filled by `fill` (unit and race names, "<num>"
// numbers, ...), as a wide text for the makers.
wstring_t compose_bt_line(std::int32_t id, const std::function<void(bt_message_t&)>& fill = {});
// The common case: "<unit>" with the unit's name and, when given, "<num>" with the number.
wstring_t compose_unit_line(std::int32_t id, const unit::unit_t& unit);
wstring_t compose_unit_number_line(std::int32_t id, const unit::unit_t& unit, std::int32_t number);

}  // namespace tovrane::battle::logic
