// The attack action: the worn weapon's presentation before the targets, and per target the
// evasion test, the damage (a joint attack by the companions beside the target, or the user's
// own) and the resolution on the target's side or, sent back, on the user's.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "battle/act/action.h"
#include "battle/logic/action_context.h"
#include "battle/logic/effect/attack/attack_effects.h"
#include "battle/logic/effect/attack/attack_terms.h"
#include "battle/logic/effect/attack/on_hit.h"
#include "battle/logic/effect/conditions/condition_machinery.h"
#include "battle/logic/effect/helpers/display_changes.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/records/logic_types.h"
#include "battle/logic/unit_sides.h"
#include "battle/unit/lower.h"

namespace tovrane::battle::logic {
namespace {

// Before the targets it queues at most one weapon presentation. Each target then passes early
// exits, gets a damage figure summed from neighbours or computed for the user, and ends in one
// `attack_resolve_side` call. Both sides' hit points are read before the damage is computed,
// because a reflection turns receiver and other round while keeping the figure.
constexpr std::int32_t text_fatal_item = 190;
constexpr std::uint8_t second_mode_bit = 0x04;

// The weapon presentation as a suborder: a single effect for a positive id, an area effect for a
// negative one.
void push_weapon_effect(act::action_t& act, const unit::unit_t& unit, const weapon_effect_t& effect) {
  const h_rect_t<int> area = unit.area();
  if (effect.id > 0) {
    auto single = std::make_unique<act::singly_so>();
    single->effect_id = effect.id;
    single->origin = area;
    single->figure = static_cast<gameid::UNIT_ID>(unit.id);
    single->target = area;
    single->offset = effect.time;
    act.suborders.push_back(std::move(single));
    return;
  }
  auto spread = std::make_unique<act::effect_so>();
  // Negating INT_MIN would overflow, so it becomes INT_MAX; -120 becomes effect 120. Id 0 would
  // land in this branch too, so the caller filters it out.
  spread->effect_id = effect.id == INT_MIN ? INT_MAX : -effect.id;
  spread->race = static_cast<gameid::RACE_ID>(unit.info != nullptr ? unit.info->id() : 0);
  spread->status = {party_byte(unit), enemy_byte(unit)};
  spread->direction = unit.dir;
  spread->area = area;
  spread->offset = effect.time;
  act.suborders.push_back(std::move(spread));
}

// Companions at Chebyshev distance exactly 1 from the target's cell.
bool is_joint_partner(const status_snapshot_t& entry, const unit::unit_t& target) {
  const unit::unit_t& unit = *entry.unit;
  if ((party_byte(unit) & 0x02) == 0 || unit.id == target.id) return false;
  const h_rect_t<int> a = unit.area(), b = target.area();
  // Only the left-top corners are compared: (4,7) and (5,8) give max(1, 1) = 1 and join, while
  // (4,7) and (6,7) give 2, and a shared corner gives 0.
  return std::max(std::abs(a.left - b.left), std::abs(a.top - b.top)) == 1;
}

}  // namespace

bool attack_t::before_compute(const snapshot_list_t&) {
  unit::unit_t& unit = *user->unit;
  // A use with a lead record queues no weapon presentation yet still returns true.
  if (lead_record != nullptr) return true;
  if (!unit.has_passive(weapon_effect_kind) && !unit.has_passive(weapon_effect_override_kind)) return true;
  weapon_effect_t chosen;
  pick_weapon_effect(unit, weapon_effect_kind, chosen);
  // Runs second on the same `chosen`, so the override kind sees what the first kind picked.
  pick_weapon_effect(unit, weapon_effect_override_kind, chosen);
  if (chosen.id != 0) push_weapon_effect(*act, unit, chosen);
  return true;
}

bool attack_t::apply(act::subject_t& subject, status_snapshot_t& target, const snapshot_list_t& targets) {
  // A result code below 2 ends the test before `is_hit` runs, so no verdict is asked for such a
  // target.
  if (subject.result < 2 || !is_hit(target)) {
    if (target.has_result_marks()) act->attack_evaded = true;
    return false;
  }
  unit::unit_t& struck = *target.unit;
  if (record_bit(struck, 0x45, 0x40) && &struck != user->unit.get() && struck.ai && struck.ai->chain_depth > 0) {
    return false;
  }
  const double user_hp = current_hp_of(*user);
  const double target_hp = current_hp_of(target);
  const bool reflected = check_reflection(*this, target) != 0;
  const attack_params_t attack(*record);
  const bool second_mode = (act->use_flag & second_mode_bit) != 0;

  damage_inputs_t in;
  in.target = &target;
  in.record = record;
  in.lead = lead_record;
  in.item = context != nullptr ? context->item.get() : nullptr;
  in.stat_source = context != nullptr ? context->source_info : nullptr;
  in.action = this;
  in.reflected = reflected;
  in.target_hp = target_hp;
  double damage = 0.0;
  bool equipment = false;
  bool joint = false;
  // With this bit set, the partners' damage adds up, so 30 and 12 give 42. One partner is enough
  // to leave the user's own attack out, even if the sum is 0.
  if (attack.p1(0x10)) {
    for (const auto& entry : targets) {
      if (!entry || !is_joint_partner(*entry, struck)) continue;
      joint = true;
      in.attacker = entry.get();
      in.source = {nullptr, entry->unit.get()};
      const damage_result_t part = compute_attack_damage(in);
      damage += part.damage;
      equipment = part.equipment;
    }
  }
  // Also the fallback when the joint bit is set but no partner stands beside the target.
  if (!joint) {
    bool fatal = false;
    in.attacker = user;
    in.source = {nullptr, user->unit.get()};
    in.subject = &subject;
    in.fatal_out = &fatal;
    in.second_mode = second_mode;
    const damage_result_t result = compute_attack_damage(in);
    damage = result.damage;
    equipment = result.equipment;
    if (fatal && attack.p1(0x80) && in.item != nullptr) {
      add_show_log(*act, compose_bt_line(text_fatal_item, [&](bt_message_t& message) {
                     message.replace_name_by_game_id(in.item->id);
                     unit::append_unit_name(message, struck);
                   }));
    }
  }
  // The count stops at INT_MAX, since a signed increment past it is undefined. It goes to the
  // struck unit even when the attack is sent back.
  if (damage > 0.0 && struck.ai && struck.ai->hit_count < INT_MAX) ++struck.ai->hit_count;

  resolve_inputs_t side;
  side.damage = damage;
  side.equipment = equipment;
  side.fatal = subject.fatal_blow;
  // Code 2 is a plain hit here, 3 and above a critical one.
  side.critical = subject.result >= 3;
  side.second_mode = second_mode;
  side.joint = joint;
  if (!reflected) {
    side.receiver = &target;
    side.other = user;
    side.source = {nullptr, user->unit.get()};
    side.hp_before = target_hp;
    return attack_resolve_side(*this, subject, side);
  }
  // The mark stays on the target's subject, while the damage is resolved on the subject of the
  // user's own unit, with the user's earlier hit points.
  subject.reflected = true;
  side.receiver = user;
  side.other = &target;
  side.source = {nullptr, &struck};
  side.hp_before = user_hp;
  side.reflected = true;
  return attack_resolve_side(*this, subject_for_unit(*act, *user->unit), side);
}

}  // namespace tovrane::battle::logic
