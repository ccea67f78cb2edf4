/*
 * Decides what a unit may do by layering tests from the general to the particular. The block code
 * comes first, then the combined words of the restriction passives, then the flags of the skill
 * itself, and last the player's points. Most of the wider questions call the narrower ones, so a
 * blocked unit is also refused movement and skills; the DP-only menu test skips these layers and
 * looks at one cost. Passives and conditions are read afresh on each call. The last functions
 * judge targets and cells by life, reach and walls.
 */
#include "battle/logic/restrictions/action_restrictions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "battle/logic/meddling/unit_finders.h"
#include "battle/logic/placement/unit_traits.h"
#include "battle/logic/range/range_cells.h"
#include "battle/logic/restrictions/skill_restriction_flags.h"
#include "battle/stratum/floor.h"
#include "battle/system/system.h"
#include "battle/unit/party_chain.h"
#include "battle/unit/player_unit.h"
#include "data/progress/valet_table.h"
#include "data/state/tables/game_tables.h"

namespace tovrane::battle::logic {
namespace {

constexpr std::int32_t kHeavyCondition = 0x24000004, kHeavyConditionB = 0x24000039, kSecondCondition = 0x24000002;
constexpr std::int32_t kWholeChainRange = 0x220000FC;  // needs a living unit of the party chain
constexpr std::int32_t kChainExemptPassive = 0x83;
constexpr std::int32_t kEffectRowBit = 0x800000;
constexpr std::int32_t kScannedEffectType = 75, kValetCountEffectType = 71;

struct kind25_t {
  bool any = false;
  std::uint32_t word = 0;  // the words of every entry ORed together
};

// Bans add up and none lifts another: the words 0x0008 and 0x0100 give 0x0108.
kind25_t collect_restriction_words(unit::unit_t& unit) {
  kind25_t found;
  unit.test_passives(restriction_passive_kind, [&found](const info::passiveinf_t& entry) {
    found.any = true;
    found.word |= restriction_word(entry);
    return false;  // walk every entry
  });
  return found;
}

bool is_linked_or_carried(const unit::unit_t& unit) {
  return linked_unit(unit) != nullptr || link_record_active(unit);
}

// The unit's current HP as an integer (NaN and values past int32 saturate).
std::int64_t hp_whole_points(const unit::unit_t& unit) {
  const double hp = unit.hp_raw();
  // NaN must be caught here, since it would pass through the clamp and its conversion to an
  // integer is undefined.
  if (std::isnan(hp)) return 0;
  // Truncation makes 0.9 HP count as 0, which fails the one-point limit in `skill_usable`.
  return static_cast<std::int64_t>(std::clamp(std::trunc(hp), -2147483648.0, 2147483647.0));
}

// Some live unit of the party chain lacks passive 0x83.
bool chain_has_exposed_unit(const unit::unit_t& unit) {
  for (const auto& member : unit::party_chain(unit).units) {
    if (member != nullptr && member->hp_raw() >= 1.0 && !member->has_passive(kChainExemptPassive)) return true;
  }
  return false;
}

bool some_watched_unit_lives(const unit::unit_t& unit) {
  if (unit.system == nullptr) return false;
  // Only the existence of the unit object is tested; its HP is not read.
  return std::any_of(unit.system->guarded_units.begin(), unit.system->guarded_units.end(),
                     [](const std::weak_ptr<unit::unit_t>& watched) { return !watched.expired(); });
}

// Active valets of the valet table with no unit on the floor.
std::int64_t valets_off_floor(const unit::unit_t& unit) {
  const auto& active = data::valet_active_map(data::game_tables().valet_active);
  std::int64_t count = 0;
  for (const auto& [id, record] : data::valet_table()) {
    if (!active.contains(id)) continue;
    // Without a system there is no floor to look on, so each active valet counts.
    if (unit.system == nullptr || unit.system->unit_by_master(id) == nullptr) ++count;
  }
  return count;
}

bool menu_unit_tests_pass(unit::unit_t& unit, const info::skillinf_t& skill, const menu_scans_t& scans) {
  if (!skill_usable(unit, skill)) return false;
  // The chain range asks about the party chain, and every other range asks for a watched unit.
  if (skill.attack_kind() == kWholeChainRange ? !chain_has_exposed_unit(unit) : !some_watched_unit_lives(unit)) {
    return false;
  }
  // A skill's effect rows are looked up under its id with this bit set: 0x12 becomes 0x800012.
  for (const info::skillinf_t& row : info::skillinf_run(skill.id() | kEffectRowBit)) {
    if (row.effect_type() != kScannedEffectType) continue;
    const watched_scan_result_t scan = scans.effect_row_scan ? scans.effect_row_scan(unit, row) : watched_scan_result_t{};
    // Refuses only when some unit qualifies and none matches. With no scan supplied both fields
    // are false and the row passes.
    if (scan.qualifying && !scan.matching) return false;
    break;  // only the first such row
  }
  return true;
}

}  // namespace

// The order of the tests sets the priority: 1 wins over 6, and 6 over the codes from 2 up. The
// conditions count only together with the stopping passive; without it they leave the code at 0.
std::int32_t action_block_code(unit::unit_t& unit) {
  if (!unit.can_act()) return 1;
  if (party_byte(unit) != 0 && unit.system != nullptr && unit.system->action_block_state != 0) return 6;
  if (!unit.has_passive(stopping_passive_kind)) return 0;
  const bool a = unit.has_condition(kHeavyCondition) || unit.has_condition(kHeavyConditionB);
  const bool b = unit.has_condition(kSecondCondition);
  // With the passive but none of the three conditions the code is 2.
  return a ? (b ? 5 : 3) : (b ? 4 : 2);
}

bool can_move(unit::unit_t& unit) {
  if (unit.is_held() || action_block_code(unit) != 0) return false;
  const kind25_t kind25 = collect_restriction_words(unit);
  // This bit lies outside `skill_mask`, so a unit that may not move can still have skills left.
  if ((kind25.word & restriction_bits::no_move) != 0) return false;
  return !is_linked_or_carried(unit);
}

bool can_use_skills(unit::unit_t& unit) {
  if (action_block_code(unit) != 0) return false;
  const kind25_t kind25 = collect_restriction_words(unit);
  if (!kind25.any) return true;
  // The word 0x0F38 leaves nothing and refuses, while 0x0F30 leaves 0x0008 and allows. This is
  // only a coarse test; the single skill is judged by `skill_allowed_by_word`.
  return (restriction_bits::skill_mask & ~kind25.word) != 0;
}

bool skill_allowed_by_word(const std::uint32_t word, const info::skillinf_t& skill) {
  namespace bits = restriction_bits;
  namespace flags = skill_restriction_flags;
  // A ban needs both sides: the word 0x0008 refuses a skill whose byte 86 is 0x01 but not one
  // whose byte is 0x02.
  if ((word & bits::first_category) != 0 && flags::first_category(skill)) return false;
  if ((word & bits::second_category) != 0 && flags::second_category(skill)) return false;
  if ((word & bits::third_category) != 0 && flags::third_category(skill)) return false;
  // Id 0 means that the skill summons nothing, so a record found under 0 is still not tested.
  if (const info::unitinf_t* summoned = info::unitinf_find(flags::summoned_record(skill));
      summoned != nullptr && flags::summoned_record(skill) != 0) {
    if ((word & bits::first_record) != 0 && summon_record_tests::first(*summoned)) return false;
    if ((word & bits::second_record) != 0 && summon_record_tests::second(*summoned)) return false;
    if ((word & bits::third_record) != 0 && summon_record_tests::third(*summoned)) return false;
  }
  if ((word & bits::own_restriction) != 0 && flags::own_restriction(skill)) return false;
  if ((word & bits::item_uses) != 0 && skill.effect_type() == 1) return false;
  return true;
}

bool skill_usable(unit::unit_t& unit, const info::skillinf_t& skill) {
  namespace flags = skill_restriction_flags;
  if (!can_use_skills(unit)) return false;
  const kind25_t kind25 = collect_restriction_words(unit);
  if (kind25.any && !skill_allowed_by_word(kind25.word, skill)) return false;
  const bool pair_passive = unit.has_passive(skill_pair_passive_kind);
  // The passive selects which flag counts. A skill with both flags is refused to every unit, and
  // one with neither passes here for all.
  if (pair_passive ? flags::refused_by_pair_passive(skill) : flags::needs_pair_passive(skill)) return false;
  if (flags::no_link(skill) && is_linked_or_carried(unit)) return false;
  // The HP limit is one whole point: the unit must live to pay with its HP.
  if (flags::needs_hp(skill) && hp_whole_points(unit) < 1) return false;
  return true;
}

bool skill_usable_now(unit::unit_t& unit, const info::skillinf_t& skill) {
  if (!skill_usable(unit, skill)) return false;
  // Costs are signed bytes, so 0xFF reads as -1 and not 255.
  const std::int32_t mp_cost = static_cast<std::int8_t>(skill.bytes[4]);
  // The points are the player's, whichever unit was passed in.
  if (mp_cost > unit::player_mp_now()) return false;
  if (skill_restriction_flags::capacity_limited(skill)) {
    const std::int32_t tp_cost = static_cast<std::int8_t>(skill.bytes[5]);
    // The smaller of the two values pays: with 30 points now and a maximum of 20, a cost of 25 is
    // refused. Skills without the flag skip the TP test altogether.
    if (tp_cost > std::min(unit::player_tp_max(), unit::player_tp_now())) return false;
  }
  return true;
}

bool devil_skill_usable(unit::unit_t& unit, const info::skillinf_t& skill) { return skill_usable(unit, skill); }

bool no_blocking_kind25(unit::unit_t& unit) {
  // Reads the item bit alone; whether the unit can act at all is not asked here.
  return (collect_restriction_words(unit).word & restriction_bits::item_uses) == 0;
}

bool skill_usable_in_menu(unit::unit_t& unit, const info::skillinf_t& skill, const bool dp_only,
                          const menu_scans_t& scans) {
  if (!dp_only && !menu_unit_tests_pass(unit, skill, scans)) return false;
  const std::int16_t dp_cost = skill.field<std::int16_t>(6);
  if (dp_cost != 0) {
    const float dp = std::min(unit::player_gauge(), unit::player_gauge_max());
    // Written as a negated comparison so that a NaN gauge refuses the skill. A cost of 0 skips the
    // gauge.
    if (!(dp >= static_cast<float>(dp_cost))) return false;
  }
  if (dp_only) return true;
  // The function is tested before the call because calling an empty `std::function` throws;
  // without a scan nothing is refused.
  if (scans.refusing_scan && scans.refusing_scan(unit, skill)) return false;
  for (const info::skillinf_t& row : info::skillinf_run(skill.id() | kEffectRowBit)) {
    // Each row of this type must pass, unlike the scanned type above, where the first row decides.
    // A value of 2 with one valet off the floor refuses the skill.
    if (row.effect_type() == kValetCountEffectType && valets_off_floor(unit) < row.effect_value1()) return false;
  }
  return true;
}

bool target_unit_counts(const unit::unit_t& actor, const unit::unit_t& unit, const std::int32_t relation,
                        const bool line_check, const meddling_area_t& area) {
  return unit.hp_raw() >= 1.0 && in_cells_test(actor, unit, relation, line_check, area);
}

bool straight_line_clear(const unit::unit_t& actor, const horizontal_t<int> from, const horizontal_t<int> to) {
  // Widened before subtracting, so cells far apart cannot overflow an int.
  const std::int64_t dx = static_cast<std::int64_t>(to.x) - from.x, dy = static_cast<std::int64_t>(to.y) - from.y;
  const std::int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
  // The same cell and its neighbours pass before the floor is looked at, even when the actor has
  // no system.
  if (steps <= 1) return true;
  // An offset of (3, 3) or (0, 5) is a straight line; (3, 1) is not.
  if (dx != 0 && dy != 0 && std::llabs(dx) != std::llabs(dy)) return false;
  const stratum::floor_t* floor = actor.system != nullptr ? actor.system->floor.floor.get() : nullptr;
  if (floor == nullptr) return false;
  const std::int64_t sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
  // Only cells strictly between the ends are tested: from (2, 2) to (5, 5) these are (3, 3) and
  // (4, 4). A wall in either end cell does not matter.
  for (std::int64_t k = 1; k < steps; ++k) {
    const horizontal_t<int> cell{static_cast<std::int32_t>(from.x + k * sx), static_cast<std::int32_t>(from.y + k * sy)};
    if (stratum::cell_at(*floor, cell).kind == stratum::cell_wall) return false;
  }
  return true;
}

bool cell_in_attack_reach(unit::unit_t& actor, const horizontal_t<int> cell) {
  const meddling_area_t area = sorted_meddling_area(default_action_reach_cells(actor));
  // The rectangle ends one past the cell: (4, 7) gives 4, 7, 5, 8.
  return can_reach_rect(actor, {cell.x, cell.y, cell.x + 1, cell.y + 1}, false, area);
}

}  // namespace tovrane::battle::logic
