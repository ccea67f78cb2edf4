// The damage computation of an attack row, step by step: the element and the base value, the
// fatal blow, the critical hit or the defence, the multipliers of the passives, the difficulty,
// the rounding and the rules that fix the result (fatal, exact kill, survival, no damage).
#include "battle/logic/effect/attack/damage.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/act/views.h"
#include "battle/logic/action_context.h"
#include "battle/logic/effect/attack/attack_terms.h"
#include "battle/logic/effect/conditions/condition_machinery.h"
#include "battle/logic/effect/helpers/stat_values.h"
#include "battle/logic/records/logic_types.h"
#include "battle/logic/unit_sides.h"
#include "battle/system/system.h"
#include "data/config/bt_config.h"
#include "data/info/floor_records.h"
#include "data/info/unit_records.h"
#include "data/item/passives/item_stats.h"
#include "data/rules/chances.h"
#include "data/state/tables/floor_streams.h"

namespace tovrane::battle::logic {
namespace {

// This is the largest finite float. It only stands in while the steps run, since fatal_or_exact
// later replaces it with a figure built from the target's maximum HP.
constexpr double exact_kill_damage = 3.4028234663852886e38;
// The smallest normal double, used as a lower bound for a divisor so that a percentage sum of zero
// cannot divide by zero.
constexpr double smallest_normal = 2.2250738585072014e-308;
// The next double above 1. Subtracting it from the HP leaves the target at 1 or a hair more, never
// below: 50 HP gives a damage of 49.
constexpr double survival_margin = 1.0000000000000002;
constexpr double largest_rounded = 2147483648.0;

// Battle configuration entries.
constexpr std::int32_t config_fatal_chance = 63, config_fatal_second_mode = 64, config_race_bonus = 69;
constexpr std::int32_t config_critical_multiplier = 157, config_critical_bonus = 158;

// Difficulty flags (byte 0xC0).
constexpr std::uint8_t difficulty_party_survives = 0x04, difficulty_party_takes_one = 0x10;

// The state the steps share.
struct damage_state_t {
  // Held by reference, so the inputs must outlive the state. The source below is a copy, because
  // base_value may swap its passive set without changing the caller's inputs.
  const damage_inputs_t& in;
  attack_params_t params;
  passive_source_t source;
  unit::unit_t& attacker;
  unit::unit_t& target;
  double damage = 0.0;
  std::int32_t element = 0;
  bool no_defence = false;
  // 0 when the row has no restraint bit, 1 when a passive lifts the restraint, -1 when nothing
  // does. A negative value skips the row's scale, offset and ratio and makes the hit non-lethal.
  std::int32_t gate = 0;  // G
  bool weapon = false;    // W
  bool exact_kill = false;
  bool fatal = false;
  bool critical = false;
  bool equipment = false;
};

float times(unsigned count, float value) { return static_cast<float>(count) * value; }

// Several attacker bonuses apply only when this holds, so neither an attack with a lead record nor
// one by a floor object gets them.
bool no_lead_nor_source(const damage_inputs_t& in) { return in.lead == nullptr && in.stat_source == nullptr; }

// The item in use's stat for its kind (the second for kinds 6 and 7, the fourth for a kind-7
// record with class bit 4, the third for kind 8), with the attacker's status as the scale.
double item_stat(const data::item_t& item, const status_snapshot_t& attacker) {
  data::item_stats_t scale{};
  // Array slot i takes stat index i + 1. The attacker is passed on both sides because no target
  // takes part in scaling an item.
  for (std::size_t i = 0; i < scale.size(); ++i) scale[i] = stat_value(attacker, attacker, static_cast<std::int32_t>(i) + 1, 0.0);
  data::item_stats_t values{};
  data::item_add_stats(item, values, scale, false);
  const std::int32_t kind = item.info->field<std::int32_t>(0x0C);
  // This test must come before the general one for kinds 6 and 7, which would otherwise catch the
  // record and return the second value.
  if (kind == 7 && (static_cast<std::uint32_t>(item.info->class_or_stack()) & 0x10) != 0) return values[3];
  if (kind == 6 || kind == 7) return values[1];
  if (kind == 8) return values[2];
  return 0.0;
}

// The scaled stat of a stat source for the indices 1 to 4, 0 for the others.
double stat_source_value(const info::unitinf_t& source, const system_t* system, const std::int32_t index) {
  // The result of status_at_level is indexed from 0, so index 1 reads slot 0. An index outside 1
  // to 4 must leave here, before the subtraction.
  if (index < 1 || index > 4) return 0.0;
  // Without a system the level is 1, and a floor level below 1 is raised to 1.
  const std::int32_t level = std::max(1, system != nullptr ? system->floor_params.levels[0] : 1);
  return info::status_at_level(source, level)[static_cast<std::size_t>(index - 1)];
}

// The player's kind-61 factor and addend on the attack stat.
double player_stat_passives(const damage_state_t& s, double v) {
  float a = 0.0f, b = 0.0f;
  for (const auto& [entry, count] : s.source.collect(player_stat_kind)) {
    a += times(count, entry->rate(1));
    b += times(count, entry->rate(0));
  }
  // The factor comes before the addend, so 40 with a = 0.5 and b = 3 gives 63. For a negative stat
  // the sign of a is flipped, so a bonus still raises it: -10 becomes -5.
  if (a != 0.0f) v = v * (1.0 + (v < 0.0 ? -a : a));
  if (b != 0.0f) v = v + b;
  return v;
}

// The base value by its path.
void base_value(damage_state_t& s) {
  const damage_inputs_t& in = s.in;
  const attack_params_t& p = s.params;
  // The item path comes first and wins over the other base bits. It adds the offset before
  // scaling, so offset 5, stat 20 and scale 2 give 50, where the ordinary path below would give
  // 45.
  if (p.p1(0x20) && in.lead != nullptr && in.item != nullptr && in.item->info != nullptr) {
    s.damage = (p.offset() + item_stat(*in.item, *in.attacker)) * p.scale();
    const std::int32_t element = in.item->info->field<std::int32_t>(0x44);
    // An element of -1 lies outside 0 to 2, so the element multiplier and the element part of the
    // guard pass it by.
    s.element = element == own_element ? -1 : element;
    s.equipment = true;
    // From here on the source answers from the item's passives instead of the unit's. Every later
    // step must therefore read s.source, not in.source.
    s.source.set = std::make_shared<const data::passive_map>(data::item_passives(*in.item, s.attacker.id, true));
    return;
  }
  if (p.p1(0x08)) {
    s.exact_kill = true;
    s.damage = exact_kill_damage;
    return;
  }
  // A fixed base: the offset stands alone, with no stat, no scale and no equipment flag.
  if (p.p0(0x10)) {
    s.damage = p.offset();
    return;
  }
  // The first set bit from the top decides the stat, so a row with several bits set uses just one.
  // With none set the attack stat, index 2, is used.
  const std::int32_t index = p.p1(0x10) ? stat_level
                             : p.p0(0x04) ? stat_target_hp_cap
                             : p.p0(0x08) ? stat_target_hp
                             : p.p0(0x02) ? 4
                                          : 2;
  double v = 0.0;
  // A floor object's record replaces both the row's element and the attacker's stats. The player's
  // stat passives are not applied on this branch.
  if (in.stat_source != nullptr) {
    const std::int32_t element = in.stat_source->field<std::int32_t>(0x44);
    s.element = element == own_element ? -1 : element;
    v = stat_source_value(*in.stat_source, s.attacker.system, index);
  } else {
    v = stat_value(*in.attacker, *in.target, index, 0.0);
    if ((party_byte(s.attacker) & 0x01) != 0 && index == 2) v = player_stat_passives(s, v);
  }
  if (p.p2(0x04) && (party_byte(s.attacker) & 0x01) != 0 && (s.attacker.type & unit::type_bits::player) != 0) {
    // The bound of 1 keeps the value unchanged when the stat is 0 or 1, instead of wiping it out.
    v *= std::max(1.0, stat_value(*in.attacker, *in.target, stat_mp, 0.0));
  }
  // Under an unlifted restraint the bare stat is the base. Otherwise scale 1.5, stat 20 and offset
  // 4 give 34.
  if (s.gate >= 0) v = p.scale() * v + p.offset();
  s.damage = v;
  s.equipment = p.equipment_row();
}

// The fatal-blow chance of a row's percentages.
double shared_percent_chance(const attack_params_t& p, const std::int32_t percent) {
  // Below a sum of 100 each percentage stands for itself. From 100 up, critical and fatal share
  // the range without evasion: critical 90, evasion 20 and fatal 30 give a fatal chance of 30 /
  // 120 = 0.25.
  if (p.critical_percent() + p.evasion_percent() + p.fatal_percent() < 100) return percent / 100.0;
  return percent / std::max(smallest_normal, static_cast<double>(p.critical_percent() + p.fatal_percent()));
}

// The weapon's fatal blow: a race the attacker slays, else its kind-20 chances.
bool weapon_fatal_blow(const damage_state_t& s) {
  const std::int32_t race = unit_race(s.target);
  // A slain race needs no draw and is tested before the target's fatal guard, so the guard does
  // not stop it. Race 0 means none and matches no entry.
  if (race != 0 && s.source.query(race_slayer_kind, [race](const info::passiveinf_t& e) { return e.param(0) == race; })) {
    return true;
  }
  if (!s.source.has(fatal_chance_kind) || s.target.has_passive(fatal_guard_kind)) return false;
  // One value is drawn and thrown away for rows that are not the equipment's own. The draw moves
  // the stream on, so removing it would change later results from the same seed.
  if (!s.params.equipment_row()) data::fatal_stream().next();
  for (const auto& [entry, count] : s.source.collect(fatal_chance_kind)) {
    double p = class_column(*entry, s.target);
    if (s.in.second_mode) p *= static_cast<double>(btconfig_double(config_fatal_second_mode, 1.0));
    // Written as a negated comparison so that a NaN chance is skipped together with zero and
    // negative ones.
    if (!(p > 0.0)) continue;
    // An entry held several times gets that many separate trials. The first success ends them all,
    // so the number of trials run depends on the outcome.
    for (unsigned n = 0; n < count; ++n) {
      if (data::bernoulli_trial(data::fatal_stream(), p)) return true;
    }
  }
  return false;
}

// The fatal blow, decided by the first rule that applies.
void decide_fatal_blow(damage_state_t& s) {
  const attack_params_t& p = s.params;
  // On these returns the subject's fatal flag is left as it was, whereas the normal way out writes
  // it for both outcomes.
  if (s.exact_kill || s.in.subject == nullptr || s.in.stat_source != nullptr) return;
  if ((party_byte(s.target) & 0x0C) != 0 || (enemy_byte(s.target) & 0x06) != 0) return;
  const std::int32_t race = unit_race(s.target);
  // The rules exclude each other. A row with a nonzero fatal percentage never falls through to the
  // configured chance or the weapon's passives, even when its own trial fails.
  if (p.p1(0x01) && race != 0 && race == p.race()) {
    s.fatal = true;
  } else if (p.fatal_percent() != 0) {
    s.fatal = data::bernoulli_trial(data::fatal_stream(), shared_percent_chance(p, p.fatal_percent()));
  } else if (p.p1(0x80)) {
    s.fatal = data::bernoulli_trial(data::fatal_stream(), btconfig_double(config_fatal_chance, 0.0));
  } else if (s.weapon) {
    s.fatal = weapon_fatal_blow(s);
  }
  s.in.subject->fatal_blow = s.fatal;
}

// The critical hit, or the target's defence.
void critical_or_defence(damage_state_t& s) {
  const damage_inputs_t& in = s.in;
  // The order of the tests matters because roll_critical can draw from the critical stream. After
  // a fatal blow, or without a subject or action, the roll is not made and the stream stays where
  // it is.
  if (!s.fatal && in.subject != nullptr && in.action != nullptr && roll_critical(*in.action, *in.target, s.equipment)) {
    in.subject->result = 3;
    in.subject->critical = true;
    s.critical = true;
    // A critical hit adds its bonus and skips the defence altogether, since the subtraction sits
    // in the other branch.
    s.damage += btconfig_double(config_critical_bonus, 0.0);
  } else if (!s.no_defence) {
    // Half the defence is taken off: base 30 against defence 20 leaves 20.
    s.damage -= 0.5 * stat_value(*in.attacker, *in.target, stat_target_defence, 0.0);
  }
  // The constant comes first so that std::max also turns a NaN into 1.
  s.damage = std::max(1.0, s.damage);
}

// The race the attack is judged against: 0x28000001 for a target with passive 30.
std::int32_t judged_race(const damage_state_t& s) {
  // The shared value replaces the target's own race, so the equality tests in first_multiplier
  // then match entries and rows that carry this value.
  return s.target.has_passive(judged_race_kind) ? judged_race_any : unit_race(s.target);
}

// The smallest negative plus the largest positive column among the values.
template <class Values>
double extremes_sum(const Values& values) {
  // Both start at 0, so only the strongest penalty and the strongest bonus count and the rest are
  // dropped: 0.3, 0.2 and -0.5 give -0.2. An empty list gives 0 and NaN values are ignored.
  double low = 0.0, high = 0.0;
  for (const double v : values) {
    if (v < low) low = v;
    if (v > high) high = v;
  }
  return low + high;
}

// Whether the unit holds the condition (or, for the any-value, one whose record has `bit` at `byte`).
bool holds_marked_condition(const unit::unit_t& unit, const std::int32_t condition, const std::size_t byte,
                            const std::uint8_t bit) {
  if (condition != any_value) return unit.has_condition(condition);
  for (const data::condition_passive_t& held : unit.copy_conditions()) {
    if (held.condition != nullptr && (held.condition->bytes[byte] & bit) != 0) return true;
  }
  return false;
}

// The sum of the columns of the entries whose condition the unit holds (once per entry).
double held_condition_columns(const data::passive_counts_t& entries, const unit::unit_t& holder,
                              const std::int32_t column) {
  double sum = 0.0;
  for (const auto& [entry, count] : entries) {
    // The times held are deliberately not multiplied in, unlike in the sums that use times().
    if (holds_marked_condition(holder, entry->param(0), 0x32, 0x08)) sum += entry->rate(column);
  }
  return sum;
}

bool has_conditions(const unit::unit_t& unit) { return unit.conditions() != nullptr && !unit.conditions()->empty(); }

// The first multiplier.
void first_multiplier(damage_state_t& s) {
  const attack_params_t& p = s.params;
  // The bonuses add up on one multiplier instead of compounding, so +0.2 and +0.3 give 1.5.
  double m = 1.0;
  const std::int32_t race = judged_race(s);
  if (s.weapon && s.source.has(race_bonus_kind) && race != 0) {
    for (const auto& [entry, count] : s.source.collect(race_bonus_kind)) {
      if (entry->param(0) == race) m += times(count, entry->rate(1));
    }
  }
  if (p.p2(0x20) && p.race() != 0 && p.race() == race) m += btconfig_double(config_race_bonus, 0.0);
  if (no_lead_nor_source(s.in) && s.weapon && has_conditions(s.attacker)) {
    m += held_condition_columns(s.source.collect(condition_bonus_kind), s.attacker, s.in.target->foe_class);
  }
  if (no_lead_nor_source(s.in)) {
    std::vector<double> columns;
    for (const auto& [entry, count] : s.source.collect(attack_kind_bonus_kind)) {
      const std::int32_t row = entry->param(1);
      const std::int32_t path = entry->param(0);
      if (row != any_value && row != s.in.record->id()) continue;
      // Path 1 stands for rows with P0 bit 0 and path 3 for rows with P0 bit 1. The columns are
      // collected first because only their extremes count.
      if ((path == 1 && p.p0(0x01)) || (path == 3 && p.p0(0x02))) columns.push_back(entry->rate(1));
    }
    m += extremes_sum(columns);
  }
  std::vector<double> taken;
  for (const auto& [entry, count] : s.target.collect_passives(damage_taken_kind)) taken.push_back(entry->rate(1));
  m += extremes_sum(taken);
  if (s.critical) m += btconfig_double(config_critical_multiplier, 0.0);
  if (s.gate >= 0) {
    const double r = p.ratio();
    // A ratio below 1 scales the whole multiplier, while one of 1 or more adds only its excess.
    // With m = 1.2, a ratio of 0.5 gives 0.6 and a ratio of 1.5 gives 1.7.
    m = r < 1.0 ? r * m : m + (r - 1.0);
  }
  s.damage = std::max(1.0, m * s.damage);
}

// The target's guard against this attacker's kind.
void attacker_kind_multiplier(damage_state_t& s) {
  if (s.in.stat_source != nullptr) return;
  const std::int32_t id = s.attacker.info != nullptr ? s.attacker.info->id() : 0;
  double m = 1.0;
  for (const auto& [entry, count] : s.target.collect_passives(attacker_guard_kind)) {
    for (int i = 0; i < 4; ++i) {
      if (entry->param(i) == id) {
        m += times(count, entry->rate(1));
        // One entry counts once per time held, even if several of its four parameters name the
        // same id.
        break;
      }
    }
  }
  // The lower bound here is 0, not 1, so strong enough guards can cancel the damage. The later
  // steps that test for a positive damage are then skipped.
  s.damage = std::max(0.0, m * s.damage);
}

// The aura-bound columns of a unit's kind-79 entries, when its aura is on.
double aura_columns(unit::unit_t& unit, const data::passive_counts_t& entries, const int column) {
  // A unit without a log, or with an aura state of 0 or less, contributes nothing.
  if (!unit.log || unit.log->aura_state <= 0) return 0.0;
  std::vector<double> values;
  for (const auto& [entry, count] : entries) values.push_back(times(count, entry->rate(column)));
  return extremes_sum(values);
}

// The third multiplier (no lower bound).
void third_multiplier(damage_state_t& s) {
  double m = 1.0;
  if (no_lead_nor_source(s.in)) {
    for (const auto& [entry, count] : s.source.collect(dealt_bonus_kind)) {
      // Entries with parameter 1 belong to the equipment's attacks and are passed over for other
      // rows.
      if (entry->param(0) == 1 && !s.equipment) continue;
      m += times(count, entry->rate(1));
    }
  }
  for (const auto& [entry, count] : s.target.collect_passives(taken_bonus_kind)) m += times(count, entry->rate(1));
  if (has_conditions(s.target)) {
    m += held_condition_columns(s.target.collect_passives(condition_taken_kind), s.target, s.in.target->foe_class);
  }
  if (s.in.stat_source == nullptr) {
    // The same kind serves both sides: column 0 is what the attacker's aura adds to damage dealt,
    // column 1 what the target's aura adds to damage taken.
    if (s.source.has(aura_bonus_kind)) m += aura_columns(s.attacker, s.source.collect(aura_bonus_kind), 0);
    if (s.target.has_passive(aura_bonus_kind)) m += aura_columns(s.target, s.target.collect_passives(aura_bonus_kind), 1);
  }
  // Penalties summing below -1 make the damage negative here: m = -0.5 turns 10 into -5. The steps
  // guarded by a positive damage then leave it alone.
  s.damage = m * s.damage;
}

// The condition factor.
void condition_factor(damage_state_t& s) {
  const attack_params_t& p = s.params;
  double f = 1.0;
  // The factors compound, so a row with all three bits and both conditions present gets 2 x 1.5 x
  // 0.5 = 1.5. The halving depends on the row alone.
  if (p.p2(0x02) && holds_marked_condition(s.attacker, any_value, 0x33, 0x10)) f *= 2.0;
  if (p.p3(0x01) && holds_marked_condition(s.target, any_value, 0x33, 0x10)) f *= 1.5;
  if (p.p1(0x04)) f *= 0.5;
  if (f != 1.0) s.damage *= f;
}

// The difficulty's factor.
void difficulty_factor(damage_state_t& s) {
  const info::difficultyinf_t& difficulty = info::current_difficulty();
  const double f = difficulty.factor(enemy_byte(s.target) != 0 ? 1 : 0);
  // The target's guard blocks only a factor that lowers the damage; one that raises it applies
  // regardless. A factor of exactly 1 changes nothing, not even through the lower bound.
  if (f > 1.0 || (f < 1.0 && !s.target.has_passive(difficulty_guard_kind))) s.damage = std::max(1.0, f * s.damage);
}

// The target's element or row guard.
void element_guard(damage_state_t& s) {
  if (!(s.damage > 0.0) || !s.target.has_passive(element_guard_kind)) return;
  double sum = 0.0;
  const bool plain_element = s.element >= 0 && s.element <= 2;
  for (const auto& [entry, count] : s.target.collect_passives(element_guard_kind)) {
    // An entry matches by element or by the id of the attack row, and counts once even when both
    // fit.
    if ((plain_element && entry->param(0) == s.element) || entry->param(2) == s.in.record->id()) {
      sum += times(count, entry->rate(0));
    }
  }
  // The sum is the factor itself, not an addition to 1: an entry of 0.25 held twice halves the
  // damage. A sum of 0, as when nothing matches, leaves it unchanged.
  if (sum != 0.0) s.damage *= sum;
}

// The fatal blow's figure of nines, or the exact kill's.
void fatal_or_exact(damage_state_t& s) {
  const double cap = s.in.target->max_hp;
  if (s.fatal) {
    const double largest = std::max({cap, s.in.target_hp, s.damage});
    // The next power of ten above the largest of the three figures: 350 gives 1000, and exactly
    // 1000 gives 10000.
    const double bound = std::pow(10.0, std::floor(std::log10(largest)) + 1.0);
    // The result lies just under the bound, about 999.9999999999999 for 350. The tests reject a
    // largest value of 0, whose bound is 0, and a negative one, whose logarithm is NaN.
    if (std::isfinite(bound) && bound > 0.0) s.damage = std::nextafter(bound, 0.0);
  } else if (s.params.p1(0x08)) {
    // For a maximum of 120.5 this gives a value just under 121. The outer maximum matters for huge
    // HP, where adding 1 is lost in rounding and the stepped-down value would fall short of the
    // maximum.
    s.damage = std::max(cap, std::nextafter(std::floor(cap + 1.0), 0.0));
  }
}

// The rules that keep a target alive or nearly unharmed.
void survival_rules(damage_state_t& s) {
  const std::uint8_t flags = info::current_difficulty().difficulty_flags();
  const bool party = party_byte(s.target) != 0;
  if (((flags & difficulty_party_survives) != 0 && party) || s.gate < 0 || s.params.p2(0x01)) {
    // Only a hit that would leave less than 1 HP is changed. This runs after the fatal and
    // exact-kill figures, so it overrides them.
    if (s.in.target_hp - s.damage < 1.0) s.damage = s.in.target_hp - survival_margin;
  }
  // This comes after the survival rule and can lower its result further. The target's guard
  // passive switches it off.
  if ((flags & difficulty_party_takes_one) != 0 && s.damage > 1.0 && party && !s.target.has_passive(difficulty_guard_kind)) {
    s.damage = 1.0;
  }
}

// A weapon that cannot harm the target's race, with the weapon's lines for the player.
void race_immunity(damage_state_t& s) {
  const std::int32_t race = unit_race(s.target);
  if (!(s.damage > 0.0) || !s.weapon || race == 0) return;
  const auto names_race = [race](const info::passiveinf_t& e) { return e.param(0) == race; };
  if (!s.source.query(race_immunity_kind, names_race)) return;
  // As the last rule it overrides even a fatal blow or an exact kill.
  s.damage = 0.0;
  if ((s.attacker.type & unit::type_bits::player) == 0) return;
  for (const info::passiveinf_t* entry : worn_weapon_passives(s.attacker, race_immunity_kind)) {
    if (names_race(*entry)) s.in.target->lines.push_back(race_immunity_line(*entry, s.target));
  }
}

}  // namespace

double round_attack_damage(const double damage) {
  const double size = std::fabs(damage);
  if (std::isnan(size)) return 0.0;
  // Truncation drops the fraction towards zero, so 7.9 gives 7 and -7.9 gives -7. An infinite size
  // also ends at the limit.
  const double kept = size >= largest_rounded ? largest_rounded : std::trunc(size);
  return damage < 0.0 ? -kept : kept;
}

// The steps run in a fixed order, because each reads what earlier ones left in the state and
// several draw random values. The base value settles the source and equipment flag, the fatal
// decision comes before the critical roll, and the multipliers follow.
damage_result_t compute_attack_damage(const damage_inputs_t& in) {
  damage_state_t s{in, attack_params_t(*in.record), in.source, *in.source.unit, *in.target->unit};
  s.element = s.params.element() == own_element ? attacker_element(s.attacker) : s.params.element();
  s.no_defence = s.params.p0(0x80) || in.lead != nullptr;
  if (s.params.p0(0x40)) s.gate = s.source.has(restraint_lift_kind) ? 1 : -1;
  // Taken from the attacker's record and the row before base_value, so a later switch to an item's
  // passives does not affect it.
  s.weapon = weapon_test(s.attacker, s.params);
  base_value(s);
  decide_fatal_blow(s);
  critical_or_defence(s);
  first_multiplier(s);
  attacker_kind_multiplier(s);
  // Reflected damage and elements outside 0 to 2 skip this step.
  if (!in.reflected && s.element >= 0 && s.element <= 2) {
    damage_inputs_t with_source = in;
    // The shared helpers read the passives from their inputs, so they need a copy that carries the
    // source chosen by base_value.
    with_source.source = s.source;
    s.damage = passive_damage_multiplier(s.damage, s.element, with_source);
  }
  third_multiplier(s);
  damage_inputs_t with_source = in;
  with_source.source = s.source;
  if (s.damage > 0.0) {
    // A row with both bits set takes the physical form only; the target's side below follows the
    // same precedence.
    if (s.params.p0(0x01)) s.damage = attacker_linear_passive(s.damage, physical_linear_kind, with_source);
    else if (s.params.p0(0x02)) s.damage = attacker_linear_passive(s.damage, magical_linear_kind, with_source);
  }
  if (s.damage > 0.0) {
    // The target's steps chain: the second works on the output of the first.
    if (hug_partner_alive(s.target)) s.damage = target_linear_passive(s.damage, hug_linear_kind, with_source);
    if (s.params.p0(0x01)) s.damage = target_linear_passive(s.damage, physical_guard_linear_kind, with_source);
    else if (s.params.p0(0x02)) s.damage = target_linear_passive(s.damage, magical_guard_linear_kind, with_source);
  }
  if (s.damage > 0.0) condition_factor(s);
  difficulty_factor(s);
  element_guard(s);
  // Rounding must come before the fatal, exact-kill and survival figures, which rely on values a
  // hair off an integer.
  s.damage = round_attack_damage(s.damage);
  if (s.params.p1(0x40)) s.damage = 1.0;
  if (in.fatal_out != nullptr) *in.fatal_out = s.fatal;
  fatal_or_exact(s);
  survival_rules(s);
  // A row without damage leaves only here, after the rolls were drawn and the subject's flags and
  // fatal_out were written, so those effects remain. The race immunity's lines are not added.
  if (s.params.p0(0x20)) return {0.0, s.equipment};
  race_immunity(s);
  return {s.damage, s.equipment};
}

}  // namespace tovrane::battle::logic
