// The judges of the attack, the condition effects, the curse, the item drop, the floor-wide
// effects and the trap laying.
#include "battle/logic/effect/judges/judges.h"

#include <cmath>
#include <memory>

#include "battle/logic/effect/conditions/condition_machinery.h"
#include "battle/logic/effect/conditions/condition_records.h"
#include "battle/logic/effect/helpers/trap_kind5.h"
#include "battle/logic/geometry/rect_geometry.h"
#include "battle/logic/meddling/relation.h"
#include "battle/logic/unit_sides.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "data/info/skill_records.h"
#include "data/item/containers/item_tables.h"

namespace tovrane::battle::logic {
namespace {

// Two judges treat this condition specially for a valet: judge_attack avoids a candidate that has
// it, and condition_is_worthwhile may refuse to inflict it on an enemy.
constexpr std::int32_t charm_condition = 0x24000002;
constexpr std::int32_t resistance_passive_kind = 3;

// Effect row bytes.
constexpr std::size_t spares_charmed_byte = 0x22;
// The sparing holds while this bit is clear; a row with the bit set lets a valet attack a charmed
// candidate.
constexpr std::uint8_t spares_charmed_bit = 0x08;
// Either bit alone makes the row a link row for judge_attack.
constexpr std::size_t link_byte_a = 0x54, link_byte_b = 0x50;
constexpr std::uint8_t link_bit_a = 0x80, link_bit_b = 0x40;
// Trap record byte 0x47 bit 0x04: the traps the trap laying weighs.
constexpr std::size_t laid_trap_byte = 0x47;
constexpr std::uint8_t laid_trap_bit = 0x04;

// The party byte holds separate bits, 0x01 for the player and 0x02 for a valet, and any non-zero
// value puts the unit in the party camp.
bool judged_is_player(const unit::unit_t& unit) { return (party_byte(unit) & 0x01) != 0; }
bool judged_is_valet(const unit::unit_t& unit) { return (party_byte(unit) & 0x02) != 0; }
bool in_party_camp(const unit::unit_t& unit) { return party_byte(unit) != 0; }
bool is_enemy(const unit::unit_t& unit) { return enemy_byte(unit) != 0; }
// The boss bit is part of the enemy byte, so a unit that passes here passes is_enemy too.
bool is_boss(const unit::unit_t& unit) { return (enemy_byte(unit) & 0x02) != 0; }
// The effects' inert test: the record's inert flag, or an enemy held by condition 0x24000019.
bool is_inert_for_effects(const unit::unit_t& unit) { return is_neutral_or_held(unit); }
// This key is compared with an item's owner in judge_curse; a unit without an info record gets 0.
std::int32_t candidate_wearer_key(const unit::unit_t& unit) { return unit.info != nullptr ? unit.info->id() : 0; }

// The battle system's look-up for the user: the companion a valet follows (the nearest earlier
// ally, else the player), or, for the player, its first living companion.
bool lookup_yields_unit(unit::unit_t& user) {
  system_t* const system = user.system;
  if (system == nullptr) return false;
  if (judged_is_player(user)) return system->first_ally(true) != nullptr;
  const auto order = system->order_by_id.find(user.id);
  // A user missing from the order map is looked up with a default key instead of being refused.
  const ally_order_key_t key = order != system->order_by_id.end() ? order->second : ally_order_key_t{};
  return system->previous_ally(user, key, true, true) != nullptr;
}

// A resistance entry of 1.0 or more for the unit's class names the condition.
bool fully_resists(unit::unit_t& unit, const info::conditioninf_t& condition) {
  const std::int32_t column = unit_class(unit);
  // Each entry is weighed alone and rates are not added up: two entries of 0.5 for the same
  // condition do not amount to full resistance. An entry counts when it names the condition's own
  // id, or when it carries the every-curable value and the condition matches that.
  return unit.test_passives(resistance_passive_kind, [&](const info::passiveinf_t& entry) {
    const std::int32_t named = entry.param(0);
    const bool names = named == condition.id() ||
                       (named == every_curable_condition && condition_matches_any_resistance(condition));
    const float rate = entry.rate(column);
    return names && !std::isnan(rate) && rate >= 1.0f;
  });
}

bool condition_is_worthwhile(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row) {
  if (is_inert_for_effects(candidate)) return false;
  const std::int32_t id = row_condition(row);
  // A valet does not charm an enemy as long as the system look-up finds it a companion; without
  // one the remaining tests decide.
  if (judged_is_valet(user) && is_enemy(candidate) && id == charm_condition && lookup_yields_unit(user)) return false;
  if (candidate.has_condition(id)) return false;
  const info::conditioninf_t* const condition = info::conditioninf_find(id);
  // Resistance is weighed only when user and candidate are in the same camp. Against the other
  // camp the effect is judged worth using even if the candidate resists it fully, and an id
  // without a condition record also passes.
  return condition == nullptr || in_party_camp(user) != in_party_camp(candidate) ||
         !fully_resists(candidate, *condition);
}

const std::vector<data::item_t>& party_belongings() { return data::item_table(data::item_box::belongings).records; }

// The alert and the silence: the same rule on their state.
std::int32_t judge_floor_state(unit::unit_t& user, unit::unit_t& candidate, const bool running) {
  // A state that already runs makes the effect pointless before any position is looked at.
  if (running) return judge_pointless;
  system_t* const system = user.system;
  if (system != nullptr) {
    const std::shared_ptr<unit::unit_t> player = system->player();
    const bool at_user = trap_kind5_at(*system, user.area());
    const bool at_player = player != nullptr && trap_kind5_at(*system, player->area());
    // User and player must agree, both on a kind-5 trap area or both off it. A missing player
    // counts as off, so a user standing on one is then refused.
    if (at_user != at_player) return judge_pointless;
  }
  // The reach test is turned round here: a foe the user can already reach makes the effect
  // pointless. A party-camp user never has a reachable foe by that test, so it gets past this
  // line.
  return is_reachable_foe(user, candidate) ? judge_pointless : judge_worth_using;
}

// Only the party camp ends a floor state; any other user gets pointless whether the state runs or
// not.
std::int32_t judge_floor_state_end(const unit::unit_t& user, const bool running) {
  if (!in_party_camp(user)) return judge_pointless;
  return running ? judge_worth_using : judge_pointless;
}

// Null when the unit has no system or the system has no flags. Callers must test for it, and they
// take it as the state not running.
const battle_flags_t* flags_of(const unit::unit_t& unit) {
  return unit.system != nullptr ? unit.system->flags.get() : nullptr;
}

}  // namespace

std::int32_t judge_attack(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row, std::int32_t) {
  // The answer is avoid, not pointless: the attack could be used, but this candidate should be
  // left alone.
  if (judged_is_valet(user) && (row.bytes[spares_charmed_byte] & spares_charmed_bit) == 0 &&
      candidate.has_condition(charm_condition)) {
    return judge_avoid;
  }
  const bool link_row = (row.bytes[link_byte_a] & link_bit_a) != 0 || (row.bytes[link_byte_b] & link_bit_b) != 0;
  // The lock is asked of the user, not the candidate, so a held user avoids link rows against
  // everyone.
  if (link_row && user.lock_held_by() != nullptr) return judge_avoid;
  return judge_worth_using;
}

std::int32_t judge_condition(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row, std::int32_t) {
  return condition_is_worthwhile(user, candidate, row) ? judge_worth_using : judge_pointless;
}

std::int32_t judge_refresh(unit::unit_t&, unit::unit_t& candidate, const info::skillinf_t& row, std::int32_t) {
  // Both parameters must be 0 for the row to be judged further; any other value makes it pointless
  // whatever the candidate suffers from.
  if (row.field<std::int32_t>(0x24) != 0 || row.field<std::int32_t>(0x28) != 0) return judge_pointless;
  if (is_inert_for_effects(candidate)) return judge_pointless;
  return has_curable_condition(candidate, row.field<std::int32_t>(0x20)) ? judge_worth_using : judge_pointless;
}

std::int32_t judge_copy_conditions(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t&,
                                   std::int32_t) {
  // The camps choose which copy rule applies, since a condition may be copyable within a camp and
  // not across camps, or the reverse.
  const bool same_camp = in_party_camp(user) == in_party_camp(candidate);
  for (const data::condition_passive_t& held : user.copy_conditions()) {
    // Written as a negated comparison so that a NaN turn count is skipped along with zero and
    // negative ones.
    if (held.condition == nullptr || !(held.turns > 0.0)) continue;
    const bool copyable = same_camp ? condition_copied_within_camp(*held.condition)
                                    : condition_copied_across_camps(*held.condition);
    // One condition the candidate lacks is enough, so the search stops at the first.
    if (copyable && !candidate.has_condition(held.condition_id)) return judge_worth_using;
  }
  return judge_pointless;
}

std::int32_t judge_curse(unit::unit_t&, unit::unit_t& candidate, const info::skillinf_t& row, std::int32_t) {
  if (judged_is_player(candidate)) {
    // With 0 in this parameter the player is always a worthwhile target; otherwise the belongings
    // must hold something the curse can work on.
    if (row.field<std::int32_t>(0x20) == 0) return judge_worth_using;
    const std::int32_t key = candidate_wearer_key(candidate);
    for (const data::item_t& item : party_belongings()) {
      // An empty record has id 0. The item must be equipment owned by the player's key and not yet
      // locked, so a player whose equipment is all locked makes the curse pointless.
      if (item.id != 0 && item.is_equipment() && item.owner() == key && (item.flags & data::item_locked) == 0) {
        return judge_worth_using;
      }
    }
    return judge_pointless;
  }
  return judged_is_valet(candidate) ? judge_pointless : judge_worth_using;
}

std::int32_t judge_drop_items(unit::unit_t&, unit::unit_t& candidate, const info::skillinf_t&, std::int32_t) {
  // HP below 1 counts as fallen, so a player at 0.5 HP is no target.
  if (!judged_is_player(candidate) || candidate.hp_raw() < 1.0 || is_inert_for_effects(candidate)) return judge_pointless;
  for (const data::item_t& item : party_belongings()) {
    // Worn items do not count: a player who carries nothing but worn equipment makes the drop
    // pointless.
    if (item.id != 0 && !item.is_worn()) return judge_worth_using;
  }
  return judge_pointless;
}

std::int32_t judge_loss(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t&, std::int32_t) {
  const battle_flags_t* const flags = flags_of(user);
  // From the camp test on, the conditions match is_reachable_foe step by step; a change to the
  // reach rule has to be made in both places.
  if ((flags != nullptr && flags->loss) || in_party_camp(user) || is_inert_for_effects(candidate)) {
    return judge_pointless;
  }
  // The user is known to be outside the party by now, so an enemy candidate is on its own side.
  if (is_enemy(candidate)) return judge_pointless;
  // A boss needs no contact, so this comes before the adjacency test.
  if (is_boss(user)) return judge_worth_using;
  return is_adjacent_rect(user.area(), candidate.area()) ? judge_worth_using : judge_pointless;
}

std::int32_t judge_alert(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t&, std::int32_t) {
  const battle_flags_t* const flags = flags_of(user);
  return judge_floor_state(user, candidate, flags != nullptr && flags->alert);
}

std::int32_t judge_silence(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t&, std::int32_t) {
  const battle_flags_t* const flags = flags_of(user);
  return judge_floor_state(user, candidate, flags != nullptr && flags->silence);
}

std::int32_t judge_dealert(unit::unit_t& user, unit::unit_t&, const info::skillinf_t&, std::int32_t) {
  const battle_flags_t* const flags = flags_of(user);
  return judge_floor_state_end(user, flags != nullptr && flags->alert);
}

std::int32_t judge_end_silence(unit::unit_t& user, unit::unit_t&, const info::skillinf_t&, std::int32_t) {
  const battle_flags_t* const flags = flags_of(user);
  return judge_floor_state_end(user, flags != nullptr && flags->silence);
}

std::int32_t judge_add_trap(unit::unit_t& user, unit::unit_t&, const info::skillinf_t& row, std::int32_t) {
  // This value decides which way the trap count is read. With no marked trap on the floor, or at
  // least one in clear view, only a row with the value set is worth using; when all marked traps
  // are hidden, only a row without it is. A user without a system counts as having no traps.
  const bool value_set = row.field<std::uint16_t>(0x20) != 0;
  bool any = false, any_clear = false;
  if (user.system != nullptr) {
    for (const unit::cell_entry& entry : user.system->cells.entries()) {
      const auto* const trap = dynamic_cast<const unit::ltrap_t*>(entry.object.get());
      // Cells also hold other objects, for which the cast gives null; traps without a record or
      // without the marking bit are left out of both results.
      if (trap == nullptr || trap->info == nullptr || (trap->info->bytes[laid_trap_byte] & laid_trap_bit) == 0) continue;
      any = true;
      any_clear = any_clear || !trap->ext;
    }
  }
  // Such traps all hidden: worth laying only without the value; otherwise only with it.
  if (any && !any_clear) return value_set ? judge_pointless : judge_worth_using;
  return value_set ? judge_worth_using : judge_pointless;
}

std::int32_t judge_always_usable(unit::unit_t&, unit::unit_t&, const info::skillinf_t&, std::int32_t) {
  return judge_worth_using;
}

bool is_reachable_foe(const unit::unit_t& user, const unit::unit_t& candidate) {
  if (in_party_camp(user) || is_inert_for_effects(candidate)) return false;
  if (is_enemy(candidate)) return false;  // the user's own camp
  // The order matters: camp and inert state are settled first, so a boss's unlimited reach never
  // covers its own side or an inert candidate.
  if (is_boss(user)) return true;
  return is_adjacent_rect(user.area(), candidate.area());
}

}  // namespace tovrane::battle::logic
