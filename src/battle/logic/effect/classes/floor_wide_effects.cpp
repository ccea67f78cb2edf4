// The floor-wide effects: alert and silence with their ends, loss, darkness and time stop, and
// the shared traits instances of the alert and the silence.
#include "battle/logic/effect/classes/floor_wide_effects.h"

#include <algorithm>
#include <climits>

#include "battle/act/action.h"
#include "battle/act/suborders/suborders.h"
#include "battle/logic/action_context.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/orders/unit_state_orders.h"
#include "battle/logic/unit_sides.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::logic {
namespace {

// As a row value it stands for "no line given", which keeps 0 free as an ordinary text number.
constexpr std::int32_t no_line = INT32_MIN;  // 0x80000000 in a line field: the traits' message
constexpr std::int32_t stat_source_reaction = 13;
constexpr std::int32_t darkness_screen_on = 1;

constexpr std::int32_t loss_renew_text = 200;
constexpr std::int32_t loss_start_text = 201;
constexpr std::int32_t time_stop_renew_text = 244;
constexpr std::int32_t time_stop_start_text = 245;

// Parameter offsets of the rows (the row's own offsets).
constexpr std::size_t turns_field = 0x20;
constexpr std::size_t count_bonus_field = 0x24;
constexpr std::size_t line_field = 0x28;
// Read as a float, unlike the turns, the count bonus and the line, which are int32.
constexpr std::size_t level_field = 0x34;  // the darkness level; the alert's interval bonus

// Takes offsets of the whole row and converts them to the parameter block, so the constants above
// can be used as they stand.
template <class T>
T row_param(const info::skillinf_t* row, const std::size_t offset) {
  return params_of(row)->field<T>(offset - effect_params_offset);
}

bool has_stat_source(const action_context_t& context) { return context.source_info != nullptr; }

// Loss, alert and silence are refused to a floor object's effect that does not take hold.
bool refused_bad_effect(const action_context_t& context) { return has_stat_source(context) && !context.takes_hold; }

bool floor_effect_user_is_player(const status_snapshot_t& user) {
  return user.unit && (user.unit->type & unit::type_bits::player) != 0;
}

// A floor object's bad effect on the player makes the player react.
void add_stat_source_reaction(const action_t& effect) {
  if (has_stat_source(*effect.context) && floor_effect_user_is_player(*effect.user)) {
    effect.act->user.voices.push_back(stat_source_reaction);
  }
}

// Every unit's marks refreshed after the silence switched (silenced units show no voices).
void refresh_marks(system_t* system, floor_wide_orders_t* orders) {
  // The refresh is wanted even when the caller keeps no orders; they then go into a local list
  // that ends with this function.
  if (system == nullptr) return;
  floor_wide_orders_t discarded;
  push_actor_condition(*system, orders != nullptr ? *orders : discarded);
}

// Works for suborder types with an `on` member and appends to the end of the action's list.
template <class Suborder>
void push_switch(act::action_t& action, const bool on) {
  auto suborder = std::make_unique<Suborder>();
  suborder->on = on;
  action.suborders.push_back(std::move(suborder));
}

}  // namespace

alert_like_traits_t::~alert_like_traits_t() = default;

void alert_traits_t::push_screen_suborder(act::action_t& action, const bool on) const {
  push_switch<act::show_alert_so>(action, on);
}

void anacoustic_traits_t::push_screen_suborder(act::action_t& action, const bool on) const {
  push_switch<act::show_anacoustic_so>(action, on);
}

// One shared instance for the whole program, so effects can hold a pointer or reference to it
// without owning it.
const alert_traits_t& alert_traits() {
  static const alert_traits_t traits;
  return traits;
}

const anacoustic_traits_t& anacoustic_traits() {
  static const anacoustic_traits_t traits;
  return traits;
}

// The common start of alert and silence: the traits supply the state slot, the default texts and
// the screen order. Nothing is changed or queued when it answers false.
bool alert_like_t::start_state() {
  if (refused_bad_effect(*context) || system == nullptr || !system->flags) return false;
  const std::int32_t given_line = row_param<std::int32_t>(record, line_field);
  std::int32_t line = given_line;
  // A reference to the slot in the floor's flags, so that filling it below starts the state for
  // the whole floor.
  std::unique_ptr<alert_state_t>& state = traits->state(*system->flags);
  const std::int32_t turns = row_param<std::int32_t>(record, turns_field);
  if (!state) {
    state = std::make_unique<alert_state_t>(alert_state_t{turns, 0.0f, 0});
    if (given_line == no_line) line = traits->start_message();
  } else {
    // Renewing never shortens: 5 turns left and a new 3 stay 5, a new 8 gives 8. A line given by
    // the row is used for both start and renewal.
    state->turns = std::max(state->turns, turns);
    if (given_line == no_line) line = traits->renew_message();
  }
  // The bonuses come from the latest row even when the older, longer duration stays. With 10 turns
  // left, a new effect of 3 turns keeps the 10 but brings its own bonuses.
  state->interval_bonus = row_param<float>(record, level_field);
  state->count_bonus = row_param<std::int32_t>(record, count_bonus_field);
  traits->push_screen_suborder(*act, true);
  make_show_log4(*act, compose_bt_line(line));
  add_stat_source_reaction(*this);
  return true;
}

bool alert_t::before_compute(const snapshot_list_t&) { return start_state(); }

bool anacoustic_t::before_compute(const snapshot_list_t&) {
  // The marks are refreshed after the state has been set, and not at all when the start was
  // refused.
  if (!start_state()) return false;
  refresh_marks(system, marks_orders);
  return true;
}

// False when nothing was running, and then no switch-off order is queued, so the caller also skips
// its refresh.
bool dealert_like_t::end_state() {
  if (system == nullptr || !system->flags) return false;
  std::unique_ptr<alert_state_t>& state = traits->state(*system->flags);
  if (!state) return false;
  state.reset();
  traits->push_screen_suborder(*act, false);
  return true;
}

bool dealert_t::before_compute(const snapshot_list_t&) { return end_state(); }

bool deanacoustic_t::before_compute(const snapshot_list_t&) {
  if (!end_state()) return false;
  refresh_marks(system, marks_orders);
  return true;
}

// Like start_state in its refusal and its longer-of-two rule, but the state holds turns alone and
// the texts are fixed, with a line composed for the user's unit.
bool loss_t::before_compute(const snapshot_list_t&) {
  if (refused_bad_effect(*context) || system == nullptr || !system->flags) return false;
  std::unique_ptr<loss_state_t>& loss = system->flags->loss;
  const std::int32_t turns = row_param<std::int32_t>(record, turns_field);
  std::int32_t line = loss_start_text;
  if (loss) {
    loss->turns = std::max(loss->turns, turns);
    line = loss_renew_text;
  } else {
    loss = std::make_unique<loss_state_t>(loss_state_t{turns});
  }
  const wstring_t text = compose_unit_line(line, *user->unit);
  push_switch<act::show_loss_so>(*act, true);
  make_show_log4(*act, text);
  add_stat_source_reaction(*this);
  return true;
}

bool darkness_t::before_compute(const snapshot_list_t&) {
  // Stricter than loss: any floor object as source is refused here, even one that takes hold. Time
  // stop does the same.
  if (has_stat_source(*context) || system == nullptr || !system->flags) return false;
  std::unique_ptr<darkness_state_t>& darkness = system->flags->darkness;
  // The state holds one level per side. An existing state is kept so that the other side's level
  // survives; the user's own side is overwritten, even by a lower level.
  if (!darkness) darkness = std::make_unique<darkness_state_t>();
  const float level = row_param<float>(record, level_field);
  (party_byte(*user->unit) != 0 ? darkness->party_level : darkness->other_level) = level;
  // The higher of the two levels is shown, cut down to a whole number: 1.7 for the party and 0.4
  // for the others give 1.0. The state keeps the exact values.
  auto suborder = std::make_unique<act::show_dark_so>();
  // The screen shows whole levels.
  suborder->strength = static_cast<float>(static_cast<std::int32_t>(std::max(darkness->party_level, darkness->other_level)));
  suborder->kind = darkness_screen_on;
  act->suborders.push_back(std::move(suborder));
  return true;
}

bool time_stop_t::before_compute(const snapshot_list_t&) {
  if (has_stat_source(*context) || system == nullptr || !system->flags) return false;
  std::unique_ptr<time_stop_state_t>& time_stop = system->flags->time_stop;
  const std::int32_t turns = row_param<std::int32_t>(record, turns_field);
  std::int32_t line = time_stop_start_text;
  if (time_stop) {
    // A second time stop with 2 turns while 4 are left keeps 4 and shows the renewal text.
    time_stop->turns = std::max(time_stop->turns, turns);
    line = time_stop_renew_text;
  } else {
    time_stop = std::make_unique<time_stop_state_t>(time_stop_state_t{turns});
  }
  const wstring_t text = compose_unit_line(line, *user->unit);
  auto suborder = std::make_unique<act::time_stop_so>();
  // Points into the floor's flags, which must therefore outlive the queued suborder.
  suborder->holder = &system->flags->time_stop_hold;
  act->suborders.push_back(std::move(suborder));
  make_show_log4(*act, text);
  return true;
}

}  // namespace tovrane::battle::logic
