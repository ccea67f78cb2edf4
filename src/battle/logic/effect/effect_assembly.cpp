// The effect objects of a use, with the internal ones, and the valets-first order of targets.
#include "battle/logic/effect/effect_assembly.h"

#include <algorithm>

#include "battle/logic/action_context.h"
#include "battle/logic/effect/effect_factory.h"
#include "battle/logic/unit_sides.h"

namespace tovrane::battle::logic {

namespace {

// Compared with a row's effect type, while the passive kinds below go to `has_passive` and the two
// bits are masks for `party_byte`.
constexpr std::int32_t kAttackType = 2;
constexpr std::int32_t kPresencePassive = 160;
constexpr std::int32_t kBadConditionPassive = 114;
constexpr std::int32_t kHoldPassive = 120;
constexpr std::uint8_t kPlayerPartyBit = 0x01;
constexpr std::uint8_t kValetPartyBit = 0x02;

// The user's info byte 72 bit 6 and the request's `skill` byte 84 bit 7, for a unit's own skill
// (no item row, no floor-object source): an attack row's byte 32 bit 1 decides the inflict flag
// instead of bit 0.
bool alternative_inflict_rule(const status_snapshot_t& user, const action_context_t& request,
                              const info::skillinf_t* item_row) {
  // `user.unit` is read unchecked, so it must be set; the info and skill pointers are tested
  // before their bytes, and a null one selects the ordinary rule.
  const info::unitinf_t* const info = user.unit->info;
  return info != nullptr && (info->bytes[72] & 0x40) != 0 && request.skill != nullptr &&
         (request.skill->bytes[84] & 0x80) != 0 && item_row == nullptr && request.source_info == nullptr;
}

// An empty target list gives false. Each snapshot's unit is dereferenced, so none may be null.
bool any_target_holds(const snapshot_list_t& targets, const std::int32_t kind) {
  return std::any_of(targets.begin(), targets.end(),
                     [kind](const std::unique_ptr<status_snapshot_t>& target) { return target->unit->has_passive(kind); });
}

// Looks at the finished objects, not the rows, so an attack row that made no object cannot reorder
// the targets.
bool asks_valets_first(const effect_list_t& effects) {
  return std::any_of(effects.begin(), effects.end(), [](const std::unique_ptr<action_t>& effect) {
    return effect->record->effect_type() == kAttackType && (effect->record->bytes[33] & 0x10) != 0;
  });
}

// Dropping empty results keeps null out of the list, which `asks_valets_first` relies on when it
// dereferences each entry.
void append_made(effect_list_t& effects, std::unique_ptr<action_t> made) {
  if (made) effects.push_back(std::move(made));
}

// One object per row, gathering the attack-seen and inflict flags.
void make_row_effects(effect_assembly_t& out, act::action_t& act, status_snapshot_t& user, shared_set_t& shared,
                      action_context_t& request) {
  const bool alternative = alternative_inflict_rule(user, request, out.item_row);
  for (const info::skillinf_t* const row : out.rows) {
    std::unique_ptr<action_t> made = make_effect(act, user, shared, request, *row, out.item_row);
    // Skipping here, before the flags, means a row without an object sets neither `attack_seen`
    // nor `inflict`.
    if (!made) continue;
    if (row->effect_type() == kAttackType) {
      out.attack_seen = true;
      // Once true, the flag stays true whatever later attack rows hold. A byte 32 of 0x02 sets it
      // under the alternative rule (0x02 & 0x02) but not under the ordinary one (0x02 & 0x01 = 0).
      if (!out.inflict) out.inflict = (row->bytes[32] & (alternative ? 0x02 : 0x01)) != 0;
    }
    out.effects.push_back(std::move(made));
  }
}

// The internal objects, in the order inflict, bad condition, hold, capture.
void make_internal_effects(effect_assembly_t& out, act::action_t& act, status_snapshot_t& user, shared_set_t& shared,
                           action_context_t& request, const snapshot_list_t& targets) {
  unit::unit_t& unit = *user.unit;
  if (out.inflict) append_made(out.effects, make_inflict(act, user, shared, request, *internal_row(28), out.item_row));
  // One object serves the whole use, however many of the user and targets hold the passive.
  if (unit.has_passive(kBadConditionPassive) || any_target_holds(targets, kBadConditionPassive)) {
    append_made(out.effects, make_bad_condition(act, user, shared, request, *internal_row(60), out.item_row));
  }
  if (unit.has_passive(kHoldPassive)) {
    append_made(out.effects, make_hug_condition(act, user, shared, request, *internal_row(64), out.item_row));
  }
  const std::uint8_t party = party_byte(unit);
  if (party != 0 && out.item_row == nullptr) {
    // The flag does not decide whether the object is made: a party byte of 0x02 after an attack
    // still makes one, with `capture` false.
    const bool capture = out.attack_seen && (party & kPlayerPartyBit) != 0;
    append_made(out.effects,
                make_auto_capture(act, user, shared, request, *internal_row(74), out.item_row, &capture));
  }
}

}  // namespace

effect_assembly_t assemble_effects(act::action_t& act, status_snapshot_t& user, shared_set_t& shared,
                                   action_context_t& request, snapshot_list_t& targets, resolver_share_t& share) {
  effect_assembly_t out;
  const info::skillinf_t* const skill = request.effective_skill();
  if (skill == nullptr) return out;
  out.rows = skill_effect_list(*skill);
  out.item_row = item_row_of(request);
  if (user.unit->has_passive(kPresencePassive)) share.check_presence(user);
  make_row_effects(out, act, user, shared, request);
  // Must follow the row pass, which sets the `inflict` and `attack_seen` flags read here.
  make_internal_effects(out, act, user, shared, request, targets);
  if (asks_valets_first(out.effects)) {
    // Party bytes 0, 2, 1, 2 end up as 2, 2, 0, 1, each group in its earlier order. Only the
    // owning pointers move, so references to the snapshots themselves stay valid.
    std::stable_partition(targets.begin(), targets.end(), [](const std::unique_ptr<status_snapshot_t>& target) {
      return (party_byte(*target->unit) & kValetPartyBit) != 0;
    });
  }
  return out;
}

}  // namespace tovrane::battle::logic
