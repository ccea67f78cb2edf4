// The names the attack's files share: the passive kinds they ask about, the record fields of the
// units they compare, and the small unit questions (race, own element, hug partner, the worn
// weapon's passives).
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/unit/unit.h"
#include "tlib/text/basic_string.h"

namespace tovrane::info {
struct passiveinf_t;
}

namespace tovrane::battle::logic {

// A parameter without a value (0x80000000).
inline constexpr std::int32_t any_value = INT_MIN;
// The row's element that stands for the attacking unit's own.
inline constexpr std::int32_t own_element = -2;
// The race every unit with passive 30 is judged as.
inline constexpr std::int32_t judged_race_any = 0x28000001;

// Passive kinds of the attack.
inline constexpr std::int32_t attack_bonus_by_element_kind = 4;
inline constexpr std::int32_t element_resistance_kind = 5;
inline constexpr std::int32_t attack_kind_bonus_kind = 6;
inline constexpr std::int32_t damage_taken_kind = 7;
inline constexpr std::int32_t dealt_bonus_kind = 8;
inline constexpr std::int32_t taken_bonus_kind = 9;
inline constexpr std::int32_t hp_drain_kind = 19;
inline constexpr std::int32_t fatal_chance_kind = 20;
inline constexpr std::int32_t critical_chance_kind = 21;
inline constexpr std::int32_t judged_race_kind = 30;
inline constexpr std::int32_t attacker_guard_kind = 31;
inline constexpr std::int32_t restraint_lift_kind = 37;
inline constexpr std::int32_t element_guard_kind = 44;
inline constexpr std::int32_t counter_skill_kind = 46;
inline constexpr std::int32_t call_kind = 48;
inline constexpr std::int32_t split_kind = 49;
inline constexpr std::int32_t tp_drain_kind = 53;
inline constexpr std::int32_t release_kind = 55;
inline constexpr std::int32_t race_bonus_kind = 57;
inline constexpr std::int32_t weapon_effect_kind = 58;
inline constexpr std::int32_t weapon_effect_override_kind = 59;
inline constexpr std::int32_t player_stat_kind = 61;
inline constexpr std::int32_t condition_bonus_kind = 63;
inline constexpr std::int32_t race_immunity_kind = 67;
inline constexpr std::int32_t race_slayer_kind = 71;
inline constexpr std::int32_t condition_taken_kind = 72;
inline constexpr std::int32_t partner_release_kind = 73;
inline constexpr std::int32_t hug_linear_kind = 75;
inline constexpr std::int32_t aura_bonus_kind = 79;
inline constexpr std::int32_t fatal_guard_kind = 80;
inline constexpr std::int32_t transformation_kind = 81;
inline constexpr std::int32_t critical_cap_kind = 83;
inline constexpr std::int32_t physical_guard_linear_kind = 88;
inline constexpr std::int32_t magical_guard_linear_kind = 89;
inline constexpr std::int32_t physical_linear_kind = 96;
inline constexpr std::int32_t magical_linear_kind = 97;
inline constexpr std::int32_t difficulty_guard_kind = 101;
inline constexpr std::int32_t lead_critical_kind = 129;
inline constexpr std::int32_t tp_drain_guard_kind = 142;

// Battle texts and reaction codes the attack's files share.
inline constexpr std::int32_t attack_text_hp_gain = 16, attack_text_hp_loss = 14;
inline constexpr std::int32_t attack_reaction_ally_down = 16;

// Stat indices the damage reads beyond the shared names.
inline constexpr std::int32_t stat_target_hp_cap = 19;
inline constexpr std::int32_t stat_target_defence = 16;

// The race of the unit's record (int32 at 0x1C); 0 without a record.
std::int32_t unit_race(const unit::unit_t& unit);
// The element the unit attacks with when a row asks for its own; -1 (none) until the units keep
// an element of their own.
std::int32_t attacker_element(const unit::unit_t& unit);
// Whether the unit's hug partner (the unit it holds, or the one holding it) is alive.
bool hug_partner_alive(const unit::unit_t& unit);
// The partner itself, or null.
std::shared_ptr<unit::unit_t> hug_partner(const unit::unit_t& unit);
// Whether the unit's record has `bit` in byte `offset`.
bool record_bit(const unit::unit_t& unit, std::size_t offset, std::uint8_t bit);
// The passives of the kind that the weapon the unit wears gives.
std::vector<const info::passiveinf_t*> worn_weapon_passives(const unit::unit_t& unit, std::int32_t kind);
// Battle text 177: a weapon that cannot harm the target's race.
wstring_t race_immunity_line(const info::passiveinf_t& entry, const unit::unit_t& target);

}  // namespace tovrane::battle::logic
