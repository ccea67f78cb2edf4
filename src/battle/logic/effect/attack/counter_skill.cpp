// The counter skill: a receiver's kind-46 passive strikes back at the attack's user with the
// attack rows and condition rows of the skill it names.
#include <cstdlib>
#include <functional>
#include <memory>

#include "battle/act/action.h"
#include "battle/act/hp_change.h"
#include "battle/logic/action_context.h"
#include "battle/logic/controllers/skill_lookup.h"
#include "battle/logic/effect/attack/attack_terms.h"
#include "battle/logic/effect/attack/on_hit.h"
#include "battle/logic/effect/conditions/condition_effects.h"
#include "battle/logic/effect/effect_rows.h"
#include "battle/logic/effect/helpers/display_changes.h"
#include "battle/logic/effect/helpers/stat_values.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/records/logic_types.h"
#include "data/text/bt_text.h"

namespace tovrane::battle::logic {
namespace {

// Filters the receiver's kind-46 entries by race and damage and runs each that passes. A run
// queues its message twice, then applies attack rows, then condition rows, with the receiver as
// the attacker and the attack's user as the target. The message's gates are set by what those rows
// do, so it has to be queued first. A presentation follows only if an attack row ran.
constexpr std::int32_t attack_type = 2, condition_type = 4;
constexpr std::int32_t text_counter_named = 173;
constexpr std::int32_t presentation_family = 0x23000000;

// The counter's message, logged twice, each copy with a switch of its own: a copy whose gate
// is set stays silent; a copy without a gate always shows.
struct counter_copies_t {
  std::shared_ptr<bool> first;
  std::shared_ptr<bool> second;
  act::show_log_t<4>* first_line = nullptr;
  bool done = false;  // the nullification line was logged

  static void switch_off(const std::shared_ptr<bool>& gate) {
    if (gate) *gate = true;
  }
  // A missing gate counts as not on, although such a copy is shown, so code asking this question
  // treats an ungated copy as already settled.
  static bool is_on(const std::shared_ptr<bool>& gate) { return gate && !*gate; }
};

counter_copies_t queue_counter_message(act::action_t& act, const std::int32_t text, const unit::unit_t& receiver) {
  counter_copies_t copies;
  // Without a text both gates and `first_line` stay null; every later `is_on` test then fails, so
  // the null line is never touched.
  if (text == 0) return copies;
  const wstring_t line = compose_unit_line(text, receiver);
  copies.first = std::make_shared<bool>(false);
  copies.second = std::make_shared<bool>(false);
  copies.first_line = add_show_log(act, wstring_t(line));
  copies.first_line->keep = copies.first;
  add_show_log(act, wstring_t(line))->keep = copies.second;
  return copies;
}

// The nullification line of a counter's condition: while both copies of the counter's message
// are on, the first copy's switch is dropped (it always shows) and the line is logged for the
// user once.
std::function<void(const wstring_t&)> counter_message_once(act::action_t& act, counter_copies_t& copies,
                                                          const status_snapshot_t& user) {
  // The act, the copies and the user are captured by reference, so the function must not outlive
  // them; `run_counter` keeps its copies longer than each condition that holds it.
  return [&act, &copies, &user](const wstring_t& line) {
    if (copies.done || !counter_copies_t::is_on(copies.first) || !counter_copies_t::is_on(copies.second)) return;
    // Both the line's pointer and the local one are dropped: the first makes the copy show for
    // good, the second makes `is_on` fail from here on.
    copies.first_line->keep.reset();
    copies.first.reset();
    add_show_log(act, wstring_t(line))->actor = user.unit;
    copies.done = true;
  };
}

// One attack row of the counter skill against the user.
void counter_attack(action_t& action, status_snapshot_t& receiver, status_snapshot_t& user,
                    const info::skillinf_t& row, const info::passiveinf_t& entry, const std::int32_t skill) {
  damage_inputs_t in;
  in.attacker = &receiver;
  in.source = {nullptr, receiver.unit.get()};
  in.target = &user;
  in.record = &row;
  in.target_hp = current_hp_of(user);
  const double damage = compute_attack_damage(in).damage;
  // 80 hit points less 30 writes 50 and records a change of -30. Nothing is clamped here, so 20
  // less 30 hands on -10.
  const double hp = in.target_hp - damage;
  write_stat_value(user, stat_target_hp, hp);
  act::subject_t& subject = subject_for_unit(*action.act, *user.unit);
  record_hp_change(user, subject, hp, -damage);
  unit::unit_t& target = *user.unit;
  if (damage > 0.0 && target.ai) target.ai->attacked_by |= static_cast<std::int32_t>(receiver.unit->type);
  if (entry.bytes[0x1D] != 0 && target.hp_now() < 1.0) user.responsible = receiver.unit;
  if (entry.bytes[0x1C] != 0 && subject.hp) {
    const std::int32_t shown = act::hp_change_clamp(*subject.hp);
    // INT32_MIN has no positive counterpart, so it is shown as INT32_MAX; -30 is shown as 30.
    const std::int32_t size = shown == INT32_MIN ? INT32_MAX : std::abs(shown);
    const bool named = find_bt_text(1, skill) != nullptr;
    // A loss or a change of 0 names the skill if it has a name text; a gain, or a skill without
    // one, falls back to the plain lines.
    wstring_t line = named && shown <= 0
                         ? compose_bt_line(text_counter_named,
                                           [&](bt_message_t& message) {
                                             message.bttext_expand(bt_tag_skill, &bt_text_wide(find_bt_text(1, skill)), bt_colour_skill);
                                             message.replace_num_tag(size);
                                           })
                         : compose_unit_number_line(shown > 0 ? attack_text_hp_gain : attack_text_hp_loss, target, size);
    add_show_log(*action.act, std::move(line))->actor = user.unit;
  }
  if (damage > 0.0 && record_bit(target, 0x46, 0x20) && target.hp_now() < 1.0) subject.voices.push_back(attack_reaction_ally_down);
}

// One kind-46 entry: the skill's attack rows, then its condition rows.
void run_counter(action_t& action, status_snapshot_t& receiver, status_snapshot_t& user,
                 const info::passiveinf_t& entry) {
  const std::int32_t skill_id = entry.param(0);
  const skill_info_range_t skill = find_skill_info(skill_id);
  // Leaves before the message is queued, so an unknown skill shows nothing.
  if (!skill.known()) return;
  const effect_row_list_t rows = skill_effect_list(*skill.first);
  counter_copies_t copies = queue_counter_message(*action.act, entry.param(2), *receiver.unit);
  bool attacked = false;
  // A pass of its own, so damage comes before conditions whatever the row order, and `attacked` is
  // settled for the second pass.
  for (const info::skillinf_t* row : rows) {
    if (row->effect_type() != attack_type) continue;
    counter_attack(action, receiver, user, *row, entry, skill_id);
    attacked = true;
  }
  // Silences the first copy and leaves the second to show. It also rules out the nullification
  // line, which needs both copies on.
  if (attacked) counter_copies_t::switch_off(copies.first);
  for (const info::skillinf_t* row : rows) {
    if (row->effect_type() != condition_type) continue;
    action_context_t context(skill.first);
    condition_t giver(*action.act, receiver, *action.shared, context, *row, nullptr);
    giver.nullified_line = counter_message_once(*action.act, copies, user);
    act::subject_t& subject = subject_for_unit(*action.act, *user.unit);
    if (!giver.apply_conditions(subject, user)) continue;
    if (!attacked || !copies.second || !counter_copies_t::is_on(copies.first)) {
      counter_copies_t::switch_off(copies.first);
    } else {
      counter_copies_t::switch_off(copies.second);
    }
  }
  const std::int32_t presentation = skill.first->field<std::int32_t>(0x08);
  // The top byte is the family: 0x23000105 masks to 0x23000000 and is skipped, 0x24000105 is
  // shown.
  if (!attacked || presentation == 0 || (presentation & static_cast<std::int32_t>(0xFF000000)) == presentation_family) return;
  auto effect = std::make_unique<act::singly_so>();
  effect->effect_id = presentation;
  effect->origin = user.unit->area();
  effect->figure = static_cast<gameid::UNIT_ID>(user.unit->id);
  effect->target = user.unit->area();
  effect->offset = 1.0;
  action.act->suborders.push_back(std::move(effect));
}

}  // namespace

void counter_skill_on_hit(action_t& action, const resolve_inputs_t& in) {
  const attack_params_t params(*action.record);
  if (!params.p0(0x01) || params.p1(0x02) || action.lead_record != nullptr) return;
  if (action.context != nullptr && action.context->source_info != nullptr) return;
  // The roles come from the side being resolved: whoever received the damage strikes back at the
  // other, and both pointers must be set.
  status_snapshot_t& receiver = *in.receiver;
  status_snapshot_t& user = *in.other;
  if (user.unit->ai && user.unit->ai->chain_depth > 0) return;
  if (!receiver.unit->has_passive(counter_skill_kind)) return;
  const std::int32_t race = unit_race(*user.unit);
  for (const auto& [entry, count] : receiver.unit->collect_passives(counter_skill_kind)) {
    // Race 0 in the entry accepts any user.
    if (entry->param(1) != 0 && entry->param(1) != race) continue;
    // Byte 0x1E lets an entry answer a hit without damage. The negated comparison also turns away
    // a NaN.
    if (entry->bytes[0x1E] == 0 && !(in.damage > 0.0)) continue;
    run_counter(action, receiver, user, *entry);
  }
}

}  // namespace tovrane::battle::logic
