// One side of a landed attack: the HP written with the hold at 1 HP, the damage lines, the
// reactions, then the passives the hit sets off.
#include <algorithm>
#include <cmath>
#include <memory>

#include "battle/act/action.h"
#include "battle/act/hp_change.h"
#include "battle/logic/effect/attack/attack_terms.h"
#include "battle/logic/effect/attack/on_hit.h"
#include "battle/logic/effect/helpers/display_changes.h"
#include "battle/logic/effect/helpers/stat_values.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/records/logic_types.h"
#include "battle/logic/unit_sides.h"
#include "battle/unit/lower.h"
#include "battle/system/system.h"
#include "data/info/unit_records.h"
#include "data/text/bt_text.h"

namespace tovrane::battle::logic {
namespace {

// Battle texts of the lines.
constexpr std::int32_t text_fatal = 12, text_critical = 13;
// The first text carries a skill tag that announce_reflection fills in; the second is used when
// the skill has no name text.
constexpr std::int32_t text_reflected_named = 198, text_reflected = 199;
// Reaction codes.
constexpr std::int32_t reaction_hurt = 12, reaction_foe_down = 17, reaction_pinch = 15;

// Compares only whether each party byte is zero, so two units with different non-zero bytes still
// count as one camp.
bool same_camp_of(const unit::unit_t& a, const unit::unit_t& b) { return (party_byte(a) == 0) == (party_byte(b) == 0); }

// A unit that cannot fall to another's attack is held at 1 HP and acts at once.
void hold_at_one(unit::unit_t& held, unit::unit_t& by) {
  // The id is queued even for a unit without AI data; only the chain depth below needs it.
  system_t& system = *held.system;
  if (!system.hi) system.hi = std::make_unique<std::deque<std::int32_t>>();
  system.hi->push_back(held.id);
  if (!held.ai) return;
  // One step deeper than the attacker's own chain, and at least 1. The sum is taken in 64 bits so
  // that adding 1 cannot overflow.
  const std::int32_t k = by.ai ? static_cast<std::int32_t>(std::max<std::int64_t>(1, std::int64_t{by.ai->chain_depth} + 1)) : 1;
  std::int32_t& depth = held.ai->chain_depth;
  // A depth of 0 means none is set yet, so it takes k; otherwise the smaller value stays. With an
  // attacker at depth 2, k is 3: a held depth of 0 or 5 becomes 3, and a depth of 1 stays 1.
  depth = depth != 0 ? std::min(depth, k) : k;
}

// The first line of a reflected attack names the one it turned on.
void announce_reflection(action_t& action, const unit::unit_t& other) {
  const h_rect_t<int> area = other.area();
  // The insert doubles as the check: a unit already announced in this act at the same corner gets
  // no second line, while one that has since moved does.
  if (!action.act->announced_units.insert({other.id, area.left, area.top}).second) return;
  const std::int32_t skill = action.record->id();
  const bool named = find_bt_text(1, skill) != nullptr;
  add_show_log(*action.act, compose_bt_line(named ? text_reflected_named : text_reflected, [&](bt_message_t& message) {
                 if (named) message.replace_skill_tag(skill);
                 unit::append_unit_name(message, other);
               }));
}

// The damage line of the receiver.
void log_damage(action_t& action, const act::subject_t& subject, status_snapshot_t& receiver, const unit::unit_t& other,
                const resolve_inputs_t& in) {
  // Reads the HP change kept on the subject, so the change must be recorded before this runs.
  if (!subject.hp) return;
  const unit::unit_t& unit = *receiver.unit;
  // When both sides carry this record bit, no line is written and line_written stays as it was.
  if (record_bit(unit, 0x46, 0x02) && record_bit(other, 0x46, 0x02)) return;
  const std::int32_t shown = act::hp_change_clamp(*subject.hp);
  // The absolute value of INT32_MIN does not fit in 32 bits, so that one case is shown as
  // INT32_MAX.
  const std::int32_t size = shown == INT32_MIN ? INT32_MAX : std::abs(shown);
  const auto line = [&](std::int32_t text) {
    act::show_log_t<4>* made = add_show_log(*action.act, compose_unit_number_line(text, unit, size));
    made->actor = receiver.unit;
  };
  // A fatal hit gets its single line instead of the usual ones. A critical hit gets an extra line
  // ahead of the loss or gain line, and a change of 0 uses the loss text.
  if (in.fatal) {
    line(text_fatal);
  } else {
    if (in.critical) line(text_critical);
    line(shown > 0 ? attack_text_hp_gain : attack_text_hp_loss);
  }
  if (receiver.line_written != nullptr) *receiver.line_written = true;
}

// The receiver's reactions to a hit.
void add_hit_reactions(action_t& action, act::subject_t& subject, status_snapshot_t& receiver,
                       const unit::unit_t& other, const resolve_inputs_t& in, const double rest) {
  const unit::unit_t& unit = *receiver.unit;
  const info::unitinf_t* record = subject.master_record != nullptr ? subject.master_record : unit.info;
  // The negated comparison also turns away a NaN damage.
  if (!(in.damage > 0.0) || record == nullptr || (record->bytes[0x46] & 0x20) == 0) return;
  if ((action.record->bytes[0x51] & 0x20) != 0) return;
  receiver.status_refresh = true;
  // This flag gates the hurt reaction only; the down and pinch reactions below do not depend on
  // it.
  if ((action.act->use_flag & 0x01) != 0) subject.voices.push_back(reaction_hurt);
  // Reads the unit's current HP, so the new value must already be written.
  if (unit.hp_now() < 1.0) {
    subject.voices.push_back(same_camp_of(unit, other) ? attack_reaction_ally_down : reaction_foe_down);
  } else if (receiver.max_hp > 0.0) {
    // Both shares are cut to whole percents, and the reaction needs a crossing from above 20 to 20
    // or less. With max HP 200, a fall from 50 to 41 gives 25 and 20 and triggers; the next hit
    // starts at 20 and does not.
    const double now = std::trunc(rest / receiver.max_hp * 100.0);
    const double before = std::trunc(in.hp_before / receiver.max_hp * 100.0);
    if (now <= 20.0 && before > 20.0) subject.voices.push_back(reaction_pinch);
  }
}

// The form a hit turns the receiver into.
void request_transformation(status_snapshot_t& receiver, const double damage) {
  unit::unit_t& unit = *receiver.unit;
  if (!(damage > 0.0) || unit.hp_now() < 1.0 || !unit.has_passive(transformation_kind)) return;
  const double ratio = unit.hp_now() / receiver.max_hp;
  for (const auto& [entry, count] : unit.collect_passives(transformation_kind)) {
    // An entry applies while the HP share is at or below its rate: 40 of 100 HP is 0.4, which a
    // rate of 0.5 accepts. A NaN rate is skipped by the negated test.
    if (!(entry->rate(0) >= ratio)) continue;
    // The first applicable entry with a known form wins; an unknown form id lets the walk go on to
    // the next entry.
    if (const info::unitinf_t* form = info::unitinf_find(entry->param(0))) {
      receiver.successor = form;
      return;
    }
  }
}

}  // namespace

// HP is written and recorded first, because the lines, reactions and transformation read the
// result. Both ways out return true.
bool attack_resolve_side(action_t& action, act::subject_t& subject, const resolve_inputs_t& in) {
  status_snapshot_t& receiver = *in.receiver;
  unit::unit_t& unit = *receiver.unit;
  unit::unit_t& other = *in.other->unit;
  // Counts the full damage before any hold, so a hit stopped at 1 HP still adds all of it.
  receiver.dealt += in.damage;
  double rest = in.hp_before - in.damage;
  bool held = false;
  // For a unit with this record bit, 5 HP less 20 damage gives -15, which is raised to 1 below.
  if (record_bit(unit, 0x45, 0x40) && rest < 1.0) {
    // A unit striking itself is not held: it is marked felled and the function leaves at once,
    // with no HP write, lines or passives.
    if (&other == &unit) {
      subject.doa = act::doa_felled;
      return true;
    }
    rest = 1.0;
    held = true;
    hold_at_one(unit, other);
  }
  write_stat_value(receiver, stat_target_hp, rest);
  // The change passed on is still the full damage; `held` tells the record that the remaining HP
  // was raised to 1.
  record_stat_change(subject, receiver, stat_target_hp, rest, -in.damage, in.hp_before, held);
  // The attacker's type is merged in as bits, so earlier attackers' types stay set.
  if (in.damage > 0.0 && unit.ai) unit.ai->attacked_by |= static_cast<std::int32_t>(other.type);
  if (in.reflected) announce_reflection(action, other);
  log_damage(action, subject, receiver, other, in);
  // Lines queued on the receiver follow its damage line. They are moved out and the list is
  // cleared, so none is shown twice.
  for (wstring_t& line : receiver.lines) add_show_log(*action.act, std::move(line));
  receiver.lines.clear();
  add_hit_reactions(action, subject, receiver, other, in, rest);
  const attack_params_t params(*action.record);
  release_conditions_on_hit(action, receiver, &params);
  if (!in.joint) {
    drain_tp_on_hit(action, subject, in);
    // A reflected hit sets off no counter skill, though the drains around it still run.
    if (!in.reflected) counter_skill_on_hit(action, in);
    drain_hp_on_hit(action, in);
  }
  request_transformation(receiver, in.damage);
  request_split_on_hit(action, in);
  request_call_on_hit(action, in);
  return true;
}

}  // namespace tovrane::battle::logic
