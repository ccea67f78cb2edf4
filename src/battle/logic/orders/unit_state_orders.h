// Orders that show a unit's state: its footer, HP change and HP pop-up, condition icons, level
// change, a sound with speech and a discard that waits; the HP figure records; the trimming of
// report lines; and the application of an accumulated HP change with the report of a fall.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/act/hp_change.h"
#include "battle/act/orders/orders.h"
#include "battle/act/views.h"
#include "battle/logic/orders/unit_change_orders.h"
#include "battle/system/system.h"
#include "core/sound/voice_table.h"
#include "tlib/text/basic_string.h"

namespace tovrane::battle::logic {

using hp_change_figures_t = act::hp_ex;
using hp_pop_figures_t = act::hp_shown_t;
using shared_order = std::shared_ptr<act::order_t>;

// The footer's text (one more reference to it); `kind` is the caller's footer word.
void push_footer(shared_order& out, const unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& second,
                 std::int32_t kind, const wstring_t& text);
// A footer line at moment 7 of an action.
act::footer_so* push_footer_so(act::action_t& action, gameid::UNIT_ID figure, const wstring_t& text);

// The condition icons and marks shown over `shown`; the one-unit form.
std::unique_ptr<act::actor_condition_t> make_actor_condition(const unit::unit_t& unit, gameid::UNIT_ID shown,
                                                            std::vector<std::int32_t>&& icons,
                                                            std::vector<Interface::aura_request_t>&& marks);
void push_actor_condition_ex(shared_order& out, const unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& second,
                             gameid::UNIT_ID shown, std::vector<std::int32_t>&& icons,
                             std::vector<Interface::aura_request_t>&& marks);
// The icons of every unit of the battle, in key order, each computed afresh; the cache of
// appended conditions is emptied first.
void push_actor_condition(system_t& system, order_list& orders);
// A unit's sorted, distinct condition-icon ids and its passive marks.
std::vector<std::int32_t> sorted_icon_conditions(const unit::unit_t& unit);
std::vector<Interface::aura_request_t> passive_marks(unit::unit_t& unit);

void push_change_hp(shared_order& out, const unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& second,
                    const unit::unit_t& target, const hp_change_figures_t& figures, bool caller_flag, double delay);
void push_pop_hp(shared_order& out, const unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& second,
                 const unit::unit_t& target, const hp_pop_figures_t& figures, bool caller_flag, double delay);
// A sound (one more reference to its name) and a voice of the moved-in list.
void push_se_speak(shared_order& out, const unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& second,
                   std::vector<sound::voice_t>&& speech, const u8string_t& sound);

// The level change of `subject` with its staging word, the current sequence, its log text and a
// held reference; the one-unit form.
std::unique_ptr<act::change_lv_t> make_change_lv(const unit::unit_t& unit, const unit::unit_t& subject,
                                                const level_change_figures_t& figures, std::int32_t word,
                                                const wstring_t& text, const std::shared_ptr<void>& hold);
// Exactly one object to let go (also an empty one), `wait` seconds after the order's node.
std::shared_ptr<act::waited_discard_t> make_waited_discard(const unit::unit_t& unit, double wait,
                                                           const std::shared_ptr<void>& object);

hp_change_figures_t make_hp_change_figures(double d0, double d1, double d2, double d3, bool dying);
hp_pop_figures_t make_hp_pop_figures(double value);

// Removes trailing wide white space in place; a text with nothing left becomes null.
void trim_trailing_space(wstring_t& text);

// An accumulated HP change of a turn step: the change, the pop-up values and the units it
// fells.
struct hp_record_t {
  std::int32_t delta = 0;
  std::vector<std::int32_t> pops;
  std::vector<gameid::UNIT_ID> fallen;
};
// The steps of a fall that the turn-step library provides when it starts: the HP orders of the
// change (answering whether the unit fell), the hide orders of an NPC unit and the fall orders.
struct hp_fall_steps_t {
  std::function<bool(unit::unit_t&, order_list&, const hp_record_t&, const std::shared_ptr<unit::unit_t>&)> dead_anime;
  std::function<void(order_list&, unit::unit_t&)> npc_hide;
  std::function<void(order_list&, const hp_record_t&, const std::shared_ptr<unit::unit_t>&, std::int32_t, std::int32_t)>
      dead_to_hide_all;
};
hp_fall_steps_t& hp_fall_steps();
// Applies the change and appends its orders; on a fall the hide and fall orders follow. A unit
// nobody owns any more is left alone (answers false). Answers whether the unit fell.
bool apply_hp_record(order_list& orders, unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& second,
                     const hp_record_t& record);

}  // namespace tovrane::battle::logic
