// The parts of the damage computation that other callers share: the passive source, the weapon
// test, the critical and evasion rolls, the element multiplier and the linear passives.
#include <algorithm>
#include <cmath>

#include "battle/logic/action_context.h"
#include "battle/logic/effect/attack/attack_terms.h"
#include "battle/logic/effect/attack/damage.h"
#include "battle/logic/effect/conditions/condition_machinery.h"
#include "battle/logic/unit_sides.h"
#include "data/info/skill_records.h"
#include "data/random/xorshift_draws.h"
#include "data/rules/chances.h"
#include "data/state/tables/floor_streams.h"

namespace tovrane::battle::logic {

namespace {

constexpr double tiniest_normal = 2.2250738585072014e-308;

float counted(unsigned count, float value) { return static_cast<float>(count) * value; }

// The critical chance of a unit's kind-21 entries: the largest column (or parameter 0x14 in ten
// thousandths for the sturdier classes of target), NaN skipped.
double weapon_critical_chance(const passive_source_t& source, const status_snapshot_t& target, const bool equipment) {
  const unit::unit_t& unit = *target.unit;
  // Targets with these party or enemy bits do not use the class columns; their chance comes from
  // parameter 0x14 instead.
  const bool by_column = (party_byte(unit) & 0x0C) == 0 && (enemy_byte(unit) & 0x04) == 0;
  double c = 0.0;
  for (const auto& [entry, count] : source.collect(critical_chance_kind)) {
    // A nonzero first parameter restricts the entry to attacks with the equipment flag.
    if (entry->param(0) != 0 && !equipment) continue;
    double value = 0.0;
    if (by_column) {
      value = entry->rate(std::clamp(target.foe_class, 0, 3));
    } else {
      // The any-value means the entry gives no chance against these targets. Otherwise 250 stands
      // for 0.025.
      if (entry->param(1) == any_value) continue;
      value = entry->param(1) / 10000.0;
    }
    // The chances do not add up and the times held play no part: entries of 0.1 and 0.25 give
    // 0.25.
    if (!std::isnan(value) && value > c) c = value;
  }
  return c;
}

}  // namespace

bool passive_source_t::has(const std::int32_t kind) const {
  // A set replaces the unit's passives completely, so even an empty one hides them. Without a set
  // or a unit the answer is false; collect and query follow the same rule.
  if (set) return data::map_has_kind(info::passive{kind}, *set);
  return unit != nullptr && unit->has_passive(kind);
}

data::passive_counts_t passive_source_t::collect(const std::int32_t kind) const {
  if (set) return data::passive_counts(info::passive{kind}, *set);
  return unit != nullptr ? unit->collect_passives(kind) : data::passive_counts_t{};
}

bool passive_source_t::query(const std::int32_t kind, const data::passive_predicate& holds) const {
  if (set) return data::any_passive(info::passive{kind}, *set, holds);
  return unit != nullptr && unit->test_passives(kind, holds);
}

bool weapon_test(const unit::unit_t& attacker, const attack_params_t& params) {
  return record_bit(attacker, 0x48, 0x40) ? params.p0(0x02) : params.p0(0x01);
}

float class_column(const info::passiveinf_t& entry, const unit::unit_t& unit) { return entry.rate(unit_class(unit)); }

bool roll_critical(action_t& action, status_snapshot_t& target, const bool equipment) {
  if (action.context != nullptr && action.context->source_info != nullptr) return false;
  // The set is left null, so the roll reads the user's own passives even when the damage
  // computation took an item's.
  const passive_source_t source{nullptr, action.user->unit.get()};
  // A row under a lead record can be critical only if the user holds the passive that permits it.
  if (action.lead_record != nullptr && !source.has(lead_critical_kind)) return false;
  const attack_params_t params(*action.record);
  const bool weapon = weapon_test(*source.unit, params);
  double c = 0.0;
  // A nonzero percentage in the row replaces the weapon's passives instead of adding to them.
  if (params.critical_percent() != 0) {
    const std::int32_t sum = params.critical_percent() + params.evasion_percent() + params.fatal_percent();
    // With critical 30, evasion 10 and fatal 10 the chance is 0.3. With critical 90, evasion 20
    // and fatal 30 the sum passes 100 and the chance becomes 90 / 120 = 0.75.
    c = sum < 100 ? params.critical_percent() / 100.0
                  : params.critical_percent() /
                        std::max(tiniest_normal, static_cast<double>(params.critical_percent() + params.fatal_percent()));
  } else if (weapon) {
    c = weapon_critical_chance(source, target, equipment);
  }
  if (c > 0.0 && target.unit->has_passive(critical_cap_kind)) {
    for (const auto& [entry, count] : target.unit->collect_passives(critical_cap_kind)) {
      const float cap = entry->rate(0);
      // The lowest of the target's caps wins, and a cap of 0 rules the critical hit out.
      if (!std::isnan(cap)) c = std::min(c, static_cast<double>(cap));
    }
  }
  // Only an attack that is neither a weapon's nor has a chance leaves without touching the stream.
  // A weapon attack with chance 0 still goes on to the next line.
  if (!weapon && !(c > 0.0)) return false;
  // A value drawn and discarded to advance the stream. It must stay ahead of the deciding draw
  // below to keep replays equal.
  if (!params.equipment_row()) data::critical_stream().next();
  // A certain hit returns without the second draw.
  if (c >= 1.0) return true;
  return c > 0.0 && Xorshift::xorshift32_canonical(data::critical_stream()) < c;
}

bool roll_evasion(const double chance) {
  if (!(chance > 0.0)) return false;
  return data::bernoulli_trial(data::evasion_stream(), chance);
}

double passive_damage_multiplier(const double damage, const std::int32_t element, const damage_inputs_t& in) {
  const unit::unit_t& target = *in.target->unit;
  const std::int32_t column = unit_class(target);
  double pos = 0.0, res = 0.0, neg = 0.0;
  for (const auto& [entry, count] : in.target->unit->collect_passives(element_resistance_kind)) {
    if (entry->param(0) != element && entry->param(0) != any_value) continue;
    const double v = counted(count, entry->rate(column));
    // The sign of parameter 1 sorts the entries: positive ones are held apart in pos, the others
    // add to res, and negative ones are also noted in neg to weaken pos.
    if (entry->param(1) > 0) {
      pos += v;
    } else {
      res += v;
      if (entry->param(1) < 0) neg += v;
    }
  }
  // With res 0.5, of which neg is 0.3, and pos 0.5, the resistance becomes 0.5 + 0.7 x 0.5 = 0.85.
  if (pos != 0.0) res = res + (1.0 - neg) * pos;
  double atk = 0.0;
  if (in.lead == nullptr && in.stat_source == nullptr) {
    for (const auto& [entry, count] : in.source.collect(attack_bonus_by_element_kind)) {
      // The column is that of the target's class, the same one used for the resistances.
      if (entry->param(0) == element) atk += counted(count, entry->rate(column));
    }
  }
  // Nothing bounds the factor here: resistances above 1 plus the attack bonus give a negative
  // damage, which the caller has to handle.
  return damage * (atk - res + 1.0);
}

namespace {

double linear_step(const double damage, const data::passive_counts_t& entries, const bool both_row_bits) {
  const info::passiveinf_t* last = nullptr;
  for (const auto& [entry, count] : entries) {
    if (entry->param(0) == 1 && !both_row_bits) continue;
    // Later entries overwrite earlier ones, so the record order decides and the effects do not
    // stack. The times held are ignored.
    last = entry;
  }
  const double a = last != nullptr ? last->rate(0) : 0.0;
  const double b = last != nullptr ? last->rate(1) : 0.0;
  // With b = 0.2 and a = 5, 100 becomes 125. Without a qualifying entry both are 0 and the damage
  // comes back unchanged.
  return damage + b * damage + a;
}

}  // namespace

double attacker_linear_passive(const double damage, const std::int32_t kind, const damage_inputs_t& in) {
  if (!in.source.has(kind)) return damage;
  // Both bits must be set; one alone does not admit the restricted entries.
  const bool both = (in.record->bytes[0x55] & 0x0C) == 0x0C;
  return linear_step(damage, in.source.collect(kind), both);
}

double target_linear_passive(const double damage, const std::int32_t kind, const damage_inputs_t& in) {
  unit::unit_t& target = *in.target->unit;
  if (!target.has_passive(kind)) return damage;
  // Passing true admits the entries with parameter 1 whatever the row's bits are.
  return linear_step(damage, target.collect_passives(kind), true);
}

}  // namespace tovrane::battle::logic
