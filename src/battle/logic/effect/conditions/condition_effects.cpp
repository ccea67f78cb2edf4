// The condition effects: conditions given (with their reflection), inflicted by the user's
// passives, shown again, copied, shuffled in by greed, cured, and the two the resolver adds.
#include "battle/logic/effect/conditions/condition_effects.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "battle/act/action.h"
#include "battle/act/subject_ref.h"
#include "battle/logic/action_context.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/effect/conditions/condition_machinery.h"
#include "battle/logic/effect/conditions/condition_records.h"
#include "battle/logic/effect/helpers/display_changes.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/unit_sides.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/npc_unit.h"
#include "data/config/bt_config.h"
#include "data/info/unit_records.h"
#include "data/item/record/item_record.h"
#include "data/random/xorshift_draws.h"
#include "data/state/tables/floor_streams.h"
#include "data/state/tables/status_store.h"
#include "data/text/bt_text.h"
#include "tlib/rounding.h"

namespace tovrane::battle::logic {

// Gives, copies, shows and cures conditions as effects of an action. The steps that give one check
// that the target was hit, lives and takes conditions, settle immunity and chance, and then pass
// the condition to shared helpers together with the subject of the act it belongs to. A reflected
// condition goes to the user instead, with the target as its giver. Some after-steps read counters
// and flags in the snapshots, so these must be filled before they run. Chances, spreads and the
// shuffle draw from shared random streams, so an added or reordered draw changes later results.
bool is_inert(const unit::unit_t& unit);

namespace {

namespace ids = condition_ids_named;

constexpr std::int32_t chance_boost_passive = 100, extra_turns_passive = 111;
constexpr std::int32_t self_inflict_passive = 62, inflict_passive = 2;
constexpr std::int32_t counter_condition_passive = 114, hold_condition_passive = 120, greed_passive = 78;
constexpr std::int32_t reaction_condition = 12;
constexpr std::int32_t text_bad_condition = 217, text_bad_conditions = 218;
constexpr std::int32_t config_transformed_wait = 180;

// The effects work on a target that was hit, lives and takes conditions.
bool takes_effects(const act::subject_t& subject, const status_snapshot_t& target) {
  return subject.result >= 2 && target.unit->hp_raw() >= 1.0 && !is_inert(*target.unit);
}

bool is_party(const unit::unit_t& unit) { return party_byte(unit) != 0; }

// The user's area widened by one cell holds the target's first or last column and row. Worked
// in 64 bits: an area off the floor holds the lowest int32.
bool within_one_cell(const h_rect_t<int>& user, const h_rect_t<int>& target) {
  using wide = std::int64_t;
  // The right and bottom edges lie just outside an area. A user at {4, 4, 5, 5} therefore accepts
  // columns 3 to 5: a one-cell target with left 5 is near, one with left 6 is not.
  const auto column = [&user](const wide x) { return wide{user.left} - 1 <= x && x < wide{user.right} + 1; };
  const auto row = [&user](const wide y) { return wide{user.top} - 1 <= y && y < wide{user.bottom} + 1; };
  return (column(target.left) || column(wide{target.right} - 1)) && (row(target.top) || row(wide{target.bottom} - 1));
}

// The chance thresholds every condition chance shares once the chance is chosen.
std::int32_t chance_verdict(const double chance, const unit::unit_t& target) {
  // 0 means the condition holds and -1 that it fails. A chance of 1 or more, of 0 or less, or NaN
  // is settled without a draw, so the stream stays where it was; the negated comparison is what
  // sends NaN to -1. The stream depends on whether the target is an enemy.
  if (chance >= 1.0) return 0;
  if (!(chance > 0.0)) return -1;
  return Xorshift::xorshift32_chance(data::condition_stream(enemy_byte(target) != 0), chance) ? 0 : -1;
}

// The sum of the giver's kind-111 values for the row.
std::int32_t extra_turns_for(unit::unit_t& giver, const std::int32_t row_id) {
  std::int32_t sum = 0;
  giver.test_passives(extra_turns_passive, [&](const info::passiveinf_t& entry) {
    // Matches the id of the action's record, not that of the condition. The callback answers false
    // even on a match, so the entries after it are added too.
    if (entry.param(0) == row_id) sum += entry.param(1);
    return false;
  });
  return sum;
}

// The line before: message int(0x40) with the recipient's name and the source's.
std::optional<wstring_t> line_before_of(const action_t& action, const unit::unit_t& recipient) {
  const std::int32_t text = saturate_to_int32(row_line_before(*action.record));  // NaN: 0
  const std::int32_t source = action.context->source_id;
  if (source == 0 || text == 0) return std::nullopt;
  return compose_bt_line(text, [&](bt_message_t& message) {
    unit::append_unit_name(message, recipient);
    message.replace_name_by_game_id(source);
  });
}

std::vector<const info::conditioninf_t*> reflected_conditions(const info::conditioninf_t& condition) {
  std::vector<const info::conditioninf_t*> out;
  // Zero ids and ids without a record are dropped, so the result can be empty. The condition
  // itself may be in its own list and is then used as it is, without a lookup.
  for (const std::int32_t id : condition_reflections(condition)) {
    if (id == 0) continue;
    const info::conditioninf_t* const found = id == condition.id() ? &condition : info::conditioninf_find(id);
    if (found != nullptr) out.push_back(found);
  }
  return out;
}

// The unit's marks shown again after an after-step added conditions.
void show_marks_after(action_t& action, status_snapshot_t& snapshot) {
  // Cleared before the marks are shown, as an earlier step such as `inflict_t` or `greed_t` may
  // have set it.
  snapshot.condition_reported = false;
  show_condition_marks(*action.act, *snapshot.unit);
}

// The passive entries of a kind with their counts, over the unit's passives.
data::passive_counts_t entries_of(unit::unit_t& unit, const std::int32_t kind) { return unit.collect_passives(kind); }

inflict_entry_t inflict_entry_of(const info::passiveinf_t& entry) {
  // The first parameter is the condition, the second its duration set, and the three rates are the
  // chances by unit class that `inflict_t::check_chance` indexes.
  return {entry.param(0), entry.param(1), {entry.rate(0), entry.rate(1), entry.rate(2)}};
}

// The global store's kind-2 entries stand in for the user's when a lead record is used with a
// weapon of kind 6 or 7.
bool inflicts_from_store(const action_t& action) {
  if (action.lead_record == nullptr || action.context->item == nullptr) return false;
  const info::unitinf_t* const info = action.context->item->info;
  return info != nullptr && (info->type() == 6 || info->type() == 7);
}

data::passive_counts_t store_inflict_entries() {
  data::passive_counts_t out;
  data::status_holder* const store = data::find_status_store();
  if (store == nullptr) return out;
  const data::player_status_t& status = data::player_status(*store);
  for (const data::condition_passive_t& entry : status.conditions.equal_range(info::passive{inflict_passive})) {
    // A record held several times is counted, and the count becomes the number of tries in
    // `inflict_t::apply_to_target`.
    if (entry.record != nullptr) ++out[entry.record];
  }
  return out;
}

}  // namespace

// ---- condition_t ----

bool condition_t::memoised_hit(status_snapshot_t& target) {
  // The memo stores 0 for a hit and 1 for a miss. Because a verdict is kept per unit, `is_hit` and
  // `apply_conditions` agree on a target and its chance is not drawn a second time.
  if (const auto found = hit_memo.find(target.unit.get()); found != hit_memo.end()) return found->second == 0;
  const info::conditioninf_t* const condition = info::conditioninf_find(row_condition(*record));
  // The order matters: the second test dereferences the condition, so the first has to turn down a
  // null one.
  const bool hit = can_receive_condition(*this, target, condition) &&
                   condition_takes_hold(*this, target, *condition, false);
  hit_memo[target.unit.get()] = hit ? 0 : 1;
  return hit;
}

bool condition_t::is_hit(status_snapshot_t& target) {
  const info::conditioninf_t* const condition = info::conditioninf_find(row_condition(*record));
  if (condition != nullptr && has_reflection_list(*condition) && check_reflection(*this, target) != 0) {
    // With a reflection the target's chance is left undrawn. It is enough that the target could
    // receive the condition; `apply_conditions` later settles the chance against the user.
    return can_receive_condition(*this, target, condition);
  }
  return memoised_hit(target);
}

std::int32_t condition_t::check_chance(status_snapshot_t& target, const info::conditioninf_t& condition) {
  const float near = row_near_chance(*record), far = row_far_chance(*record);
  double chance = near;
  // With a far chance set, distance picks between the two. Without one, the near chance counts at
  // any distance, and with neither set the condition holds without a draw.
  if (!std::isnan(far)) {
    chance = within_one_cell(user->unit->area(), target.unit->area()) ? near : far;
  } else if (std::isnan(near)) {
    return 0;
  }
  // Tested before the boosts, so only the row's own chance can give the verdict 1. A chance
  // boosted past 1 gives 0.
  if (chance >= 100.0) return 1;
  unit::unit_t& giver = *user->unit;
  if (giver.has_passive(chance_boost_passive)) {
    const double chance0 = chance;
    giver.test_passives(chance_boost_passive, [&](const info::passiveinf_t& entry) {
      const float f = entry.rate(0);
      // Each boost is worked from the unboosted chance, so boosts add up and do not multiply. A
      // chance of 0.4 with two boosts of 1.5 becomes 0.4 + 0.2 + 0.2 = 0.8, not 0.9. A factor of
      // zero or NaN is passed over.
      if (passive_names_condition(entry, condition) && f != 0.0f && !std::isnan(f)) chance += (f - 1.0) * chance0;
      return false;
    });
  }
  return chance_verdict(chance, *target.unit);
}

bool condition_t::apply_to_target(act::subject_t& subject, status_snapshot_t& target) {
  return apply_conditions(subject, target);
}

bool condition_t::apply_conditions(act::subject_t& subject, status_snapshot_t& target) {
  if (!takes_effects(subject, target)) return false;
  const info::conditioninf_t* const condition = info::conditioninf_find(row_condition(*record));
  if (condition == nullptr) return false;
  if (!has_reflection_list(*condition) || check_reflection(*this, target) == 0) {
    if (memoised_hit(target)) return give_conditions(subject, target, *user->unit, {condition}, nullptr, nullptr);
    if (subject.result == 0) subject.result = 1;
    return false;
  }
  std::vector<const info::conditioninf_t*> kept;
  for (const info::conditioninf_t* reflected : reflected_conditions(*condition)) {
    // The memo is kept per unit, so the first verdict on the user is repeated for the rest: the
    // reflected conditions are kept together or not at all.
    if (memoised_hit(*user)) kept.push_back(reflected);
  }
  if (kept.empty()) {
    show_condition_nullified(*this, subject, target, nullified_line);
    return false;
  }
  // Each lookup may add a subject and move the others: the user's is found again by its place.
  const act::subject_ref_t user_subject(*act, subject_for_unit(*act, *user->unit));
  // Looked up last, so no further lookup moves it before `give_conditions` notes its place.
  act::subject_t& source = subject_for_unit(*act, *target.unit);
  // The roles are swapped here: the user receives and the target gives, so the extra turns come
  // from the target's passives.
  return give_conditions(user_subject.get(), *user, *target.unit, kept, &source, &target);
}

bool condition_t::give_conditions(act::subject_t& recipient_subject, status_snapshot_t& recipient,
                                  unit::unit_t& giver, const std::vector<const info::conditioninf_t*>& conditions,
                                  act::subject_t* reflection_source, status_snapshot_t* reflection_target) {
  if (conditions.empty()) return false;
  // Giving a condition may add subjects (a unit it sends away) and move the others: both subjects
  // are found again by their place for each condition.
  const act::subject_ref_t recipient_ref(*act, recipient_subject);
  const std::optional<act::subject_ref_t> source_ref =
      reflection_source != nullptr ? std::optional<act::subject_ref_t>(std::in_place, *act, *reflection_source)
                                   : std::nullopt;
  const bool asks = (record->bytes[0x55] & 0x10) != 0 || context->source_info != nullptr;
  // Only the first condition is asked, so a list of several adds at most one voice. This happens
  // before anything is given, while the subject reference passed in is still good.
  if (asks && condition_asks_reaction(*conditions.front()) && (record->bytes[0x51] & 0x20) == 0 &&
      speaks_reactions(recipient_subject, *recipient.unit) && (act->use_flag & 0x01) != 0) {
    recipient_subject.voices.push_back(reaction_condition);
  }
  unit::unit_t& unit = *recipient.unit;
  bool any = false;
  for (const info::conditioninf_t* const condition : conditions) {
    std::int32_t duration = row_duration(*record, duration_class(unit, *condition));
    // The spread's integer part, at most two billion (NaN and negative spreads draw nothing).
    const std::int32_t n = std::min(saturate_to_int32(row_duration_spread(*record)), 2'000'000'000);
    if (duration != default_duration && n > 0) {
      // Added in 64 bits and then clamped, so a long duration cannot wrap: 2,147,483,000 plus a
      // draw of 1,000 ends at INT32_MAX. A row with the default duration skips the spread and
      // draws nothing.
      const std::int64_t sum = static_cast<std::int64_t>(duration) + Xorshift::xorshift32_random_range({0, n}, data::duration_stream());
      duration = static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, INT32_MIN + 1, INT32_MAX));
    }
    const std::optional<wstring_t> line = line_before_of(*this, unit);
    if (source_ref && reflection_target != nullptr) show_condition_nullified(*this, source_ref->get(), *reflection_target);
    give_options_t options;
    options.duration_set = row_duration_set(*record);
    options.duration = duration;
    options.bonus = extra_turns_for(giver, record->id());
    // Points into the local `line`, which lives until the end of this pass and so outlasts the
    // call below.
    options.line_before = line ? &*line : nullptr;
    // The call stands before `|| any` on purpose: the other way round, the first success would
    // keep the remaining conditions from being given.
    any = give_condition(*this, recipient_ref.get(), recipient, *condition, options).added || any;
    if (condition->id() == ids::transformed) {
      if (auto* const npc = dynamic_cast<unit::npc_unit_t*>(&unit)) {
        get_ai(*npc).wait_count = btconfig_int(config_transformed_wait, 12);
      }
    }
  }
  return any;
}

// ---- inflict_t ----

std::int32_t inflict_t::check_chance(status_snapshot_t& target, const info::conditioninf_t&) {
  // The chance comes from `entry`, not from the condition passed in, so `entry` must be set before
  // a condition is tested. The class must be 0, 1 or 2, as there are three chances.
  const double chance = entry.chances[static_cast<std::size_t>(unit_class(*target.unit))];
  if (chance >= 100.0) return 1;
  return chance_verdict(chance, *target.unit);
}

bool inflict_t::before_compute(const snapshot_list_t&) {
  unit::unit_t& self = *user->unit;
  if (!self.has_passive(self_inflict_passive)) return true;
  for (const auto& [passive, count] : entries_of(self, self_inflict_passive)) {
    const info::conditioninf_t* const condition = info::conditioninf_find(passive->param(0));
    // Health is read again on each pass, since a condition given before may have changed it.
    if (condition == nullptr || self.hp_raw() < 1.0 || !can_receive_condition(*this, *user, condition)) continue;
    entry = inflict_entry_of(*passive);
    if (!condition_takes_hold(*this, *user, *condition, false)) continue;
    act::subject_t& subject = subject_for_unit(*act, self);
    // The user's own conditions take the default duration and duration set 0, not the entry's set,
    // and each passive gets a single try whatever its count.
    if (give_condition_quietly(*this, subject, *user, *condition, default_duration, 0, false).added) {
      user->condition_reported = true;
    }
  }
  return true;
}

bool inflict_t::apply_to_target(act::subject_t& subject, status_snapshot_t& target) {
  if (!takes_effects(subject, target) || context->source_info != nullptr) return false;
  const data::passive_counts_t entries =
      inflicts_from_store(*this) ? store_inflict_entries() : entries_of(*user->unit, inflict_passive);
  bool any = false;
  for (const auto& [passive, count] : entries) {
    entry = inflict_entry_of(*passive);
    const info::conditioninf_t* const condition = info::conditioninf_find(entry.condition);
    if (!can_receive_condition(*this, target, condition)) continue;
    // A target that would reflect the condition is passed over; nothing is sent back to the user
    // as in `condition_t`.
    if (has_reflection_list(*condition) && check_reflection(*this, target) != 0) continue;
    // Each copy of the passive is a try of its own, and the first success ends the loop. Two
    // copies at a chance of 0.3 succeed with 1 - 0.7 * 0.7 = 0.51, provided the condition can then
    // be added.
    for (unsigned tries = 0; tries < count; ++tries) {
      if (!condition_takes_hold(*this, target, *condition, false)) continue;
      if (give_condition_quietly(*this, subject, target, *condition, default_duration, entry.duration_set, true).added) {
        any = true;
        break;
      }
    }
  }
  // The target is flagged only when the row also names a condition of its own.
  if (any && row_condition(*record) != 0) target.condition_reported = true;
  return any;
}

// ---- balloon_t ----

bool balloon_t::apply_to_target(act::subject_t&, status_snapshot_t& target) {
  show_marks_after(*this, target);
  if (row_condition(*record) != 0) show_marks_after(*this, *user);
  return true;
}

// ---- copy_conditions_t ----

bool copy_conditions_t::apply_to_target(act::subject_t& subject, status_snapshot_t& target) {
  unit::unit_t& to = *target.unit;
  unit::unit_t& from = *user->unit;
  if (!takes_effects(subject, target) || &to == &from || context->source_info != nullptr) return false;
  const bool same_camp = is_party(to) == is_party(from);
  // Exactly one of the two flags is true, depending on whether both units stand on the same side.
  // A copy that changes nothing still counts as applied.
  const data::condition_change_t change = to.take_conditions(from, same_camp, !same_camp);
  if (!change.changed) return true;
  std::set<std::int32_t> reported;
  for (const data::condition_passive_t& copied : from.copy_conditions()) {
    // The set is asked last, so a run-out entry does not use up its id, and a later live entry of
    // the same condition is still reported. Several live entries with one id are reported once.
    if (copied.condition == nullptr || copied.turns <= 0.0 || !reported.insert(copied.condition_id).second) continue;
    const bool flagged = same_camp ? condition_copied_within_camp(*copied.condition)
                                   : condition_copied_across_camps(*copied.condition);
    if (flagged) report_condition_change(*this, subject, target, *copied.condition, change.before, true);
  }
  return true;
}

// ---- greed_t ----

bool greed_t::apply_to_target(act::subject_t& subject, status_snapshot_t& target) {
  if (!takes_effects(subject, target) || !target.unit->has_passive(greed_passive) || context->source_info != nullptr) {
    return false;
  }
  std::vector<const info::conditioninf_t*> order;
  for (const std::size_t at : {std::size_t{0x24}, std::size_t{0x28}, std::size_t{0x2C}}) {
    // An id without a record is left out, so the list may hold fewer than three conditions or
    // none, and an empty list ends in false.
    if (const info::conditioninf_t* const found = info::conditioninf_find(record->field<std::int32_t>(at))) {
      order.push_back(found);
    }
  }
  for (std::size_t i = 1; i < order.size(); ++i) {
    // Each place from the second on is swapped with a drawn one, so three conditions cost two
    // draws and a single one costs none. The stream is the one that the duration spreads use.
    const std::int32_t j = Xorshift::xorshift32_random_range({0, static_cast<std::int32_t>(i)}, data::duration_stream());
    std::swap(order[i], order[static_cast<std::size_t>(j)]);
  }
  const std::int32_t duration = record->field<std::int32_t>(0x20);
  for (const info::conditioninf_t* const condition : order) {
    // The first condition that is added ends the effect, so the shuffled order decides which one
    // the target gets.
    if (give_condition_quietly(*this, subject, target, *condition, duration, 0, true).added) {
      target.condition_reported = true;
      return true;
    }
  }
  return false;
}

// ---- refresh_t ----

bool refresh_t::apply_to_target(act::subject_t& subject, status_snapshot_t& target) {
  // With either camp flag set the cure belongs to `after_compute`, which goes over the units of
  // the floor; doing it here too would treat a target twice.
  if (record->field<std::int32_t>(0x24) != 0 || record->field<std::int32_t>(0x28) != 0) return false;
  if (!takes_effects(subject, target)) return false;
  cure_conditions(*this, target, record->field<std::int32_t>(0x20), false);
  return true;
}

void refresh_t::after_compute(const snapshot_list_t& targets, std::int32_t) {
  const bool own_camp = record->field<std::int32_t>(0x24) != 0, other_camp = record->field<std::int32_t>(0x28) != 0;
  if (!own_camp && !other_camp) return;
  const std::int32_t condition = record->field<std::int32_t>(0x20);
  const bool user_party = is_party(*user->unit);
  // A copy of the map: curing reports nothing that adds or removes units, but stay safe.
  const auto units = system->units;
  for (const auto& [id, unit] : units) {
    if (unit == nullptr || unit->hp_raw() < 1.0 || is_inert(*unit) || !has_curable_condition(*unit, condition)) continue;
    const bool same = is_party(*unit) == user_party;
    // With both flags set the side does not matter. With only the own-camp flag a unit must be on
    // the user's side, and with only the other flag it must not be.
    if (!(own_camp && other_camp) && same != own_camp) continue;
    status_snapshot_t* snapshot = nullptr;
    for (const auto& held : targets) {
      if (held != nullptr && held->unit == unit) snapshot = held.get();
    }
    if (snapshot == nullptr) {
      // A unit outside the targets gets a snapshot of its own, kept in the member list so that it
      // outlives this call. The list holds pointers, so its growth does not move the snapshots
      // made earlier.
      extra_snapshots.push_back(std::make_unique<status_snapshot_t>(unit));
      snapshot = extra_snapshots.back().get();
    }
    cure_conditions(*this, *snapshot, condition, true);
  }
}

// ---- bad_condition_t ----

void bad_condition_t::after_compute(const snapshot_list_t& targets, std::int32_t) {
  // The user comes first, so its counter conditions enter the act before those of the targets.
  std::vector<status_snapshot_t*> order{user};
  for (const auto& target : targets) {
    if (target != nullptr) order.push_back(target.get());
  }
  for (status_snapshot_t* const snapshot : order) {
    unit::unit_t& unit = *snapshot->unit;
    if (snapshot->bad_condition_count == 0 || !unit.has_passive(counter_condition_passive)) continue;
    const bt_text_entry_t* const name = find_bt_text(1, snapshot->first_bad_condition);
    const wstring_t line = compose_bt_line(
        snapshot->bad_condition_count > 1 ? text_bad_conditions : text_bad_condition, [&](bt_message_t& message) {
          unit::append_unit_name(message, unit);
          message.bttext_expand(bt_tag_str, name != nullptr ? &bt_text_wide(name) : nullptr, nullptr);
        });
    bool any = false;
    for (const auto& [passive, count] : entries_of(unit, counter_condition_passive)) {
      const info::conditioninf_t* const condition = info::conditioninf_find(passive->param(0));
      if (condition == nullptr) continue;
      give_options_t options;
      options.duration_set = passive->param(1);
      // Each attempt carries the line until one has added its condition, so it goes with the first
      // success even when earlier attempts failed.
      options.line_after = any ? nullptr : &line;
      // The subject is looked up anew for each condition, because giving one may add subjects and
      // move the others.
      any = give_condition(*this, subject_for_unit(*act, unit), *snapshot, *condition, options).added || any;
    }
    if (any) show_marks_after(*this, *snapshot);
  }
}

// ---- hug_condition_t ----

void hug_condition_t::after_compute(const snapshot_list_t&, std::int32_t) {
  unit::unit_t& self = *user->unit;
  if (!user->seized_someone || !self.has_passive(hold_condition_passive)) return;
  bool any = false;
  for (const auto& [passive, count] : entries_of(self, hold_condition_passive)) {
    const info::conditioninf_t* const condition = info::conditioninf_find(passive->param(0));
    if (condition == nullptr) continue;
    give_options_t options;
    options.duration_set = passive->param(1);
    if (give_condition(*this, subject_for_unit(*act, self), *user, *condition, options).added) {
      // A result code that is already set is kept; only 0 is raised to 2, and only when a
      // condition was added.
      if (user->result_code == 0) user->result_code = 2;
      any = true;
    }
  }
  if (any) show_marks_after(*this, *user);
}

}  // namespace tovrane::battle::logic
