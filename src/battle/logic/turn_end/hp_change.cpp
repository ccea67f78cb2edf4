// The turn end's HP contributions, the fractional counter and the application of the record.
#include "battle/logic/turn_end/hp_change.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <utility>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/effect/attack/attack_terms.h"
#include "battle/logic/effect/attack/damage.h"
#include "battle/logic/held_conditions.h"
#include "battle/logic/orders/unit_change_orders.h"
#include "battle/logic/orders/unit_state_orders.h"
#include "battle/logic/status_snapshot.h"
#include "battle/logic/unit_sides.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "data/config/bt_config.h"
#include "data/info/floor_records.h"
#include "data/state/tables/floor_causers.h"
#include "data/text/bt_text_markup.h"
#include "tlib/rounding.h"

namespace tovrane::battle::logic {

// The boss's fall as whole orders (falls/boss_fall.cpp).
void push_dead_to_hide_like_orders(order_list& orders, unit::unit_t& fallen, std::int32_t value, double moment);

namespace {

// Keys of the contribution maps besides condition ids.
constexpr std::int32_t mirror_key = -2;
// Negative keys can't collide with the condition ids below, which are positive, so both kinds
// share one map. This one is also matched against a passive's parameter in `passive_applies`.
constexpr std::int32_t aura_key = -3;
constexpr std::int32_t floor_a_key = -4;
constexpr std::int32_t floor_b_key = -5;
constexpr std::int32_t poison_condition = 0x24000001;
constexpr std::int32_t bound_condition = 0x24000007;
constexpr std::int32_t whole_step_a = 0x24000004;
constexpr std::int32_t whole_step_b = 0x24000039;

// Floor objects that hurt the unit standing on them, with their attack records of the same id.
constexpr std::int32_t floor_object_a = 1015;
constexpr std::int32_t floor_object_b = 1016;
constexpr std::int32_t attack_effect = 2;

// Passive kinds.
constexpr std::int32_t absolute_kind = 22;
// Values of this kind are shares of the base HP; those of kind 22 are HP points.
constexpr std::int32_t ratio_kind = 23;
constexpr std::int32_t bound_attack_kind = 74;
constexpr std::int32_t poison_heals_passive = 124;
constexpr std::int32_t poison_ignored_passive = 76;
constexpr std::int32_t factor_kind = 44;
constexpr std::int32_t recovery_scale_kind = 92;

// Battle texts.
namespace text {
constexpr std::int32_t poison = 15;
constexpr std::int32_t damage = 14;
constexpr std::int32_t recovery = 16;
constexpr std::int32_t poison_recovery = 164;
constexpr std::int32_t whole_step_recovery = 138;
constexpr std::int32_t mirror = 165;
constexpr std::int32_t bound = 156;
constexpr std::int32_t floor_a = 166;
constexpr std::int32_t floor_b = 287;
constexpr std::int32_t party_falls = 110;
constexpr std::int32_t foe_falls = 111;
constexpr std::int32_t inert_falls = 146;
}  // namespace text

// Voice lines of a unit.
constexpr std::uint32_t sound_voice = 12;
constexpr std::uint32_t death_cry = 16;

// Difficulty flags.
constexpr std::uint8_t survives_at_one = 0x04;
constexpr std::uint8_t damage_cap = 0x10;

constexpr double mirror_death_delay = 0.5;
constexpr double poison_popup_delay = 0.05;
// Popups of one record follow each other at this spacing: with poison among the parts and no death
// delay they appear at 0.05, 0.30 and 0.55.
constexpr double popup_step = 0.25;

using amount_map = std::map<std::int32_t, double>;

std::int32_t saturating_add(const std::int32_t a, const std::int32_t b) {
  return clamp_to_int32(static_cast<std::int64_t>(a) + b);
}

// Null when no shared pointer owns the unit; the bound-attack and floor-object steps then add
// nothing.
std::shared_ptr<unit::unit_t> owning_unit(unit::unit_t& unit) {
  return std::static_pointer_cast<unit::unit_t>(unit.weak_from_this().lock());
}

void add_log(const hp_change_scope_t& scope, const wstring_t& line) {
  scope.orders.push_back(make_shared_log(scope.unit, scope.source, line));
}

void add_se_speak(const hp_change_scope_t& scope, const char8_t* sound) {
  shared_order order;
  std::vector<sound::voice_t> voices{{sound_voice, 0, static_cast<std::uint32_t>(scope.unit.id)}};
  push_se_speak(order, scope.unit, scope.source, std::move(voices), u8string_t(sound));
  scope.orders.push_back(std::move(order));
}

// The mirror's figures: every unit of the map with an object, with its record id and area.
void add_mirror_order(const hp_change_scope_t& scope) {
  auto mirror = std::make_shared<act::mirror_t>(0);
  mirror->serial = false;
  mirror->unit = gameid::UNIT_NONE;
  mirror->detached = false;
  if (scope.unit.system != nullptr) {
    for (const auto& [id, held] : scope.unit.system->units) {
      if (held) mirror->units.push_back(static_cast<gameid::UNIT_ID>(id));
    }
  }
  mirror->figure = static_cast<gameid::UNIT_ID>(scope.unit.id);
  mirror->word = scope.unit.info != nullptr ? scope.unit.info->id() : 0;
  mirror->cell = scope.unit.area();
  scope.orders.push_back(std::move(mirror));
}

bool shown_on_screen(const unit::unit_t& unit) {
  return unit.system != nullptr && unit.system->is_on_screen(stratum::grid_to_world(unit.area()));
}

// `sides` packs two bytes: 0x0201 gives 0x01 and then 0x02.
killer_descriptor_t killer_of(const data::floor_causer_copy_t& causer) {
  return {causer.record_id, static_cast<std::uint8_t>(causer.sides & 0xFFu),
          static_cast<std::uint8_t>((causer.sides >> 8) & 0xFFu)};
}

// A contribution v of a passive into the maps: recovery when positive, damage when negative;
// under the aura's key the larger recovery and the larger damage win, other keys add up.
void add_contribution(amount_map& recovery, amount_map& damage, const std::int32_t key, const double v) {
  // Zero and NaN leave no entry, so two empty maps mean there is nothing to report, and a NaN
  // can't spoil a sum.
  if (v == 0.0 || v != v) return;
  amount_map& map = v > 0.0 ? recovery : damage;
  const auto [at, added] = map.try_emplace(key, v);
  if (added) return;
  if (key != aura_key) {
    at->second += v;
  } else {
    // Damage is negative, so the minimum is the stronger one: -3 and -5 leave -5 here, while
    // another key would hold -8.
    at->second = v > 0.0 ? std::max(at->second, v) : std::min(at->second, v);
  }
}

// The passive's value in the unit's column, or in the recovery column when that value is above 0.
float column_value(const info::passiveinf_t& passive, const int column, const int recovery_column) {
  // The sign in the unit's own column decides whether the passive heals or hurts. Only a healing
  // one is read again from the recovery column, so the choice of that column leaves damage as it
  // is.
  const float value = passive.rate(column);
  return value > 0.0f ? passive.rate(recovery_column) : value;
}

struct passive_terms_t {
  int column = 0;
  int recovery_column = 0;
  bool aura = false;
  std::vector<std::int32_t> held;  // the unit's condition ids, sorted
};

bool passive_applies(const passive_terms_t& terms, const std::int32_t key) {
  if (key == aura_key && terms.aura) return true;
  return std::binary_search(terms.held.begin(), terms.held.end(), key);
}

// Kind 74: the bound partner's attacks on the unit.
void add_bound_attacks(unit::unit_t& unit, const data::passive_counts_t& attacks, amount_map& damage) {
  const std::shared_ptr<unit::hug_t> hold = unit.lock_held_by();
  std::shared_ptr<unit::unit_t> partner = hold ? hold->holder.lock() : nullptr;
  std::shared_ptr<unit::unit_t> self = owning_unit(unit);
  if (!partner || !self || partner->hp_raw() < 1.0) return;
  // One pair of snapshots serves the whole loop, and the target's HP is read from its snapshot;
  // this loop doesn't take the damage of one attack off it before the next.
  status_snapshot_t attacker(partner);
  status_snapshot_t target(self);
  for (const auto& [passive, count] : attacks) {
    const info::skillinf_t* const record = info::skillinf_find(passive->passive_param());
    if (record == nullptr || record->effect_type() != attack_effect) continue;
    damage_inputs_t in;
    in.attacker = &attacker;
    in.source = {nullptr, partner.get()};
    in.target = &target;
    in.record = record;
    in.target_hp = current_hp_of(target);
    const double dealt = compute_attack_damage(in).damage;
    // A passive's attack is figured once and multiplied by its count: 12 dealt with a count of 2
    // adds -24.
    damage[bound_condition] -= static_cast<double>(count) * dealt;
  }
}

// The conditions' and passives' contributions.
void add_passive_contributions(unit::unit_t& unit, hp_change_t& record, const passive_terms_t& terms,
                               amount_map& recovery, amount_map& damage) {
  const data::passive_counts_t absolute = unit.collect_passives(absolute_kind);
  const data::passive_counts_t ratios = unit.collect_passives(ratio_kind);
  const data::passive_counts_t attacks = unit.collect_passives(bound_attack_kind);
  if (absolute.empty() && ratios.empty() && attacks.empty()) return;
  for (const auto& [passive, count] : ratios) {
    const std::int32_t key = passive->passive_param();
    if (!passive_applies(terms, key)) continue;
    const double f = column_value(*passive, terms.column, terms.recovery_column);
    add_contribution(recovery, damage, key, static_cast<double>(count) * f);
  }
  if (!recovery.empty() || !damage.empty()) {
    // The maps hold only ratio values at this point, which is why the scaling stands before the
    // absolute passives. With base 80, a rate of -0.05 held twice becomes -8, and an absolute -3
    // under the same condition then makes -11; scaled as well, the -3 would become -240.
    const double base = base_hp_of(record, unit);
    for (auto& [key, value] : recovery) value *= base;
    for (auto& [key, value] : damage) value *= base;
  }
  for (const auto& [passive, count] : absolute) {
    const std::int32_t key = passive->passive_param();
    if (!passive_applies(terms, key)) continue;
    const float v = static_cast<float>(count) * column_value(*passive, terms.column, terms.recovery_column);
    add_contribution(recovery, damage, key, v);
  }
  if (!attacks.empty()) add_bound_attacks(unit, attacks, damage);
  if (unit.has_passive(poison_heals_passive)) {
    // Poison of -8 moves to recovery as +8. This passive is asked about first, so a unit that also
    // has kind 76 is healed rather than merely spared.
    if (const auto poison = damage.find(poison_condition); poison != damage.end()) {
      recovery[poison_condition] -= poison->second;
      damage.erase(poison);
    }
  } else if (unit.has_passive(poison_ignored_passive)) {
    damage.erase(poison_condition);
  }
}

// The first floor object in the unit's area whose attack record hits it.
void add_floor_object_damage(unit::unit_t& unit, amount_map& damage) {
  system_t* const system = unit.system;
  std::shared_ptr<unit::unit_t> self = owning_unit(unit);
  if (system == nullptr || !self || record_bit(unit, 0x46, 0x40)) return;
  const h_rect_t<int> area = unit.area();
  if (!system->cells.find_range(area)) return;
  status_snapshot_t attacker(self);
  status_snapshot_t target(self);
  // Returning false moves the search past objects that are not one of the two or have no attack
  // record; true ends it, so at most one object deals damage per call. The unit stands as its own
  // attacker, and the object supplies `stat_source`.
  system->cells.any_in_rect(area, [&](const unit::lower_t& object) {
    const std::int32_t id = object.info != nullptr ? object.info->id() : 0;
    const std::int32_t key = id == floor_object_a ? floor_a_key : id == floor_object_b ? floor_b_key : 0;
    if (key == 0) return false;
    const info::skillinf_t* const record = info::skillinf_find(id);
    if (record == nullptr || record->effect_type() != attack_effect) return false;
    damage_inputs_t in;
    in.attacker = &attacker;
    in.source = {nullptr, self.get()};
    in.target = &target;
    in.record = record;
    in.stat_source = object.info;
    in.target_hp = current_hp_of(target);
    damage[key] -= compute_attack_damage(in).damage;
    return true;
  });
}

// The kind-44 factors; a negative one turns the damage under its key into recovery.
void apply_damage_factors(unit::unit_t& unit, amount_map& recovery, amount_map& damage) {
  if (!unit.has_passive(factor_kind)) return;
  std::map<std::int32_t, double> factors;
  for (const auto& [passive, count] : unit.collect_passives(factor_kind)) {
    const std::int32_t key = passive->param(1);
    if (key == INT32_MIN) continue;
    // Factors under one key are added up and then multiply the damage once: 0.5 held once turns -8
    // into -4, while held twice it gives 1.0 and leaves -8.
    factors[key] += static_cast<double>(count) * passive->weapon_bonus();
  }
  for (const auto& [key, factor] : factors) {
    const auto at = damage.find(key);
    if (at == damage.end()) continue;
    // A factor of -1 turns -8 into 8, which moves to recovery. A factor of 0 leaves a zero entry,
    // which `add_damage_part` ignores.
    at->second *= factor;
    if (factor < 0.0) {
      recovery[key] += at->second;
      damage.erase(at);
    }
  }
}

double sum_keys(const amount_map& map, std::initializer_list<std::int32_t> keys) {
  double sum = 0.0;
  for (const std::int32_t key : keys) {
    if (const auto at = map.find(key); at != map.end()) sum += at->second;
  }
  return sum;
}

double sum_other_keys(const amount_map& map, std::initializer_list<std::int32_t> excluded) {
  double sum = 0.0;
  for (const auto& [key, value] : map) {
    if (std::find(excluded.begin(), excluded.end(), key) == excluded.end()) sum += value;
  }
  return sum;
}

// The ten sums in their order, each to its helper with its text.
void report_sums(const hp_change_scope_t& scope, const amount_map& recovery, const amount_map& damage) {
  // The order of the calls matters: the first part with damage fixes the death kind and the
  // killer, so the mirror comes before general damage, then poison, the bound partner and the
  // floor objects.
  const data::floor_state_t& state = data::floor_state(data::battle_state());
  const killer_descriptor_t poisoner = killer_of(data::poisoner_copy(state));
  const killer_descriptor_t binder = killer_of(data::binder_copy(state));
  const killer_descriptor_t nobody{};
  add_damage_part(scope, text::mirror, hp_death::mirror_or_floor, nobody, sum_keys(damage, {mirror_key}));
  add_recovery_part(scope, text::recovery,
                    sum_other_keys(recovery, {poison_condition, whole_step_a, whole_step_b, aura_key}));
  add_recovery_part(scope, text::poison_recovery, sum_keys(recovery, {poison_condition}));
  add_recovery_part(scope, text::whole_step_recovery, sum_keys(recovery, {whole_step_a, whole_step_b}));
  add_recovery_part(scope, 0, sum_keys(recovery, {aura_key}));
  // The keys left out here must be those with a damage call of their own, or an amount would be
  // counted twice or lost. The aura's damage is not left out, so it counts as general damage.
  add_damage_part(scope, text::damage, hp_death::damage, nobody,
                  sum_other_keys(damage, {mirror_key, poison_condition, bound_condition, floor_a_key, floor_b_key}));
  add_damage_part(scope, text::poison, hp_death::poison, poisoner, sum_keys(damage, {poison_condition}));
  // When the binder's `kind_id` is 0, the death is put down under poison's kind.
  const std::int32_t bound_kind = binder.kind_id == 0 ? hp_death::poison : hp_death::bound_by_binder;
  add_damage_part(scope, text::bound, bound_kind, binder, sum_keys(damage, {bound_condition}));
  add_damage_part(scope, text::floor_a, hp_death::mirror_or_floor, nobody, sum_keys(damage, {floor_a_key}));
  add_damage_part(scope, text::floor_b, hp_death::mirror_or_floor, nobody, sum_keys(damage, {floor_b_key}));
}

std::int32_t hp_divisor() { return btconfig_int(115, 10000); }

}  // namespace

double base_hp_of(hp_change_t& record, const unit::unit_t& unit) {
  // NaN marks a base that has not been read yet. The maximum HP is fetched once per record, so
  // later steps with the same record work from the same base even if the maximum changes in
  // between.
  if (record.base_hp != record.base_hp) record.base_hp = unit.max_hp();
  return record.base_hp;
}

void add_recovery_part(const hp_change_scope_t& scope, const std::int32_t text, const double amount) {
  if (!(amount > 0.0)) return;
  // A positive amount heals at least 1: 0.3 rounds to 0 and becomes 1.
  const std::int32_t n = std::max(1, saturate_to_int32(round_even_double(amount)));
  scope.record.total = saturating_add(scope.record.total, n);
  scope.record.parts.push_back(n);
  if (text == 0) return;
  // Text variants are logged from 0 upward until an empty one comes, so a text without variant 0
  // gives no line though the HP still counts.
  for (std::int32_t variant = 0;; ++variant) {
    bt_message_t line = expand_bt_text_tags(text, variant);
    if (line.text.empty()) break;
    unit::append_unit_name(line, scope.unit);
    line.replace_num_tag(n);
    add_log(scope, wstring_t(line.text.c_str(), static_cast<int>(line.text.size())));
  }
}

void add_damage_part(const hp_change_scope_t& scope, const std::int32_t text, const std::int32_t death_kind,
                     const killer_descriptor_t& killer, const double amount) {
  if (!(amount < 0.0)) return;
  hp_change_t& record = scope.record;
  switch (text) {
    case text::mirror:
      add_mirror_order(scope);
      // The maximum keeps a longer delay that is already set from being shortened by this part.
      record.death_delay = std::max(record.death_delay, mirror_death_delay);
      break;
    case text::poison: record.popup_delay = std::max(record.popup_delay, poison_popup_delay); break;
    case text::bound: add_se_speak(scope, u8"sc016"); break;
    case text::floor_a:
    case text::floor_b:
      if (shown_on_screen(scope.unit)) add_se_speak(scope, u8"sb024");
      break;
    default: break;
  }
  // The first damage part names the cause: general damage followed by poison stays
  // `hp_death::damage` with no killer, even if the poison was larger.
  if (record.death_kind == hp_death::none) {
    record.death_kind = death_kind;
    record.killer = killer;
  }
  std::int32_t n = saturate_to_int32(round_even_double(amount));
  // Damage takes at least 1: -0.3 rounds to 0 and becomes -1.
  if (n >= 0) n = -1;
  record.total = saturating_add(record.total, n);
  record.parts.push_back(n);
  // The line shows the positive number; `INT32_MIN` has no positive counterpart in 32 bits, so
  // `INT32_MAX` is shown for it.
  add_log(scope, compose_unit_number_line(text, scope.unit, n == INT32_MIN ? INT32_MAX : -n));
}

// The unit's HP stays as it is until `apply_hp_change` is called with the same record; this step
// fills the record and appends the lines. The order inside is contributions, then the cap, then
// the factors, then the sums.
void turn_end_hp_changes(unit::unit_t& unit, order_list& orders, const std::shared_ptr<unit::unit_t>& source,
                         hp_change_t& record, const std::uint32_t part_flags, const bool skip) {
  if (skip) return;
  amount_map recovery, damage;
  const std::uint8_t foe = enemy_byte(unit);
  passive_terms_t terms;
  // Bit 0x02 wins over the others: 0x03 gives column 2, 0x01 gives 1 and 0 gives 0. With 0x04
  // alone the column is 1, but recovery is read from column 2.
  terms.column = (foe & 0x02) != 0 ? 2 : foe != 0 ? 1 : 0;
  const bool veiled = (foe & 0x04) != 0 || (party_byte(unit) & 0x0C) != 0;
  terms.recovery_column = veiled ? 2 : terms.column;
  terms.aura = get_unit_log(unit).aura_state > 0;
  if ((part_flags & hp_parts_passives) != 0) {
    const data::condition_passive_map* table = unit.conditions();
    // A unit without conditions is still looked at while the aura is on, as `passive_applies`
    // accepts the aura's key without a held id.
    if (terms.aura || (table != nullptr && !table->empty())) {
      terms.held = held_condition_ids(unit);
      add_passive_contributions(unit, record, terms, recovery, damage);
    }
  }
  if ((part_flags & hp_parts_floor_objects) != 0) add_floor_object_damage(unit, damage);
  if (recovery.empty() && damage.empty()) return;
  if ((info::current_difficulty().difficulty_flags() & damage_cap) != 0 && party_byte(unit) != 0) {
    // The cap comes before the factors, so a factor can still raise the damage: -30 becomes -1,
    // and a factor of 2 makes it -2.
    for (auto& [key, value] : damage) value = std::max(value, -1.0);
  }
  apply_damage_factors(unit, recovery, damage);
  report_sums({record, unit, orders, source}, recovery, damage);
}

void add_hp_fraction(unit::unit_t& unit, const std::int32_t amount) {
  // A change of direction drops the remainder: a counter of 6000 given -50 becomes -50, not 5950.
  if ((amount < 0 && unit.hp_fraction > 0) || (amount > 0 && unit.hp_fraction < 0)) unit.hp_fraction = 0;
  unit.hp_fraction = saturating_add(unit.hp_fraction, amount);
}

std::int32_t take_whole_hp(unit::unit_t& unit) {
  const std::int32_t divisor = hp_divisor();
  if (divisor < 1) return 0;
  // With a divisor of 10000, a counter of 23500 gives 2 HP and keeps 3500; -12000 gives -1 and
  // keeps -2000, as the division rounds toward zero. The 64-bit copy lets `INT32_MIN` be negated.
  const std::int64_t counter = unit.hp_fraction;
  if ((counter < 0 ? -counter : counter) < divisor) return 0;
  unit.hp_fraction = static_cast<std::int32_t>(counter % divisor);
  return static_cast<std::int32_t>(counter / divisor);
}

void add_natural_recovery(unit::unit_t& unit, const double base_hp) {
  const double limit = btconfig_int(112, 200);
  const double per_level = btconfig_double(113, 1.0);
  const double rate = btconfig_double(114, 0.5);
  double scale = 1.0;
  for (const auto& [passive, count] : unit.collect_passives(recovery_scale_kind)) {
    if (passive->weapon_bonus() > 0.0f) scale += passive->weapon_bonus();
  }
  // With the fallback values, level 50, base 100 and no scaling passive, (200 - 50) * 0.5 * 100
  // adds 7500 to the counter, three quarters of an HP at a divisor of 10000. From level 200 on the
  // level part is 0, so a high level can't turn recovery into damage.
  const double level_part = std::max(0.0, (limit - unit.level() * per_level) * rate);
  add_hp_fraction(unit, saturate_to_int32(level_part * base_hp * scale));
}

// The fallback 0.05 with base 100 and factor 1 gives -5000, half an HP at a divisor of 10000. The
// returned amount is in counter units, not HP; `take_whole_hp` does the conversion.
std::int32_t add_starvation_damage(unit::unit_t& unit, const double base_hp, const double factor) {
  const std::int32_t amount = saturate_to_int32(btconfig_double(107, 0.05) * base_hp * -1000.0 * factor);
  add_hp_fraction(unit, amount);
  return amount;
}

// Returns true when the unit fell. The orders go out in a fixed sequence: HP change, popups, fall
// line, cry, fall animation, and last the further orders for a unit with enemy bit 0x02.
bool apply_hp_change(order_list& orders, unit::unit_t& unit, hp_change_t& record,
                     const std::shared_ptr<unit::unit_t>& source) {
  // Held for the whole step: the unit outlives its removal from the unit map.
  const std::shared_ptr<unit::unit_t> held = owning_unit(unit);
  const double base = base_hp_of(record, unit);
  // The stored HP may stand above the maximum (a unit made at the "full" value, a heal banked at
  // full HP): the change starts from the HP within the maximum and never leaves it above.
  const double current = std::min(unit.hp_raw(), base);
  double after = std::min(record.total + current, base);
  if ((info::current_difficulty().difficulty_flags() & survives_at_one) != 0 && party_byte(unit) != 0 &&
      after < 1.0) {
    // The total is rewritten to match the kept HP: with 20 HP and a total of -50 it becomes -19,
    // so the change order carries what was really lost. The parts are left alone, so the popups
    // still show the full amounts.
    record.total = saturating_add(1, -truncate_to_int32(current));
    after = 1.0;
  }
  // Healing and damage of equal size cancel to 0: no change order goes out, but the popups below
  // still show both parts.
  if (record.total != 0) {
    unit.set_hp_capped(after, false, base);
    // This must follow the storing of the new HP, or the low-HP mark would describe the old value.
    const bool pinch = is_low_hp(unit.hp_raw(), unit.max_hp());
    shared_order change;
    push_change_hp(change, unit, source, unit, make_hp_change_figures(current, after, base, record.total, pinch), false,
                   record.death_delay);
    orders.push_back(std::move(change));
  }
  const bool fading = unit.system != nullptr && unit.system->presentation != nullptr &&
                      unit.system->presentation->is_actor_fading(unit.id);
  // A fading actor gets no popups unless its HP is now below 1.
  if (!record.parts.empty() && !(fading && unit.hp_raw() >= 1.0)) {
    double at = record.popup_delay + record.death_delay;
    for (const std::int32_t part : record.parts) {
      shared_order popup;
      push_pop_hp(popup, unit, source, unit, make_hp_pop_figures(part), part <= 0, at);
      orders.push_back(std::move(popup));
      at += popup_step;
    }
  }
  // The test reads the stored HP, not the total, so a unit that was already below 1 HP falls even
  // with an empty record, unless the difficulty has just raised it to 1.
  if (unit.hp_raw() >= 1.0) return false;
  if (unit.system != nullptr) unit.system->units.erase(unit.id);
  if (!record_bit(unit, 0x45, 0x40)) {
    // Party membership is asked first, so the inert line is reached only by units outside the
    // party.
    const std::int32_t line = party_byte(unit) != 0       ? text::party_falls
                              : record_bit(unit, 0x46, 0x02) ? text::inert_falls
                                                             : text::foe_falls;
    orders.push_back(make_shared_log(unit, source, compose_unit_line(line, unit)));
  }
  if (record_bit(unit, 0x46, 0x20)) {
    auto cry = std::make_shared<act::speak_t>(0);
    address_units(*cry, unit, source, true);
    cry->speech = std::make_shared<const std::vector<sound::voice_t>>(
        std::vector<sound::voice_t>{{death_cry, 0, static_cast<std::uint32_t>(unit.id)}});
    orders.push_back(std::move(cry));
  }
  auto dying = std::make_shared<act::dead_anime_t>(0);
  address_units(*dying, unit, source, true);
  dying->figure = static_cast<gameid::UNIT_ID>(unit.id);
  dying->delay = record.death_delay;
  orders.push_back(std::move(dying));
  if ((enemy_byte(unit) & 0x02) != 0) push_dead_to_hide_like_orders(orders, unit, 0, record.death_delay);
  return true;
}

}  // namespace tovrane::battle::logic
