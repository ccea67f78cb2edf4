/*
 * Builds the orders that show a unit's state and applies an accumulated HP change. Most makers
 * address the order through a shared helper, fill it and either return it or put it in the
 * caller's `out` pointer, replacing what was there. The refresh of condition icons and the HP step
 * append to an order list instead, and the footer suborder goes straight into an action. The HP
 * step works through callbacks in one shared record: the first decides whether the unit fell, and
 * only then do the hide and fall callbacks run.
 */
#include "battle/logic/orders/unit_state_orders.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <utility>

#include "battle/logic/unit_sides.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::logic {
namespace {

gameid::UNIT_ID state_id_of(const unit::unit_t& unit) { return static_cast<gameid::UNIT_ID>(unit.id); }

// Asks for a detached order, which takes effect only without a second unit; with one,
// address_units turns the flag off.
template <class Order>
std::unique_ptr<Order> new_state_order(const unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& second) {
  auto order = std::make_unique<Order>(0);
  address_units(*order, unit, second, true);
  return order;
}

}  // namespace

void push_footer(shared_order& out, const unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& second,
                 const std::int32_t kind, const wstring_t& text) {
  auto order = new_state_order<act::footer_t>(unit, second);
  // The footer word travels in `figure`, which holds a unit id in the other orders here, hence the
  // cast.
  order->figure = static_cast<gameid::UNIT_ID>(kind);
  order->value = text;
  out = std::move(order);
}

act::footer_so* push_footer_so(act::action_t& action, const gameid::UNIT_ID figure, const wstring_t& text) {
  auto footer = std::make_unique<act::footer_so>();
  footer->figure = figure;
  footer->value = text;
  // Taken before the move, since `footer` is empty afterwards. The action owns the suborder, so
  // the pointer answered is good only while the suborder stays alive there.
  act::footer_so* const made = footer.get();
  action.suborders.push_back(std::move(footer));
  return made;
}

std::unique_ptr<act::actor_condition_t> make_actor_condition(const unit::unit_t& unit, const gameid::UNIT_ID shown,
                                                            std::vector<std::int32_t>&& icons,
                                                            std::vector<Interface::aura_request_t>&& marks) {
  auto order = new_state_order<act::actor_condition_t>(unit, nullptr);
  order->figure = shown;
  order->ids = std::move(icons);
  order->auras = std::move(marks);
  return order;
}

void push_actor_condition_ex(shared_order& out, const unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& second,
                             const gameid::UNIT_ID shown, std::vector<std::int32_t>&& icons,
                             std::vector<Interface::aura_request_t>&& marks) {
  // Both branches give the same figure, icons and marks; only the addressing differs. The lists
  // are moved from in either case, so the caller must not count on their contents afterwards.
  if (!second) {
    out = make_actor_condition(unit, shown, std::move(icons), std::move(marks));
    return;
  }
  auto order = new_state_order<act::actor_condition_t>(unit, second);
  order->figure = shown;
  order->ids = std::move(icons);
  order->auras = std::move(marks);
  out = std::move(order);
}

std::vector<std::int32_t> sorted_icon_conditions(const unit::unit_t& unit) {
  std::vector<std::int32_t> ids;
  for (const data::condition_passive_t& entry : unit.copy_conditions()) ids.push_back(entry.condition_id);
  // std::unique drops only neighbouring duplicates, so the sort has to come first: 7, 3, 7 becomes
  // 3, 7, 7 and then 3, 7.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// Marks keep the order of the unit's entries and are not made distinct, unlike the icon ids.
std::vector<Interface::aura_request_t> passive_marks(unit::unit_t& unit) {
  std::vector<Interface::aura_request_t> marks;
  for (const unit::kind95_entry_t& entry : unit.kind95_entries()) marks.push_back({entry.id, entry.first, entry.second});
  return marks;
}

void push_actor_condition(system_t& system, order_list& orders) {
  // Emptied once before the walk, so that no unit's icons are worked out from conditions cached
  // earlier.
  unit::reset_appended_cache();
  for (const auto& [key, held] : system.units) {
    if (!held) continue;
    unit::unit_t& unit = *held;
    // Has to come before the marks and conditions are read below, or they could come from the
    // unit's old caches.
    unit.drop_caches();
    auto order = std::make_shared<act::actor_condition_t>(0);
    // The order is addressed to no unit; the one whose icons it shows is named in `figure` alone.
    order->unit = gameid::UNIT_NONE;
    order->serial = false;
    order->detached = true;
    order->figure = state_id_of(unit);
    order->auras = passive_marks(unit);
    order->ids = sorted_icon_conditions(unit);
    orders.push_back(std::move(order));
  }
}

// `unit` and `second` only address the order, while the figure, cell and side flags are those of
// `target`. The HP values are stored as passed in and are not checked against the target.
void push_change_hp(shared_order& out, const unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& second,
                    const unit::unit_t& target, const hp_change_figures_t& figures, const bool caller_flag,
                    const double delay) {
  auto order = new_state_order<act::change_hp_t>(unit, second);
  const std::uint8_t side = party_byte(target);
  order->figure = state_id_of(target);
  order->hp = figures;
  order->cell = target.area();
  order->player_figures = (side & 1u) != 0;
  order->ally_gauge = (side & 2u) != 0;
  order->pop = caller_flag;
  order->delay = delay;
  out = std::move(order);
}

void push_pop_hp(shared_order& out, const unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& second,
                 const unit::unit_t& target, const hp_pop_figures_t& figures, const bool caller_flag,
                 const double delay) {
  auto order = new_state_order<act::pop_hp_t>(unit, second);
  order->figure = state_id_of(target);
  order->hp = figures;
  order->cell = target.area();
  // The caller's flag becomes `damage` here, whereas in the HP change order it becomes `pop`.
  order->damage = caller_flag;
  order->delay = delay;
  out = std::move(order);
}

void push_se_speak(shared_order& out, const unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& second,
                   std::vector<sound::voice_t>&& speech, const u8string_t& sound) {
  auto order = new_state_order<act::se_speak_t>(unit, second);
  order->sound = sound;
  order->voices = std::move(speech);
  out = std::move(order);
}

std::unique_ptr<act::change_lv_t> make_change_lv(const unit::unit_t& unit, const unit::unit_t& subject,
                                                const level_change_figures_t& figures, const std::int32_t word,
                                                const wstring_t& text, const std::shared_ptr<void>& hold) {
  auto order = std::make_unique<act::change_lv_t>(0);
  fill_level_change(*order, unit, nullptr, subject, figures);
  // The 64-bit sequence is split over two 32-bit fields, low half in log_text and high half in
  // log_arg: 0x100000002 gives 2 and 1. To join them again, cast each half to unsigned first, or a
  // negative low half would spread its sign into the high bits.
  const std::uint64_t sequence = current_sequence();
  order->camera_mode = word;
  order->log_text = static_cast<std::int32_t>(static_cast<std::uint32_t>(sequence));
  order->log_arg = static_cast<std::int32_t>(static_cast<std::uint32_t>(sequence >> 32));
  order->log_words = text;
  order->hold = hold;
  return order;
}

std::shared_ptr<act::waited_discard_t> make_waited_discard(const unit::unit_t& unit, const double wait,
                                                           const std::shared_ptr<void>& object) {
  auto order = std::make_shared<act::waited_discard_t>(0);
  address_units(*order, unit, nullptr, true);
  order->objects.assign(1, object);
  order->wait = wait;
  return order;
}

hp_change_figures_t make_hp_change_figures(const double d0, const double d1, const double d2, const double d3,
                                           const bool dying) {
  // Dying is stored as the number 1 or 0 in the last field, and the flag before it starts as
  // false.
  return hp_change_figures_t{d0, d1, d2, d3, false, dying ? 1 : 0};
}

// A value of 30 gives 0, 30, 30, 30 and false.
hp_pop_figures_t make_hp_pop_figures(const double value) { return hp_pop_figures_t{0.0, value, value, value, false}; }

// Walks back from the end over characters ICU counts as space, which include wide ones such as
// U+3000. A text of "ab" and two spaces goes from length 4 to 2; spaces at the front or inside
// stay.
void trim_trailing_space(wstring_t& text) {
  if (text.empty()) return;
  const WCHAR* const chars = text.c_str();
  int kept = text.length();
  while (kept > 0 && u_isspace(static_cast<UChar32>(chars[kept - 1]))) --kept;
  // With nothing to trim the text is left untouched and no new string is made.
  if (kept == text.length()) return;
  text = wstring_t(chars, kept);  // nothing kept: null
}

hp_fall_steps_t& hp_fall_steps() {
  // Made on the first call and shared by all callers. While the first step is unset,
  // apply_hp_record cannot report a fall and answers false.
  static hp_fall_steps_t steps;
  return steps;
}

bool apply_hp_record(order_list& orders, unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& second,
                     const hp_record_t& record) {
  // A change of 0 still goes on when there are pop-up values, for instance 5 and -5 that cancel
  // out. The fallen list plays no part in this test.
  if (record.delta == 0 && record.pops.empty()) return false;
  // Held for the whole step: the unit outlives its own fall.
  const std::shared_ptr<unit::object_t> held = unit.weak_from_this().lock();
  if (!held) return false;
  const hp_fall_steps_t& steps = hp_fall_steps();
  // This step may append HP orders even when it answers false, so a false result does not mean the
  // list is unchanged.
  const bool fell = steps.dead_anime && steps.dead_anime(unit, orders, record, second);
  if (!fell) return false;
  // Called for any unit that fell, with no test here for an NPC, so the callback has to tell them
  // apart itself. Its orders come before the fall orders in the list.
  if (steps.npc_hide) steps.npc_hide(orders, unit);
  if (steps.dead_to_hide_all) steps.dead_to_hide_all(orders, record, second, 0, 1);
  return true;
}

}  // namespace tovrane::battle::logic
