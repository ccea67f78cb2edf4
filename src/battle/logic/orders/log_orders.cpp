/*
 * Builds battle-log lines as orders and as suborders, and composes their texts. The order makers
 * start from `new_log_line`, which sets both flags off and stamps the sequence, and then change
 * only the fields in which they differ. The suborder makers go through two templates, one copying
 * the text and one moving it, and the appending forms pass the result to `append_log_line`.
 * Because the sequence is read during construction, a line must be built during the step it
 * belongs to.
 */
#include "battle/logic/orders/log_orders.h"

#include <utility>

#include "battle/system/running_battle.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::logic {
namespace {

// The log display takes the sequence as its two 32-bit halves, low half first.
void stamp_log_sequence(std::int32_t& low, std::int32_t& high) {
  const std::uint64_t sequence = current_sequence();
  // Sequence 4294967298 (0x100000002) gives low 2 and high 1. A half with its top bit set turns
  // negative, for example 0xFFFFFFFF becomes -1, so a reader must convert both halves to unsigned
  // before joining them.
  low = static_cast<std::int32_t>(static_cast<std::uint32_t>(sequence));
  high = static_cast<std::int32_t>(static_cast<std::uint32_t>(sequence >> 32));
}

// Common start of the order makers. With both flags off and no unit set, the result is already the
// plain line that `make_log_order` returns.
std::unique_ptr<act::log_t> new_log_line(const wstring_t& text) {
  auto order = std::make_unique<act::log_t>(0);
  order->serial = false;
  order->detached = false;
  stamp_log_sequence(order->first, order->second);
  order->text = text;
  return order;
}

template <class Line, class Action>
Line* append_log_line(Action& action, std::unique_ptr<Line> line) {
  // The address is taken before the move, since the move leaves `line` empty. The pointer does not
  // own the suborder and is valid only while the action keeps it.
  Line* const made = line.get();
  action.suborders.push_back(std::move(line));
  return made;
}

}  // namespace

// A result of 0 does not prove that no battle is running, because a battle whose sequence is 0
// gives the same answer.
std::uint64_t current_sequence() {
  const system_t* const system = running_battle();
  return system != nullptr ? system->order_sequence : 0;
}

std::unique_ptr<act::log_t> make_log_order(const wstring_t& text) { return new_log_line(text); }

std::unique_ptr<act::log_t> make_log_order_for(const unit::unit_t& unit, const wstring_t& text) {
  auto order = new_log_line(text);
  order->unit = static_cast<gameid::UNIT_ID>(unit.id);
  return order;
}

std::unique_ptr<act::log_t> make_log_order_ex(const wstring_t& text) {
  auto order = new_log_line(text);
  order->detached = true;
  return order;
}

// The ids go into `units` and the single `unit` field is left untouched. `make_list_log` and
// `make_log_order_c` build on this and add one field each.
std::unique_ptr<act::log_t> make_log_order_list(actor_ids&& actors, const wstring_t& text) {
  auto order = new_log_line(text);
  order->units = std::move(actors);
  return order;
}

std::unique_ptr<act::log_t> make_unit_log(const unit::unit_t& unit, const wstring_t& text, const double delay) {
  auto order = new_log_line(text);
  order->unit = static_cast<gameid::UNIT_ID>(unit.id);
  order->detached = true;
  order->delay = delay;
  return order;
}

// The hold is weak, so the line does not keep its subject alive.
std::unique_ptr<act::log_t> make_list_log(actor_ids&& actors, const wstring_t& text,
                                          const std::weak_ptr<const void>& hold) {
  auto order = make_log_order_list(std::move(actors), text);
  order->subject = hold;
  return order;
}

std::unique_ptr<act::log_t> make_log_order_c(actor_ids&& actors, const wstring_t& text, const double delay) {
  auto order = make_log_order_list(std::move(actors), text);
  order->delay = delay;
  return order;
}

// The two cases differ in more than the ids: the pair is not detached, the single unit is. The ids
// are not compared, so passing unit 5 as both gives the list {5, 5}.
std::shared_ptr<act::log_t> make_shared_log(const unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& second,
                                            const wstring_t& text) {
  if (second) {
    return make_log_order_list({static_cast<gameid::UNIT_ID>(unit.id), static_cast<gameid::UNIT_ID>(second->id)},
                               text);
  }
  return make_unit_log(unit, text);
}

template <std::uint32_t N>
std::unique_ptr<act::show_log_t<N>> make_show_log_copied(const wstring_t& text, std::weak_ptr<const void> hold) {
  auto line = std::make_unique<act::show_log_t<N>>(text, std::move(hold));
  // For these lines the first two `style` entries carry the low and high half of the sequence, as
  // `first` and `second` do in a log order.
  stamp_log_sequence(line->style[0], line->style[1]);
  return line;
}

template <std::uint32_t N>
std::unique_ptr<act::show_log_t<N>> make_show_log_moved(wstring_t&& text, std::weak_ptr<const void> hold) {
  auto line = std::make_unique<act::show_log_t<N>>(std::move(text), std::move(hold));
  stamp_log_sequence(line->style[0], line->style[1]);
  return line;
}

// The template bodies live in this source file, so other files can link only to the moments
// instantiated here, 0 to 8. A call with another N compiles against the header but fails at link
// time until a line is added to this list.
#define TOVRANE_SHOW_LOG_FORMS(N)                                                                              \
  template std::unique_ptr<act::show_log_t<N>> make_show_log_copied<N>(const wstring_t&, std::weak_ptr<const void>); \
  template std::unique_ptr<act::show_log_t<N>> make_show_log_moved<N>(wstring_t&&, std::weak_ptr<const void>);
TOVRANE_SHOW_LOG_FORMS(0)
TOVRANE_SHOW_LOG_FORMS(1)
TOVRANE_SHOW_LOG_FORMS(2)
TOVRANE_SHOW_LOG_FORMS(3)
TOVRANE_SHOW_LOG_FORMS(4)
TOVRANE_SHOW_LOG_FORMS(5)
TOVRANE_SHOW_LOG_FORMS(6)
TOVRANE_SHOW_LOG_FORMS(7)
TOVRANE_SHOW_LOG_FORMS(8)
#undef TOVRANE_SHOW_LOG_FORMS

std::unique_ptr<act::show_log_t<6>> make_show_log6_b(const wstring_t& text) { return make_show_log_copied<6>(text); }

// Returns the line to the caller without touching an action; `add_show_log0` is the form that
// appends it.
std::unique_ptr<act::show_log_t<0>> make_show_log0(wstring_t&& text) { return make_show_log_moved<0>(std::move(text)); }

act::show_log_t<0>* add_show_log0(act::action_t& action, wstring_t&& text) {
  return append_log_line(action, make_show_log0(std::move(text)));
}
act::show_log_t<3>* make_show_log3_a(act::action_t& action, const wstring_t& text) {
  return append_log_line(action, make_show_log_copied<3>(text));
}
act::show_log_t<3>* make_show_log3_b(act::action_t& action, wstring_t&& text) {
  return append_log_line(action, make_show_log_moved<3>(std::move(text)));
}
act::show_log_t<4>* make_show_log4(act::action_t& action, const wstring_t& text) {
  return append_log_line(action, make_show_log_copied<4>(text));
}
// Plays at moment 4 like `make_show_log4`; the difference is that this one moves the text and the
// other copies it.
act::show_log_t<4>* add_show_log(act::action_t& action, wstring_t&& text) {
  return append_log_line(action, make_show_log_moved<4>(std::move(text)));
}
act::show_log_t<5>* make_show_log5(act::action_t& action, wstring_t&& text) {
  return append_log_line(action, make_show_log_moved<5>(std::move(text)));
}
act::show_log_t<6>* make_show_log6_a(act::action_t& action, wstring_t&& text) {
  return append_log_line(action, make_show_log_moved<6>(std::move(text)));
}
act::show_log_t<8>* make_show_log8_b(act::action_t& action, const wstring_t& text) {
  return append_log_line(action, make_show_log_copied<8>(text));
}
act::show_log_t<8>* make_show_log8_a(act::action_t& action, wstring_t&& text) {
  return append_log_line(action, make_show_log_moved<8>(std::move(text)));
}

wstring_t compose_bt_line(const std::int32_t id, const std::function<void(bt_message_t&)>& fill) {
  bt_message_t message = expand_bt_text_tags(id, 0);
  // Calling an empty `std::function` throws, and the default argument is an empty one, so texts
  // without tags to fill skip this step.
  if (fill) fill(message);
  // The result is a separate string, since `message` ends with this function; the length is passed
  // explicitly.
  return wstring_t(message.text.c_str(), static_cast<int>(message.text.size()));
}

wstring_t compose_unit_line(const std::int32_t id, const unit::unit_t& unit) {
  // Capturing the unit by reference is sound because `compose_bt_line` runs the callback before it
  // returns and does not store it.
  return compose_bt_line(id, [&unit](bt_message_t& message) { unit::append_unit_name(message, unit); });
}

wstring_t compose_unit_number_line(const std::int32_t id, const unit::unit_t& unit, const std::int32_t number) {
  return compose_bt_line(id, [&unit, number](bt_message_t& message) {
    unit::append_unit_name(message, unit);
    message.replace_num_tag(number);
  });
}

}  // namespace tovrane::battle::logic
