// Recovery and gauge effects: `repair_t`, `down_mtg_t`, `add_tp_t`, and the recovery-turning
// passive test.
#include "battle/logic/effect/classes/recovery_effects.h"

#include <cmath>
#include <cstdlib>

#include "battle/act/action.h"
#include "battle/act/hp_change.h"
#include "battle/logic/action_context.h"
#include "battle/logic/effect/helpers/display_changes.h"
#include "battle/logic/effect/helpers/skill_mask.h"
#include "battle/logic/effect/helpers/stat_values.h"
#include "battle/logic/meddling/relation.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/unit_sides.h"
#include "battle/system/system.h"
#include "data/info/floor_records.h"
#include "tlib/rounding.h"

namespace tovrane::battle::logic {
namespace {

// Raises or lowers HP and the party's gauges for three effects, and judges whether a recovery is
// turned around by the recipient's passives. The two effects that work target by target compute an
// amount, write the new value through the target's snapshot, record the change on the act's
// subject, then add log lines and voices. That order matters, because the lines and voices read
// back what the write and the record left behind. The third effect runs once after the targets,
// and only when one of them was damaged.
constexpr std::int32_t heal_turning_kind = 45;
constexpr std::int32_t heal_boost_kind = 115;
constexpr std::int32_t stat_source_immunity_kind = 68;
constexpr std::int32_t tp_loss_immunity_kind = 142;
constexpr std::uint8_t difficulty_spares_player = 0x20;

// Battle texts of the lines.
constexpr std::int32_t text_hp_gain = 16, text_hp_loss = 14;
constexpr std::int32_t text_mp_gain = 19, text_mp_loss = 18;
constexpr std::int32_t text_tp_gain = 10, text_tp_loss = 11;

// Reaction codes.
constexpr std::int32_t reaction_thanks = 37, reaction_hurt = 12, reaction_ally_down = 16, reaction_foe_down = 17;
constexpr std::int32_t reaction_pinch = 15, reaction_tp_empty = 34, reaction_tp_low = 33, reaction_tp_drained = 13;

// The bytes are compared only as zero or not, so units with party bytes 1 and 2 share a camp.
bool same_camp(const unit::unit_t& a, const unit::unit_t& b) { return (party_byte(a) == 0) == (party_byte(b) == 0); }

// The value is widened before its sign is dropped: -2147483648 has no positive int32, so it
// becomes 2147483648 and is then clamped to 2147483647.
std::int32_t magnitude(const double value) {
  return clamp_to_int32(std::llabs(static_cast<long long>(saturate_to_int32(value))));
}

// A line of battle text `id` with the unit's name and a number, at moment 4.
void log_number(act::action_t& action, const std::int32_t id, const unit::unit_t& unit, const std::int32_t number) {
  add_show_log(action, compose_unit_number_line(id, unit, number));
}

// The HP line: the shown change of the subject's HP record, when it has one.
void log_hp_change(act::action_t& action, const act::subject_t& subject, const unit::unit_t& unit) {
  // A change that touched only a gauge leaves no HP record and so prints no HP line.
  if (!subject.hp) return;
  const std::int32_t shown = act::hp_change_clamp(*subject.hp);
  log_number(action, shown >= 0 ? text_hp_gain : text_hp_loss, unit, magnitude(shown));
}

// The record's category (int32 at 0x0C).
std::int32_t record_category(const unit::unit_t& unit) {
  return unit.info != nullptr ? unit.info->field<std::int32_t>(0x0C) : 0;
}

// A percentage of the cap, truncated.
std::int64_t percent_of(const double value, const double cap) {
  // The cap must be above zero, which the caller checks. 41 of 200 is 20.5 percent and counts as
  // 20.
  return static_cast<std::int64_t>(saturate_to_int32(value / cap * 100.0));
}

}  // namespace

// The pairing of user and recipient picks which mask is read, and one entry naming the row is
// enough. The strength of the turn is not judged here; repair_t sums it from the rates.
bool heal_modifier_applies(const info::skillinf_t& row, const unit::unit_t& user, unit::unit_t& recipient) {
  if (!recipient.has_passive(heal_turning_kind)) return false;
  const bool same = same_camp(user, recipient);
  for (const auto& [entry, count] : recipient.collect_passives(heal_turning_kind)) {
    if (!skill_mask_misses(row, same ? entry->param(0) : entry->param(1))) return true;
  }
  return false;
}

// ---- repair_t ----

double repair_t::amount_for(const status_snapshot_t& target, bool& exact) const {
  const std::int32_t target_index = params->field<std::int32_t>(0x04);
  const std::int32_t source = params->field<std::int32_t>(0x08);
  exact = source == stat_default;
  if (exact) {
    const double v = source_stat_value(*this, target, stat_default, target_index, 0.0);
    // The comparison is written so that a NaN also falls to 1.
    return v >= 1.0 ? v : 1.0;
  }
  const double v = user_stat_value(*this, target, source, 0.0);
  const double scale = params->field<float>(0x14), offset = params->field<float>(0x18);
  const double factor = params->field<float>(0x1C);
  // With scale 0.5, offset 10, factor 2 and a source value of 100, this gives (50 + 10) * 2 = 120.
  double a = (scale * v + offset) * factor;
  if (a > 0.0 && user->unit->has_passive(heal_boost_kind)) {
    const bool boost_rows = (record->bytes[0x55] & 0x04) != 0;
    const info::passiveinf_t* applying = nullptr;
    for (const auto& [entry, count] : user->unit->collect_passives(heal_boost_kind)) {
      // Entries with parameter 2 equal to 1 boost only rows that carry bit 0x04 in byte 0x55.
      if (entry->param(2) == 1 && !boost_rows) continue;
      const std::int32_t pairing = entry->param(0);
      if ((pairing == 1 && source == 2) || (pairing == 2 && source == 3) || (pairing == 3 && source == 4)) {
        // Boosts do not stack: a later matching entry replaces an earlier one, so the collection's
        // order decides.
        applying = entry;
      }
    }
    // The proportional part works on the amount before the flat part: 120 with rate(1) 0.25 and
    // rate(0) 5 becomes 120 + 30 + 5 = 155.
    if (applying != nullptr) a = a + static_cast<double>(applying->rate(1)) * a + static_cast<double>(applying->rate(0));
  }
  // The result is at least 1, so a formula that comes out negative still heals; a loss can only
  // arise from the modifier in apply_to_target.
  return a >= 1.0 ? a : 1.0;
}

bool repair_t::apply_to_target(act::subject_t& subject, status_snapshot_t& target) {
  if (params == nullptr || subject.result < 2 || target.is_down() || is_neutral_unit(*target.unit)) return false;
  const std::int32_t target_index = params->field<std::int32_t>(0x04);
  bool exact = false;
  double amount = amount_for(target, exact);
  if (target_index == stat_target_hp && heal_modifier_applies(*record, *user->unit, *target.unit)) {
    double modifier = 0.0;
    for (const auto& [entry, count] : target.unit->collect_passives(heal_turning_kind)) {
      // Two counts of a rate of -0.5 add up to -1, which turns a recovery of 120 into a loss of
      // 120.
      modifier += static_cast<float>(count) * entry->rate(0);  // each term in single precision
    }
    // Rates that cancel out to zero leave the recovery as it was instead of wiping it out.
    if (modifier != 0.0) {
      amount *= modifier;
      // The exact branch has no floor at zero: 50 HP with an amount of -80 would end at -30 there.
      exact = false;
    }
  }
  const double old_value = user_stat_value(*this, target, target_index, 0.0);
  double new_value = 0.0;
  if (exact) {
    new_value = old_value + amount;
    // Matters when the old value is below zero: -5 plus 100 is lifted from 95 to 100.
    if (new_value < amount) new_value = amount;
  } else {
    // Only the magnitude is cut to a whole number before the sign returns, so gains and losses are
    // treated alike: -12.7 becomes -12.
    amount = std::copysign(static_cast<double>(saturate_to_int32(std::fabs(amount))), amount);
    new_value = old_value + amount;
    if (new_value < 0.0) new_value = 0.0;
  }
  write_stat_value(target, target_index, new_value);
  // The record gets the amount as asked, next to a new value that may have been stopped at zero.
  record_stat_change(subject, target, target_index, new_value, amount, old_value, false);
  log_hp_change(*act, subject, *target.unit);
  add_lines(subject, target);
  add_reactions(subject, target, amount, old_value, new_value);
  return true;
}

void repair_t::add_lines(act::subject_t& subject, const status_snapshot_t& target) const {
  if (!subject.resources) return;
  const std::int32_t target_index = params->field<std::int32_t>(0x04);
  const double mp_change = gauge_change_of(subject, stat_mp);
  const double tp_change = gauge_change_of(subject, stat_tp);
  // A changed MP gauge is reported even when the row aims at HP, but not when it aims at TP. An
  // unchanged one is reported, as a gain of 0, only when MP was the aim. The TP test below mirrors
  // this.
  if ((mp_change != 0.0 && target_index != stat_target_tp) || (mp_change == 0.0 && target_index == stat_target_mp)) {
    log_number(*act, mp_change >= 0.0 ? text_mp_gain : text_mp_loss, *target.unit, magnitude(mp_change));
  }
  if ((tp_change != 0.0 && target_index != stat_target_mp) || (tp_change == 0.0 && target_index == stat_target_tp)) {
    log_number(*act, tp_change >= 0.0 ? text_tp_gain : text_tp_loss, *target.unit, magnitude(tp_change));
  }
}

void repair_t::add_reactions(act::subject_t& subject, const status_snapshot_t& target, const double amount,
                             const double old_value, const double new_value) const {
  if (!speaks_reactions(subject, *target.unit) || (act->use_flag & 0x01) == 0) return;
  const unit::unit_t& healer = *user->unit;
  const bool same = same_camp(*target.unit, healer);
  if (amount >= 0.0) {
    // Thanks need another unit of the same camp as healer, with record category 1; healing oneself
    // stays silent.
    if (same && target.unit.get() != &healer && record_category(healer) == 1) subject.voices.push_back(reaction_thanks);
    return;
  }
  // A negative amount comes only from the HP modifier, so the old and new values below are HP and
  // can be measured against max_hp. The row bit silences just this voice, not the ones after it.
  if ((record->bytes[0x51] & 0x20) == 0) subject.voices.push_back(reaction_hurt);
  if (target.is_down()) {
    subject.voices.push_back(same ? reaction_ally_down : reaction_foe_down);
  } else if (target.max_hp > 0.0 && percent_of(new_value, target.max_hp) <= 20 &&
             percent_of(old_value, target.max_hp) > 20) {
    subject.voices.push_back(reaction_pinch);
  }
}

// ---- down_mtg_t ----

bool down_mtg_t::is_refused(const status_snapshot_t& target, const std::int32_t index) const {
  const std::int32_t immunity = context->source_info != nullptr ? stat_source_immunity_kind : tp_loss_immunity_kind;
  // Only the two TP indices have a holder, so lowering any other value is never refused. The
  // holder is the unit that loses the TP, which for the user's own TP is not the target.
  unit::unit_t* const holder = index == stat_tp ? user->unit.get() : index == stat_target_tp ? target.unit.get() : nullptr;
  if (holder == nullptr) return false;
  if (holder->has_passive(immunity)) return true;
  return (info::current_difficulty().difficulty_flags() & difficulty_spares_player) != 0 &&
         (holder->type & unit::type_bits::player) != 0;
}

void down_mtg_t::lower_user_tp(act::subject_t& subject, const double amount) {
  // The user's TP is the party's: only the player and its valets have it, and it is written
  // through the other side's index of the user's own entry.
  const double old_value = stat_value(*user, *user, stat_tp, 0.0);
  const double new_value = old_value - amount;
  write_stat_value(*user, stat_target_tp, new_value);
  const auto id = static_cast<gameid::UNIT_ID>(user->unit->id);
  // The subject in hand is preferred, then the first one in the act for the user. Without either,
  // the TP still drops but no change is recorded.
  act::subject_t* own = subject.unit == id ? &subject : nullptr;
  for (act::subject_t& s : act->subjects) {
    if (own == nullptr && s.unit == id) own = &s;
  }
  if (own != nullptr) record_stat_change(*own, *user, stat_target_tp, new_value, -amount, old_value, false);
}

bool down_mtg_t::apply_to_target(act::subject_t& subject, status_snapshot_t& target) {
  if (params == nullptr || subject.result < 2 || target.is_down() || is_neutral_unit(*target.unit)) return false;
  const std::int32_t index = params->field<std::int32_t>(0x00);
  const double amount = params->field<float>(0x14);
  if (is_refused(target, index)) return false;
  const bool stat_source = context->source_info != nullptr;
  const bool party_user = (party_byte(*user->unit) & 0x03) != 0;
  double old_value = 0.0, new_value = 0.0;
  if (index == stat_tp) {
    // For a user outside the party nothing is lowered, yet the target still counts as affected.
    if (party_user) lower_user_tp(subject, amount);
  } else {
    old_value = user_stat_value(*this, target, index, 0.0);
    new_value = old_value - amount;
    write_stat_value(target, index, new_value);
    record_stat_change(subject, target, index, new_value, -amount, old_value, false);
  }
  log_hp_change(*act, subject, *target.unit);
  if (!stat_source && amount > 0.0 && (index == stat_target_tp || (index == stat_tp && party_user))) {
    const unit::unit_t& loser = index == stat_tp ? *user->unit : *target.unit;
    log_number(*act, text_tp_loss, loser, magnitude(amount));
  }
  if (index == stat_target_tp && speaks_reactions(subject, *target.unit)) {
    const std::int64_t n = saturate_to_int32(new_value), o = saturate_to_int32(old_value);
    // Emptiness is tested first, so a drop from 15 to 0 speaks as empty and not as low. With a
    // stat source it speaks even if the TP was already gone.
    if (n <= 0 && (o > 0 || stat_source)) {
      subject.voices.push_back(reaction_tp_empty);
    } else if ((n <= 10 && o > 10) || (n <= 20 && o > 20)) {
      subject.voices.push_back(reaction_tp_low);
    } else if (stat_source) {
      subject.voices.push_back(reaction_tp_drained);
    }
  }
  target.status_refresh = true;
  return true;
}

// ---- add_tp_t ----

void add_tp_t::after_compute(const snapshot_list_t& targets, std::int32_t) {
  if (party_byte(*user->unit) == 0 || system == nullptr) return;
  const std::shared_ptr<unit::unit_t> player = system->player();
  if (!player) return;
  bool damaged = false;
  // One damaged target is enough, and the gain is given once however many there are.
  for (const auto& entry : targets) damaged = damaged || (entry && !(entry->dealt == 0.0));  // NaN counts
  if (!damaged) return;
  status_snapshot_t* entry = nullptr;
  for (const auto& t : targets) {
    // An entry already in the list is reused, so the player does not get a second snapshot beside
    // it.
    if (entry == nullptr && t && (party_byte(*t->unit) & 0x01) != 0) entry = t.get();
  }
  if (entry == nullptr) {
    // The resolver owns the list (never a constant one); the player's entry joins it.
    auto& owned = const_cast<snapshot_list_t&>(targets);
    entry = owned.emplace_back(std::make_unique<status_snapshot_t>(player)).get();
  }
  act::subject_t& subject = subject_for_unit(*act, *entry->unit);
  const std::int32_t gain = params_of(record)->field<std::int32_t>(0x00);
  const double old_value = user_stat_value(*this, *entry, stat_target_tp, 0.0);
  double new_value = old_value + gain;
  // The gain is signed: 5 TP with a gain of -8 stops at 0.
  if (new_value < 0.0) new_value = 0.0;
  write_stat_value(*entry, stat_target_tp, new_value);
  record_stat_change(subject, *entry, stat_target_tp, new_value, gain, old_value, false);
  // The line shows the change held by the record, so it must be read after record_stat_change.
  const double change = gauge_change_of(subject, stat_tp);
  log_number(*act, change >= 0.0 ? text_tp_gain : text_tp_loss, *entry->unit, magnitude(change));
}

}  // namespace tovrane::battle::logic
