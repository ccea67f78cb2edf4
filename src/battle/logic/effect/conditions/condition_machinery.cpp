// The shared condition machinery of the effect actions.
#include "battle/logic/effect/conditions/condition_machinery.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "battle/act/action.h"
#include "battle/logic/action_context.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/effect/conditions/condition_records.h"
#include "battle/logic/effect/effect_rows.h"
#include "battle/logic/effect/helpers/display_changes.h"
#include "battle/logic/effect/helpers/moved_units.h"
#include "battle/logic/effect/helpers/relocation.h"
#include "battle/logic/held_conditions.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/orders/unit_state_orders.h"
#include "battle/logic/placement/unit_traits.h"
#include "battle/logic/unit_sides.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "battle/unit/lower.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/unit_records.h"
#include "data/config/bt_config.h"
#include "data/info/floor_records.h"
#include "data/info/unit_records.h"
#include "data/item/containers/item_tables.h"
#include "data/random/xorshift_draws.h"
#include "data/state/tables/floor_causers.h"
#include "data/state/tables/floor_streams.h"
#include "data/text/bt_text.h"
#include "tlib/rounding.h"

namespace tovrane::battle::logic {

// Declared here, owned by folders above this one: the inert test of the unit records (phase
// services) and the condition icons as a suborder (the status reports).
bool is_inert(const unit::unit_t& unit);
void push_condition_icons_so(act::action_t& action, unit::unit_t& unit, std::int32_t kind);

namespace {

namespace ids = condition_ids_named;

// Passive kinds.
constexpr std::int32_t reflect_always_kind = 101, reflect_chance_kind = 137;
constexpr std::int32_t resistance_kind = 3, chance_boost_kind = 100, condition_guard_kind = 38;

// Effect record: the reflection flag, and the skill's own refusal of reflection.
constexpr std::size_t reflectable_byte = 0x54;
// check_reflection wants this bit set in the effect record and bit 0 of the byte below clear in
// the skill. The skill's refusal therefore wins over a record that allows reflection.
constexpr std::uint8_t reflectable_bit = 0x20;
constexpr std::size_t no_reflection_byte = 0x53;
constexpr std::int32_t attack_effect_type = 2;

// Battle texts and reaction codes.
constexpr std::int32_t text_gauge_spent = 85, text_nullified_named = 198, text_nullified = 199;
constexpr std::int32_t reaction_generic_ally = 39;

// Item kind of the gauge item, and the battle-config entries of its floor and of the repeat test.
constexpr std::int32_t gauge_item_kind = 7;
constexpr std::int32_t config_gauge_floor = 10, config_repeat_chance = 40;

bool is_player(const unit::unit_t& unit) { return (party_byte(unit) & 0x01) != 0; }
// True for either end of a hold, the unit that holds and the unit that is held.
// can_receive_condition asks it of both the target and the user, so a unit takes part in one hold
// at a time.
bool in_hug_link(const unit::unit_t& unit) { return unit.hold != nullptr || unit.lock_held_by() != nullptr; }

// 0 the player, 1 a valet, 2 any other unit.
std::int32_t side_of(const unit::unit_t& unit) { return is_player(unit) ? 0 : is_valet(unit) ? 1 : 2; }


// Binary search needs the ids in ascending order; an unsorted list could miss an id that is there.
// The callers pass lists from held_condition_ids.
bool contains(const std::vector<std::int32_t>& ids_sorted, const std::int32_t id) {
  return std::binary_search(ids_sorted.begin(), ids_sorted.end(), id);
}

// The repeat test and the resistance roll of one unit both draw from the stream chosen here.
// Adding, dropping or reordering a draw shifts the results of the later ones.
data::floor_stream_t& condition_stream_of(const unit::unit_t& unit) {
  return data::condition_stream(enemy_byte(unit) != 0);
}

// The index of the player's gauge item in the bag: kind 7, worn by the unit, its second value
// above the floor; -1 when it has none.
std::ptrdiff_t gauge_item_index(const unit::unit_t& unit) {
  if (!is_player(unit) || unit.info == nullptr) return -1;
  // The config value is stored positive and negated here. With 99 the floor is -99: an item at -98
  // still qualifies and give_gauge takes it to -99, after which it is passed over.
  const std::int32_t floor = -btconfig_int(config_gauge_floor, 99);
  const std::vector<data::item_t>& bag = data::item_table(data::item_box::belongings).records;
  for (std::size_t i = 0; i < bag.size(); ++i) {
    const data::item_t& item = bag[i];
    if (item.info == nullptr || item.info->type() != gauge_item_kind) continue;
    // The first match in bag order wins, so can_receive_condition and give_gauge settle on the
    // same item as long as the bag does not change between them.
    if (item.owner() == unit.info->id() && item.level() > floor) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

// Whether the skill holds an attack whose reflection the passive can take.
bool skill_has_reflectable_attack(const action_t& action) {
  const info::skillinf_t* const skill = action.context->effective_skill();
  if (skill == nullptr) return false;
  for (const info::skillinf_t* row : skill_effect_list(*skill)) {
    if (row->effect_type() == attack_effect_type && (row->bytes[0x20] & 0x01) != 0 && (row->bytes[0x21] & 0x02) == 0) {
      return true;
    }
  }
  return false;
}

// Gives 1 for the unconditional passive, 2 for the chance passive when it succeeds, and 0 for no
// reflection. The chance passive also needs a fitting attack row in the skill; the unconditional
// one does not.
std::int32_t reflection_kind(unit::unit_t& unit, const action_t& action) {
  if (unit.has_passive(reflect_always_kind)) return 1;
  if (!unit.has_passive(reflect_chance_kind) || !skill_has_reflectable_attack(action)) return 0;
  const double sum = sum_passive_value(unit, reflect_chance_kind);
  // A sum of 1 or more is certain and returns before the draw, which leaves the reflection stream
  // where it was.
  if (sum >= 1.0) return 2;
  return Xorshift::xorshift32_chance(data::reflection_stream(), sum) ? 2 : 0;
}

// The summed resistance of the unit to the condition; nullopt for a full immunity.
std::optional<double> resistance_to(unit::unit_t& unit, const info::conditioninf_t& condition) {
  // Only a single entry of 1 or more makes the unit immune. Lesser entries just add up: 0.5 and
  // 0.6 return 1.1, which is still a number, and the user's chance passives can lower it again,
  // while nullopt ends the matter in condition_takes_hold.
  const std::int32_t column = unit_class(unit);
  double sum = 0.0;
  bool immune = false;
  unit.test_passives(resistance_kind, [&](const info::passiveinf_t& entry) {
    if (!passive_names_condition(entry, condition)) return false;
    const float value = entry.rate(column);
    if (std::isnan(value)) return false;  // an unset column resists nothing
    if (value >= 1.0f) return immune = true;
    sum += value;
    return false;
  });
  if (immune) return std::nullopt;
  return sum;
}

// The repeat test: a player already showing a repeat-sensitive condition may shrug it off.
bool repeat_refuses(unit::unit_t& unit, const info::conditioninf_t& condition) {
  // The cheap tests come first so that the random draw happens only for a player who already holds
  // this very condition. The gauge is left out because it is an item level and not a held
  // condition.
  if (!is_player(unit) || condition.id() == ids::gauge || !condition_repeat_sensitive(condition)) return false;
  if (!unit.has_condition(condition.id())) return false;
  return Xorshift::xorshift32_chance(condition_stream_of(unit), btconfig_double(config_repeat_chance, 0.0));
}

// The user's chance passives lower the resistance: one entry of factor f divides it by f.
double boosted_resistance(unit::unit_t& user, const info::conditioninf_t& condition, const double resistance) {
  // Written as a negated comparison so that NaN, zero and negative resistances all come back
  // unchanged.
  if (!(resistance > 0.0) || !user.has_passive(chance_boost_kind)) return resistance;
  double value = resistance;
  user.test_passives(chance_boost_kind, [&](const info::passiveinf_t& entry) {
    const float f = entry.rate(0);
    // The share is taken from the original resistance and not from the running value, so several
    // entries add their reductions instead of compounding. At resistance 0.6 one factor of 2 takes
    // off 0.3 and leaves 0.3; a second takes off another 0.3 and leaves 0. A factor below 1 raises
    // the resistance, and the zero test guards the division.
    if (passive_names_condition(entry, condition) && f != 0.0f && !std::isnan(f)) value -= resistance * (f - 1.0) / f;
    return false;
  });
  return value;
}

std::int32_t record_duration(const info::conditioninf_t& condition, const std::int32_t set, const std::int32_t column,
                             Xorshift::xorshift_t<32>& stream) {
  const duration_range_t range = condition_duration(condition, set, column);
  // A fixed duration takes no draw from the stream. Otherwise the bounds are put in order first,
  // since the record may hold them either way round.
  if (range.minimum == range.maximum) return range.minimum;
  return Xorshift::xorshift32_random_range({std::min(range.minimum, range.maximum), std::max(range.minimum, range.maximum)},
                                           stream);
}

// The addition is done in 64 bits, where two 32-bit values cannot overflow, and only the result is
// clamped.
std::int32_t saturated_sum(const std::int64_t a, const std::int64_t b) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(a + b, INT32_MIN, INT32_MAX));
}

// The giver's kind bonus: whether the unit is of the giver's own kind.
bool same_kind_as_giver(const unit::unit_t* giver, const unit::unit_t& unit) {
  if (giver != nullptr && is_player(*giver)) return is_player(unit);
  if (giver != nullptr && is_valet(*giver)) return is_valet(unit);
  // Reached by a giver that is neither player nor valet, and also by a null giver: both count
  // units with a non-zero enemy byte as their own kind.
  return enemy_byte(unit) != 0;
}

// The steps build on each other, so their order matters. Take a sleep of 3 turns with bonus -5 on
// a valet: the bonus is floored at 1, a kind bonus of 2 makes 3, sleep on a non-player doubles it
// to 6, and a controller with shortened_conditions brings it to 5. A duration below 1 gets no
// bonuses.
std::int32_t adjusted_duration(const unit::unit_t* giver, unit::unit_t& unit, const info::conditioninf_t& condition,
                               std::int32_t duration, const std::int32_t bonus) {
  if (!condition_keeps_duration(condition)) {
    if (duration >= 1) {
      if (bonus != 0) duration = std::max(1, saturated_sum(duration, bonus));
      duration = saturated_sum(duration, condition_kind_bonus(condition, same_kind_as_giver(giver, unit)));
    }
    if (condition.id() == ids::sleep && !is_player(unit)) duration = saturated_sum(duration, duration);
  }
  // This step applies even to conditions that keep their duration, and it has no floor: a duration
  // of 1 becomes 0.
  if (duration >= 1 && is_valet(unit)) {
    if (auto* const valet = dynamic_cast<unit::npc_unit_t*>(&unit); valet != nullptr && get_ai(*valet).shortened_conditions) {
      --duration;
    }
  }
  return duration;
}

// Remembers who poisoned or seized the player, and ignores other units and conditions. The
// causer's fields refer to the floor's state, so the assignments write straight into it. A null
// giver writes zeros, which replaces an earlier causer.
void record_causer(const unit::unit_t* giver, const unit::unit_t& unit, const std::int32_t condition) {
  if (!is_player(unit) || (condition != ids::poison && condition != ids::seizure)) return;
  const data::floor_causer_t causer = condition == ids::poison ? data::poisoner_for_change() : data::binder_for_change();
  causer.record_id = giver != nullptr && giver->info != nullptr ? giver->info->id() : 0;
  causer.sides = giver != nullptr ? giver->type & 0xFFFFu : 0;
}

// add_condition calls this only after a successful add, so a refused condition displaces nothing.
// It must run before the list of held ids is read again, or that list would still show the
// displaced ones.
void remove_displaced(unit::unit_t& unit, const info::conditioninf_t& condition) {
  for (const std::int32_t removed : condition_removals(condition)) {
    if (removed != 0) unit.filter_conditions(removed);
  }
  // The same passive works in two ways: in can_receive_condition it keeps some conditions off the
  // unit, while here a condition that does get in wipes the unit's conditions.
  if (condition_clears_guarded(condition) && unit.has_passive(condition_guard_kind)) unit.clear_conditions();
  if (condition_removes_flagged(condition)) unit.filter_conditions(ids::cleared_by_flag);
}

// Gives the direction of the hold on the unit, or -1 when nothing holds it; give_condition starts
// a hold only for values from 0 up.
std::int32_t seizure_facing(const unit::unit_t& unit) {
  const auto hold = unit.lock_held_by();
  return hold != nullptr ? hold->dir : -1;
}

// A unit whose party and enemy bytes are both zero shares membership with no one, not even with
// another such unit.
bool shares_membership(const unit::unit_t& a, const unit::unit_t& b) {
  return (party_byte(a) != 0 && party_byte(b) != 0) || (enemy_byte(a) != 0 && enemy_byte(b) != 0);
}

// Picks one of the seven directions other than the current one with a single draw. The draw covers
// 0 to 6, and 7 stands in for the current direction: facing 3, a draw of 3 becomes 7. A unit
// facing 7 can never match, so it gets 0 to 6 as drawn.
void turn_confused(unit::unit_t& unit) {
  std::int32_t facing = Xorshift::xorshift32_random_range({0, 6}, data::facing_stream());
  if (facing == unit.dir) facing = 7;
  unit.dir = facing;
}

// The giver turns toward the unit it seized and its hold starts in the act order.
void start_hold(action_t& action, unit::unit_t& held, const std::int32_t facing) {
  // The unit turned here is the action's user, the same one give_condition passed to add_condition
  // as the giver.
  unit::unit_t& giver = *action.user->unit;
  giver.dir = facing;
  act::action_t& act = *action.act;
  const bool held_has_subject = std::any_of(act.subjects.begin(), act.subjects.end(),
                                            [&held](const act::subject_t& s) { return s.unit == held.id; });
  if (held_has_subject) {
    // The logic knows no figure position: the figure stands where the area's corner is, so a
    // unit of any size stays put (its centre would shift an odd-sized unit by a cell).
    const h_rect_t<int> area = giver.area();
    relocate_unit_in_act(act, giver, stratum::grid_point_to_float({area.left, area.top}));
  } else {
    // With no subject for the held unit in the act, no relocation is written; the user's area in
    // the act is brought up to date instead.
    act.user_area = giver.area();
  }
  if (act.user.facing != facing) act.user.facing = facing;
  auto hug = std::make_unique<act::begin_hug_so>();
  hug->unit = static_cast<gameid::UNIT_ID>(giver.id);
  hug->partner = static_cast<gameid::UNIT_ID>(held.id);
  act.suborders.push_back(std::move(hug));
}

// Keeps the lowest id among the bad conditions added to the target, with 0 meaning none yet, and
// counts each add. Adding bad conditions 9 and then 4 leaves 4 with a count of 2.
void note_added(action_t& action, status_snapshot_t& target, const info::conditioninf_t& condition) {
  if (condition.id() == ids::seizure) action.user->seized_someone = true;
  if (condition_is_bad(condition)) {
    if (target.first_bad_condition == 0 || condition.id() < target.first_bad_condition) {
      target.first_bad_condition = condition.id();
    }
    ++target.bad_condition_count;
  }
  if (condition_shows_hit_mark(condition)) target.hit_mark = true;
}

// Acts only when the id is in the list after the change and not in the one before, so renewing a
// held condition, or adding one that is displaced at once, leaves the controller alone.
void note_controller(action_t& action, unit::unit_t& unit, const condition_add_t& change, const std::int32_t id) {
  auto* const npc = dynamic_cast<unit::npc_unit_t*>(&unit);
  if (npc == nullptr || !contains(change.after, id) || contains(change.before, id)) return;
  if (id == ids::sleep) get_ai(*npc).memory_a.clear();
  // Sides are compared by side_of, so the flag is set only when user and unit are both valets or
  // both in the remaining group; the player is no npc_unit_t with a controller here.
  if (id == ids::turned && side_of(*action.user->unit) == side_of(unit)) get_ai(*npc).turned = true;
}

// The gauge never enters the unit's held conditions: giving it spends one level of the item.
// Without a fitting item nothing is changed and no line is shown.
give_result_t give_gauge(action_t& action, unit::unit_t& unit) {
  const std::ptrdiff_t index = gauge_item_index(unit);
  if (index < 0) return {true, false};
  make_show_log4(*action.act, compose_unit_line(text_gauge_spent, unit));
  // The index was found through the read-only table and is used again on the writable one, so
  // nothing may add, remove or reorder bag items in between.
  data::item_t& item = data::item_table_for_change(data::item_box::belongings).records[static_cast<std::size_t>(index)];
  item.set_level(item.level() - 1);
  // Must follow the level change, so that values cached on the unit are not kept from before it.
  unit.drop_caches();
  return {true, true};
}

}  // namespace

// The resistance and chance-boost passives share this test. Their first parameter is either one
// condition's id or the value that covers the whole group.
bool passive_names_condition(const info::passiveinf_t& entry, const info::conditioninf_t& condition) {
  const std::int32_t param = entry.param(0);
  return param == condition.id() || (param == every_curable_condition && condition_matches_any_resistance(condition));
}

// The result is the column used for resistance rates and durations. Bit 0x02 takes precedence: an
// enemy byte of 0x03 gives 2, 0x01 gives 1 and zero gives 0.
std::int32_t unit_class(const unit::unit_t& unit) {
  const std::uint8_t enemy = enemy_byte(unit);
  if ((enemy & 0x02) != 0) return 2;
  return enemy != 0 ? 1 : 0;
}

// Lifts class 1 to class 2 for the flagged conditions on a floor of kind 3. Only the duration
// lookup uses this; resistance stays with unit_class. A missing system or floor record leaves the
// class as it is.
std::int32_t duration_class(const unit::unit_t& unit, const info::conditioninf_t& condition) {
  const std::int32_t column = unit_class(unit);
  if (column != 1 || !condition_bosses_on_kind3(condition) || unit.system == nullptr) return column;
  const info::floorinf_t* const floor = unit.system->floor_record();
  return floor != nullptr && floor->floor_kind() == 3 ? 2 : column;
}

std::int32_t check_reflection(action_t& action, status_snapshot_t& target) {
  if ((action.record->bytes[reflectable_byte] & reflectable_bit) == 0) return 0;
  const info::skillinf_t* const skill = action.context->effective_skill();
  if (skill != nullptr && (skill->bytes[no_reflection_byte] & 0x01) != 0) return 0;
  unit::unit_t& unit = *target.unit;
  // A user cannot reflect its own action, and an action with a lead record or a source record is
  // not reflected either. These cases return before the memo, so they leave no entry in it.
  if (&unit == action.user->unit.get() || action.lead_record != nullptr || action.context->source_info != nullptr) {
    return 0;
  }
  // The verdict may rest on a random draw, so it is kept by unit id for the action. Without the
  // memo a second question about the same unit could get a different answer and would use up
  // another draw.
  if (const auto found = action.reflection_memo.find(unit.id); found != action.reflection_memo.end()) {
    return found->second;
  }
  return action.reflection_memo[unit.id] = reflection_kind(unit, action);
}

bool can_receive_condition(action_t& action, status_snapshot_t& target, const info::conditioninf_t* condition) {
  if (condition == nullptr) return false;
  unit::unit_t& unit = *target.unit;
  if (unit.hp_raw() < 1.0) return false;
  // Comes before the tests below because the gauge depends on the item alone; an inert unit with a
  // fitting item still receives it.
  if (condition->id() == ids::gauge) return gauge_item_index(unit) >= 0;
  if (is_inert(unit)) return false;
  if (condition_spares_valets(*condition) && is_valet(unit)) return false;
  if (condition_spares_guarded(*condition) && unit.has_passive(condition_guard_kind)) return false;
  if (condition->id() == ids::seizure && (in_hug_link(unit) || in_hug_link(*action.user->unit))) return false;
  return true;
}

// The order decides both the outcome and the draws made. Immunity and the repeat test come before
// check_chance, so they defeat even a sure chance; a chance of 1 then skips the resistance roll.
// With chance_only set, 0 is enough and resistance is not looked at.
bool condition_takes_hold(base_add_condition_t& action, status_snapshot_t& target,
                          const info::conditioninf_t& condition, const bool chance_only) {
  if (chance_only) return action.check_chance(target, condition) >= 0;
  unit::unit_t& unit = *target.unit;
  const std::optional<double> resistance = resistance_to(unit, condition);
  if (!resistance) return false;
  if (repeat_refuses(unit, condition)) return false;
  if (const std::int32_t chance = action.check_chance(target, condition); chance != 0) return chance > 0;
  const double lowered = boosted_resistance(*action.user->unit, condition, *resistance);
  // The roll succeeds when the target resists, hence the negation. A resistance of 0.6 lowered to
  // 0.3 by one factor of 2 lets the condition take hold in about 70% of cases.
  return !Xorshift::xorshift32_chance(condition_stream_of(unit), lowered);
}

condition_add_t add_condition(unit::unit_t* giver, unit::unit_t& unit, const info::conditioninf_t& condition,
                              const std::int32_t duration_set, std::int32_t duration, const std::int32_t bonus) {
  condition_add_t out;
  // Has to be read before anything is changed; the later comparisons and the report in
  // give_condition depend on it.
  out.before = held_condition_ids(unit);
  // default_duration asks for a draw from the record. A duration given by the caller skips the
  // draw and the duration set, but is adjusted in the same way.
  if (duration == default_duration) {
    const std::int32_t column = duration_class(unit, condition);
    duration = record_duration(condition, duration_set, column, data::duration_stream());
  }
  duration = adjusted_duration(giver, unit, condition, duration, bonus);
  out.added = unit.add_condition(condition, duration).changed;
  const std::int32_t id = condition.id();
  if (out.added) {
    record_causer(giver, unit, id);
    remove_displaced(unit, condition);
  }
  out.after = held_condition_ids(unit);
  // The unit is queued when confusion appears or disappears, not when it is merely renewed.
  if (id == ids::confusion && contains(out.before, id) != contains(out.after, id)) queue_moved_unit(unit);
  if (id == ids::seizure && contains(out.after, id) && !contains(out.before, id)) out.facing = seizure_facing(unit);
  return out;
}

// The unit is changed first and the act order is filled afterwards, in the order it should hold:
// the line before, the line after, the start of a hold, then the report. The line before is shown
// even when the condition was not added, the line after only when it was.
give_result_t give_condition(action_t& action, act::subject_t& subject, status_snapshot_t& target,
                             const info::conditioninf_t& condition, const give_options_t& options) {
  unit::unit_t& unit = *target.unit;
  // Returns early, so the duration, lines and report setting in the options have no effect on the
  // gauge.
  if (condition.id() == ids::gauge) return give_gauge(action, unit);
  const condition_add_t change = add_condition(action.user->unit.get(), unit, condition, options.duration_set,
                                               options.duration, options.bonus);
  if (change.added) note_added(action, target, condition);
  note_controller(action, unit, change, condition.id());
  if (options.line_before != nullptr) make_show_log4(*action.act, *options.line_before);
  if (options.line_after != nullptr && change.added) make_show_log4(*action.act, *options.line_after);
  if (change.facing >= 0) start_hold(action, unit, change.facing);
  if (options.report) report_condition_change(action, subject, target, condition, change.before, false);
  if (change.added) target.status_refresh = true;
  return {true, change.added};
}

give_result_t give_condition_quietly(action_t& action, act::subject_t& subject, status_snapshot_t& target,
                                     const info::conditioninf_t& condition, const std::int32_t duration,
                                     const std::int32_t bonus, const bool report) {
  give_options_t options;
  options.duration = duration;
  options.bonus = bonus;
  options.report = report;
  return give_condition(action, subject, target, condition, options);
}

// The list of ids before the change must come from the caller, while the present ones are read
// from the unit here. Call it after the change and with a list taken before it, or no difference
// will be found.
void report_condition_change(action_t& action, act::subject_t& subject, status_snapshot_t& target,
                             const info::conditioninf_t& condition, const std::vector<std::int32_t>& before,
                             const bool forced) {
  unit::unit_t& unit = *target.unit;
  const std::int32_t id = condition.id();
  const bool present_before = contains(before, id);
  bool present_now = contains(held_condition_ids(unit), id);
  if (id == ids::confusion && present_now && !present_before) turn_confused(unit);
  std::set<std::int32_t> excluded;
  if (present_now) {
    const condition_message_t message = make_condition_message(unit, condition, forced, present_now, present_before);
    if (!message.text.empty()) {
      make_show_log4(*action.act, message.text);
      // The condition and those it displaces are covered by its own message, so they are handed to
      // the general change report as exclusions. With an empty message nothing is excluded.
      excluded.insert(id);
      for (const std::int32_t removed : condition_removals(condition)) {
        if (removed != 0) excluded.insert(removed);
      }
    }
    if ((message.reaction != 0 || message.generic) && speaks_reactions(subject, unit)) {
      const unit::unit_t& user = *action.user->unit;
      const bool ally = &unit != &user && shares_membership(unit, user);
      // For a generic message the ally code replaces the message's own reaction, but only when the
      // unit is someone other than the user on the same side. A generic message without a reaction
      // gives code 0 for anyone else, and no voice is queued.
      const std::int32_t code = message.generic && ally ? reaction_generic_ally : message.reaction;
      if (code != 0) subject.voices_more.push_back(code);
    }
  }
  target.condition_reported = true;
  report_condition_unit_change(*action.act, unit, before, held_condition_ids(unit), excluded);
}

void show_condition_marks(act::action_t& act, unit::unit_t& unit) { push_condition_icons_so(act, unit, 0); }

void show_condition_nullified(action_t& action, act::subject_t& subject, status_snapshot_t& target,
                              const line_callback_t& callback) {
  // Set before the check for repeats, so the subject is marked even when the line has already been
  // shown.
  subject.nullified = true;
  const unit::unit_t& unit = *target.unit;
  // The insert doubles as the test: it fails for a unit already listed, which limits the line to
  // one per unit in the act order.
  if (!action.act->nullified_units.insert(static_cast<gameid::UNIT_ID>(unit.id)).second) return;
  const std::int32_t record_id = action.record->id();
  const wstring_t line =
      find_bt_text(1, record_id) != nullptr
          ? compose_bt_line(text_nullified_named,
                            [&](bt_message_t& message) {
                              message.replace_skill_tag(record_id);
                              unit::append_unit_name(message, unit);
                            })
          : compose_unit_line(text_nullified, unit);
  if (callback) {
    callback(line);
  } else {
    make_show_log3_a(*action.act, line);
  }
}

bool has_curable_condition(const unit::unit_t& unit, const std::int32_t condition) {
  if (condition != every_curable_condition) return unit.has_condition(condition);
  const data::condition_passive_map* const held = unit.conditions();
  if (held == nullptr) return false;
  const std::vector<data::condition_passive_t> entries = data::status_set_find(*held);
  return std::any_of(entries.begin(), entries.end(), cured_by_general_cure);
}

void cure_conditions(action_t& action, status_snapshot_t& target, const std::int32_t condition, const bool show_marks) {
  unit::unit_t& unit = *target.unit;
  const std::vector<std::int32_t> before = held_condition_ids(unit);
  std::set<std::int32_t> cured;
  if (condition != every_curable_condition) {
    // The ids are gathered first and removed afterwards, because filtering changes the conditions
    // being walked here. The set also merges several entries of the same id.
    cured.insert(condition);
  } else if (const data::condition_passive_map* const held = unit.conditions(); held != nullptr) {
    for (const data::condition_passive_t& entry : data::status_set_find(*held)) {
      if (cured_by_general_cure(entry)) cured.insert(entry.condition_id);
    }
  }
  bool removed = false;
  // The call stands left of the || on purpose: the other way round, the first success would
  // short-circuit the rest and leave the remaining conditions in place.
  for (const std::int32_t id : cured) removed = unit.filter_conditions(id).changed || removed;
  if (!removed) return;
  target.condition_reported = true;
  report_condition_unit_change(*action.act, unit, before, held_condition_ids(unit), {});
  if (show_marks) show_condition_marks(*action.act, unit);
}

}  // namespace tovrane::battle::logic
