// The passives a landed hit sets off: conditions shaken off, TP and HP drained, and the
// receiver's requests to split or to call units. The counter skill is in counter_skill.cpp.
#include "battle/logic/effect/attack/on_hit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

#include "battle/act/action.h"
#include "battle/logic/action_context.h"
#include "battle/logic/effect/attack/attack_terms.h"
#include "battle/logic/effect/conditions/condition_machinery.h"
#include "battle/logic/effect/helpers/display_changes.h"
#include "battle/logic/effect/helpers/stat_values.h"
#include "battle/logic/held_conditions.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/records/logic_types.h"
#include "battle/logic/unit_sides.h"
#include "data/info/unit_records.h"
#include "data/passive/passive_queries.h"
#include "data/random/xorshift_draws.h"
#include "data/rules/chances.h"
#include "data/state/tables/floor_streams.h"
#include "tlib/rounding.h"

namespace tovrane::battle::logic {
namespace {

constexpr std::int32_t held_by_attack = 0x24000002;
constexpr std::int32_t text_tp_loss = 11;
constexpr std::int32_t reaction_tp_empty = 34, reaction_tp_low = 33;

// Chance -> summed times held, visited in ascending chance.
using chance_counts_t = std::map<float, unsigned>;

// Up to `count` trials per chance in ascending order on the release stream of the class; true
// at the first success.
bool any_release(const chance_counts_t& chances, const bool second_stream) {
  // Ascending order fixes which chance meets which draw, so a replay gives the same outcome.
  // Success ends the trials at once.
  for (const auto& [chance, count] : chances) {
    for (unsigned n = 0; n < count; ++n) {
      if (data::bernoulli_trial(data::release_stream(second_stream), chance)) return true;
    }
  }
  return false;
}


// The attack's user is the receiver itself.
bool hits_itself(const resolve_inputs_t& in) { return in.other->unit.get() == in.receiver->unit.get(); }

bool stat_source_acts(const action_t& action) {
  return action.context != nullptr && action.context->source_info != nullptr;
}

// The partner's kind-73 passives may free it from the receiver's hold.
void release_partner(action_t& action, const unit::unit_t& receiver) {
  const std::shared_ptr<unit::unit_t> partner = hug_partner(receiver);
  // A partner that is missing, below 1 HP or without the passive ends the step before any trial.
  if (!partner || partner->hp_now() < 1.0 || !partner->has_passive(partner_release_kind)) return;
  chance_counts_t chances;
  const std::int32_t column = unit_class(receiver);
  // The column follows the class of the receiver, not of the partner that holds the passive.
  // Entries with equal chances are merged into one count.
  for (const auto& [entry, count] : partner->collect_passives(partner_release_kind)) chances[entry->rate(column)] += count;
  if (!any_release(chances, column != 0)) return;
  // The list is taken before the filter runs, because the report needs the conditions both before
  // and after.
  const std::vector<std::int32_t> before = held_condition_ids(*partner);
  // If no condition was removed, neither the caches nor the report are touched.
  if (!partner->filter_conditions(condition_ids_named::seizure).changed) return;
  partner->drop_caches();
  report_condition_unit_change(*action.act, *partner, before, held_condition_ids(*partner), {});
}

}  // namespace

void release_conditions_on_hit(action_t& action, status_snapshot_t& receiver, const attack_params_t* params) {
  unit::unit_t& unit = *receiver.unit;
  const std::vector<std::int32_t> before = held_condition_ids(unit);
  bool removed = false;
  if (!before.empty()) {
    const std::int32_t column = unit_class(unit);
    std::map<std::int32_t, chance_counts_t> by_condition;
    for (const auto& [entry, count] : unit.collect_passives(release_kind)) {
      // A row with P2 bit 0x10 does not let these entries take effect. Without params there is no
      // such exclusion.
      if (params != nullptr && params->p2(0x10) && entry->param(0) == held_by_attack) continue;
      // Grouping by condition in an ordered map makes the trials below run in ascending condition
      // id, which keeps the draws repeatable.
      by_condition[entry->param(0)][entry->rate(column)] += count;
    }
    for (const auto& [condition, chances] : by_condition) {
      // The held test comes first, so a condition the unit lacks uses up no draws.
      if (!unit.has_condition(condition) || !any_release(chances, column != 0)) continue;
      // The filter stands left of the || so that it still runs once removed is true; the other way
      // round, later conditions would stay.
      removed = unit.filter_conditions(condition).changed || removed;
    }
  }
  // This condition goes on every hit without a trial, even when the unit has no release passives.
  if (unit.has_condition(condition_ids_named::cleared_by_flag)) {
    removed = unit.filter_conditions(condition_ids_named::cleared_by_flag).changed || removed;
  }
  if (removed) {
    unit.drop_caches();
    receiver.condition_reported = true;
    report_condition_unit_change(*action.act, unit, before, held_condition_ids(unit), {});
  }
  // The partner gets its chance whether or not the receiver lost a condition.
  release_partner(action, unit);
}

void drain_tp_on_hit(action_t& action, act::subject_t& subject, const resolve_inputs_t& in) {
  status_snapshot_t& receiver = *in.receiver;
  unit::unit_t& unit = *receiver.unit;
  // All the refusals come before the first trial, so a hit that cannot drain leaves the drain
  // stream untouched.
  if (!weapon_test(*in.source.unit, attack_params_t(*action.record)) || stat_source_acts(action)) return;
  if (!(in.damage > 0.0) || hits_itself(in) || !in.source.has(tp_drain_kind)) return;
  if (unit.has_passive(tp_drain_guard_kind) || (unit.type & unit::type_bits::player) == 0) return;
  // A 64-bit sum, so that many large amounts cannot overflow; it is cut to the 32-bit range only
  // for the shown line.
  std::int64_t total = 0;
  for (const auto& [entry, count] : in.source.collect(tp_drain_kind)) {
    for (unsigned n = 0; n < count; ++n) {
      // Each time held is a separate trial with its own amount: an entry of 3 held twice can take
      // 0, 3 or 6.
      if (data::bernoulli_trial(data::drain_stream(), entry->rate(0))) total += entry->param(0);
    }
  }
  if (total < 1) return;
  const double before = stat_value(receiver, receiver, stat_tp, 0.0);
  const double after = before - static_cast<double>(total);
  write_stat_value(receiver, stat_target_tp, after);
  record_stat_change(subject, receiver, stat_target_tp, after, -static_cast<double>(total), before, false);
  add_show_log(*action.act, compose_unit_number_line(text_tp_loss, unit, static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX))));
  if (!record_bit(unit, 0x46, 0x20)) return;
  // The reactions need a crossing, not just a low value: going from 25 to 18 passes the 21 mark
  // and speaks, while 18 to 12 stays silent. Falling below 1 takes precedence over the low marks.
  if (after < 1.0 && before >= 1.0) {
    subject.voices.push_back(reaction_tp_empty);
  } else if ((after < 11.0 && before >= 11.0) || (after < 21.0 && before >= 21.0)) {
    subject.voices.push_back(reaction_tp_low);
  }
}

void drain_hp_on_hit(action_t& action, const resolve_inputs_t& in) {
  status_snapshot_t& user = *in.other;
  unit::unit_t& receiver = *in.receiver->unit;
  const attack_params_t params(*action.record);
  // The user gains the HP, so it must still be alive with at least 1.
  if (!weapon_test(*in.source.unit, params) || stat_source_acts(action) || current_hp_of(user) < 1.0) return;
  if (record_bit(receiver, 0x46, 0x02) || !(in.damage > 0.0) || hits_itself(in) || !in.source.has(hp_drain_kind)) {
    return;
  }
  // A value is drawn and dropped before the trials for rows that are not the equipment's own,
  // which shifts the values the trials receive.
  if (!params.equipment_row()) data::drain_stream().next();
  // The enemy bit 0x04 forces column 2 whatever class the receiver would otherwise have.
  const std::int32_t column = (enemy_byte(receiver) & 0x04) != 0 ? 2 : unit_class(receiver);
  double sum = 0.0;
  for (const auto& [entry, count] : in.source.collect(hp_drain_kind)) {
    if (entry->param(0) != 0 && !in.equipment) continue;
    const double value = entry->rate(column);
    // In the second mode parameter 2 is a percentage of the chance: 0.4 with 50 gives 0.2.
    const double x = in.second_mode ? entry->param(2) * value / 100.0 : value;
    for (unsigned n = 0; n < count; ++n) {
      // Chances of 1 or more succeed and those of 0 or less fail without a draw, thanks to the
      // short-circuit.
      if (x >= 1.0 || (x > 0.0 && x > Xorshift::xorshift32_canonical(data::drain_stream()))) {
        // Each success adds a percentage of the damage: with 80 damage and a parameter of 25, two
        // successes make 40.
        sum += entry->param(1) * in.damage / 100.0;
      }
    }
  }
  if (!(sum > 0.0)) return;
  // The fraction is dropped only after summing, and any positive sum heals at least 1: 0.4 gives
  // 1.
  const double heal = std::max(1.0, std::floor(sum));
  const double hp = current_hp_of(user) + heal;
  write_stat_value(user, stat_target_hp, hp);
  record_hp_change(user, subject_for_unit(*action.act, *user.unit), hp, heal);
  add_show_log(*action.act, compose_unit_number_line(attack_text_hp_gain, *user.unit, saturate_to_int32(heal)));
}

void request_split_on_hit(action_t& action, const resolve_inputs_t& in) {
  status_snapshot_t& receiver = *in.receiver;
  unit::unit_t& unit = *receiver.unit;
  const attack_params_t params(*action.record);
  if (!(in.damage > 0.0)) return;
  // The hit must have P0 bit 0, be the equipment's own, or carry bit 0x40 in byte 0x50; other rows
  // never cause a split.
  if (!params.p0(0x01) && !params.equipment_row() && (action.record->bytes[0x50] & 0x40) == 0) return;
  // The receiver has to survive the hit, so a killing blow makes no request.
  if (unit.hp_now() < 1.0 || !unit.has_passive(split_kind)) return;
  if ((party_byte(unit) & 0x0C) != 0 || (enemy_byte(unit) & 0x04) != 0) return;
  const double ratio = std::max(0.0, unit.hp_now() / receiver.max_hp);
  for (const auto& [entry, count] : unit.collect_passives(split_kind)) {
    const double column = entry->rate(0);
    // The column is the HP share below which the unit splits, and an exact match is not enough. As
    // the share is at least 0, an entry that passes has a positive column to divide by below.
    if (!(column > ratio)) continue;
    const info::unitinf_t* const record = info::unitinf_find(entry->param(0));
    if (record == nullptr) continue;
    if (!receiver.split) receiver.split = std::make_unique<replacement_request_t>();
    // The same record is added twice, so the request names two units of that kind.
    receiver.split->kinds.push_back(record);
    receiver.split->kinds.push_back(record);
    // The share is taken relative to the threshold: 30 of 100 HP with a column of 0.5 gives 0.3 /
    // 0.5 = 0.6.
    receiver.split->ratio = ratio / column;
    receiver.split->passive = entry;
    // The first entry that passes and has a known record decides; later ones are not looked at.
    return;
  }
}

void request_call_on_hit(action_t&, const resolve_inputs_t& in) {
  status_snapshot_t& receiver = *in.receiver;
  unit::unit_t& unit = *receiver.unit;
  // Only damage from a unit with party bit 0x01 can trigger a call.
  if (!(in.damage > 0.0) || (party_byte(*in.other->unit) & 0x01) == 0) return;
  if (unit.hp_now() < 1.0 || !unit.has_passive(call_kind) || !unit.ai) return;
  const std::int32_t h = unit.ai->hit_count;
  for (const auto& [entry, count] : unit.collect_passives(call_kind)) {
    const std::int32_t t = entry->param(3);
    // Parameter 3 is the number of hits needed before the entry may act.
    if (t > h) continue;
    const float top = entry->rate(0);
    // The weight grows from 0 at t hits to 1 at top hits: h = 5, t = 2 and top = 6 give 0.75.
    // Equal ends would divide by zero, so the weight is then 1.
    const float w = top == static_cast<float>(t) ? 1.0f
                                                 : (static_cast<float>(h) - static_cast<float>(t)) / (top - static_cast<float>(t));
    const float low = entry->rate(1), high = entry->rate(2);
    // Interpolates between the two chances: low 0.2 and high 0.6 with weight 0.75 give 0.5.
    const float p = low == high ? low : (high - low) * w + low;
    if (!data::bernoulli_trial(data::call_stream(), p)) continue;
    if (!receiver.replacement) {
      receiver.replacement = std::make_unique<replacement_request_t>();
      receiver.replacement->ratio = 1.0;
    }
    for (int i = 0; i < 3; ++i) {
      // Ids without a record are skipped, so a request may name fewer than three units.
      if (const info::unitinf_t* record = info::unitinf_find(entry->param(i))) receiver.replacement->kinds.push_back(record);
    }
    if (!receiver.replacement->kinds.empty()) {
      // A successful call restarts the count, so the next one needs its hits again.
      unit.ai->hit_count = 0;
      return;
    }
    // If no record was found the empty request is removed, and the next entry gets its own trial.
    receiver.replacement.reset();
  }
}

}  // namespace tovrane::battle::logic
