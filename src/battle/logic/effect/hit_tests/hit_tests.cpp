// The hit tests of the effects that can miss and their shared memo.
#include "battle/logic/effect/hit_tests/hit_tests.h"

#include <cmath>
#include <optional>

#include "battle/logic/action_context.h"
#include "battle/logic/effect/hit_tests/capture_chance.h"
#include "battle/logic/unit_sides.h"
#include "data/drop/game_mode.h"
#include "data/info/skill_records.h"
#include "data/info/unit_records.h"
#include "data/item/containers/item_equip.h"
#include "data/item/containers/item_tables.h"
#include "data/random/xorshift_draws.h"
#include "data/state/tables/game_tables.h"

namespace tovrane::battle::logic {

namespace {

// Party byte: the player's unit; a unit captured without a roll or checks.
constexpr std::uint8_t kPlayerBit = 0x01;
constexpr std::uint8_t kSureCaptureBit = 0x02;
// Enemy byte: the classes that cannot be captured.
constexpr std::uint8_t kCaptureBlockBits = 0x06;
// Unit record byte 70: exempt from curses, appraisals and captures.
constexpr std::size_t kExemptByte = 70;
constexpr std::uint8_t kExemptBit = 0x02;
// Attack parameter block (the effect row from byte 32): byte 0 bit 0 allows the reaction evasion,
// byte 1 bit 3 makes the attack impossible to evade, byte 9 a signed evasion percentage.
constexpr std::size_t kReactionByte = 0;
constexpr std::uint8_t kReactionBit = 0x01;
constexpr std::size_t kSureHitByte = 1;
constexpr std::uint8_t kSureHitBit = 0x08;
constexpr std::size_t kEvasionPercentByte = 9;
// Effect row: the mode word (curses) or slot mask (equipment) and the rate.
constexpr std::size_t kModeWord = 32;
constexpr std::size_t kRateFloat = 52;
// The skill or item record: a non-zero word makes the attack impossible to evade.
constexpr std::size_t kUnevadableWord = 52;
// Item flags the curse scan reads: worn equipment, and its lock (the curse).
constexpr std::uint32_t kCurseScanBits = data::item_equipment | data::item_locked;
// Item identification bits and the item record's known mark (byte 68 bit 0).
constexpr std::uint32_t kAppraisalMask = 0x18;
constexpr std::uint32_t kAppraisalPartly = 0x08;
constexpr std::size_t kKnownByte = 68;
constexpr std::uint8_t kKnownBit = 0x01;
// Equipment slots the slot mask can name.
constexpr std::int32_t kEquipmentSlots = 3;

// An empty answer means the unit has not been tested yet, which must stay distinct from a stored
// 0, itself a valid result.
std::optional<std::int32_t> memo_lookup(const has_is_hit_t& hit, const unit::unit_t* unit) {
  const auto found = hit.hit_memo.find(unit);
  if (found == hit.hit_memo.end()) return std::nullopt;
  return found->second;
}

std::int32_t memo_store(has_is_hit_t& hit, const unit::unit_t* unit, const std::int32_t result) {
  hit.hit_memo[unit] = result;
  return result;
}

// Without a parameter block each byte reads 0: no sure hit, no reaction evasion and no evasion
// percentage.
std::uint8_t param_byte(const action_t& action, const std::size_t at) {
  const effect_params_t* const params = params_of(action.record);
  return params != nullptr ? params->bytes[at] : 0;
}

// A missing record gives NaN, which `resistance_roll` treats as taking hold, and which lets the
// curse and the appraisal skip their search of the belongings.
float effect_rate(const action_t& action) {
  return action.record != nullptr ? action.record->field<float>(kRateFloat) : std::nanf("");
}

std::int32_t effect_word(const action_t& action, const std::size_t at) {
  return action.record != nullptr ? action.record->field<std::int32_t>(at) : 0;
}

bool exempt_unit(const unit::unit_t& unit) {
  return unit.info != nullptr && (unit.info->bytes[kExemptByte] & kExemptBit) != 0;
}

// The resistance roll of a rate: NaN and 1 or more take hold, 0 or less never, else a draw.
std::int32_t resistance_roll(const float rate, const status_snapshot_t& target) {
  // 0 means the effect takes hold, 1 that it is resisted. Only a rate strictly between 0 and 1
  // draws from the stream; at 0.25 a draw of 0.2 gives 0, while a draw of exactly 0.25 gives 1.
  if (std::isnan(rate) || rate >= 1.0f) return 0;
  if (rate <= 0.0f) return 1;
  return rate > Xorshift::xorshift32_canonical(resistance_stream(target)) ? 0 : 1;
}

// A worn piece the curse can take: for mode 0 one already cursed, else one not yet cursed.
bool curse_candidate(const data::item_t& item, const std::int32_t mode) {
  if ((item.flags & data::item_equipment) == 0 || item.words[0] == 0) return false;
  return mode == 0 ? (item.flags & kCurseScanBits) == kCurseScanBits : (item.flags & data::item_locked) == 0;
}


}  // namespace

bool appraisal_candidate(const data::item_t& item) {
  if (item.id == 0) return true;
  // Under the mask 0x18 a state of 0x08 qualifies, while 0x10 and 0x18 do not. State 0 leaves the
  // choice to the item's record, and an item without a record qualifies.
  const std::uint32_t state = item.flags & kAppraisalMask;
  if (state == 0) return item.info == nullptr || (item.info->bytes[kKnownByte] & kKnownBit) == 0;
  return state == kAppraisalPartly;
}

namespace {

template <class Qualifies>
bool any_belonging(const Qualifies& qualifies) {
  for (const data::item_t& item : data::item_table(data::item_box::belongings).records) {
    if (qualifies(item)) return true;
  }
  return false;
}

// The steps the curse and the appraisal share once their own checks passed.
std::int32_t rate_test(has_is_hit_t& hit, status_snapshot_t& target, const float rate) {
  // The memo is read before rolling, so a unit tested again with the same memo gets its first
  // result and no second draw is made.
  if (const auto stored = memo_lookup(hit, target.unit_ptr)) return *stored;
  return memo_store(hit, target.unit_ptr, resistance_roll(rate, target));
}

// Whether any of the target's kind-0x69 passives evades the attack.
bool evaded_by_rate(unit::unit_t& unit, const std::uint8_t selector) {
  // The rates are added up and rolled once, not once per passive: two passives worth 0.25 each
  // give a single chance of 0.5.
  double sum = 0.0;
  unit.test_passives(evasion_rate_kind, evasion_sum_lambda(sum, selector));
  return floor_chance(sum);
}

std::int32_t evasion_result(status_snapshot_t& target, const action_t& attack, const reaction_check_t& reaction) {
  unit::unit_t& unit = *target.unit_ptr;
  // The order of the checks is the rule: a unit below 1.0 HP counts as evading even a sure hit,
  // and a sure hit passes over all the passives and the percentage. 1 stands for evaded, 0 for
  // hit.
  if (unit.hp_raw() < 1.0) return 1;
  if ((param_byte(attack, kSureHitByte) & kSureHitBit) != 0) return 0;
  const info::skillinf_t* const source = attack.context != nullptr ? attack.context->effective_skill() : nullptr;
  if (source != nullptr && source->field<std::int32_t>(kUnevadableWord) != 0) return 0;
  const std::uint8_t selector = param_byte(attack, kReactionByte);
  if (unit.has_passive(reaction_evasion_kind)) {
    // Marked before the reaction is asked, so the mark is left even when no evasion follows. The
    // reaction is also called when the selector bit is clear; that bit only decides whether its
    // code counts as an evasion.
    reaction_tested(target) = true;
    const std::int32_t code = reaction ? reaction(target) : reaction_none;
    if (code != reaction_none && (selector & kReactionBit) != 0) {
      evaded_by_reaction(target) = true;
      return 1;
    }
  }
  if (unit.has_passive(evasion_rate_kind) && evaded_by_rate(unit, selector)) {
    evaded_by_passive(target) = true;
    return 1;
  }
  // The byte is read as signed: 30 gives a chance of 0.3, while 0xF6 is -10 and `floor_chance`
  // turns it down without a draw.
  const auto percent = static_cast<std::int8_t>(param_byte(attack, kEvasionPercentByte));
  if (percent != 0 && floor_chance(percent / 100.0)) return 1;
  return 0;
}

std::int32_t capture_roll(unit::unit_t& unit, const capture_entry_t& entry) {
  const std::int32_t yielded = entry.capture->captured_as();
  // The counter belongs to what the capture yields, not to the target, so tries on different units
  // that yield the same id add up. `entry.capture` must not be null here; `capture_outcome` checks
  // that before a roll.
  std::int32_t& counter = data::lazy_change(data::game_tables().capture_attempts)[yielded];
  const std::int32_t tries = ++counter;
  // The current try is already counted, so with a limit of 3 the third one succeeds without a
  // draw.
  if (tries >= capture_try_limit(*entry.capture)) return capture_taken;
  const double p = capture_chance(*entry.capture, tries, unit.hp_raw(), unit.max_hp());
  if (p >= 1.0 || p > Xorshift::xorshift32_canonical(data::capture_stream())) return capture_taken;
  return unit.is_dying() ? capture_failed_dying : capture_failed;
}

}  // namespace

bool floor_chance(const double p) {
  // The negated test also turns away NaN. In these cases the generator is not moved, so an
  // impossible chance leaves later draws unchanged.
  if (!(p > 0.0)) return false;
  return Xorshift::xorshift32_chance(data::generator_a(), p);
}

data::floor_stream_t& resistance_stream(const status_snapshot_t& target) {
  return data::condition_stream(target.foe_class != 0);
}

// The larger of the allowed rates is added, not both: with rates 0.1 and 0.25, selector 3 adds
// 0.25, selector 1 adds 0.1 and selector 0 adds nothing. The predicate holds `sum` by reference,
// so `sum` must outlive it, and it always answers false because the total is its real result.
data::passive_predicate evasion_sum_lambda(double& sum, const std::uint8_t selector) {
  return [&sum, selector](const info::passiveinf_t& entry) {
    float value = 0.0f;
    if ((selector & 0x01) != 0 && entry.rate(0) > 0.0f) value = entry.rate(0);
    if ((selector & 0x02) != 0 && entry.rate(1) > value) value = entry.rate(1);
    sum += value;
    return false;
  };
}

bool warp_guard_filter(const info::passiveinf_t& entry) { return entry.param(0) != 0; }

std::int32_t attack_evasion_test(has_is_hit_t& hit, status_snapshot_t& target, const action_t& attack,
                                 const reaction_check_t& reaction) {
  // These marks sit on the target rather than in the memo, so an evasion noted once also answers
  // for a test that brings a different memo.
  if (evaded_by_reaction(target) || evaded_by_passive(target)) return 1;
  if (const auto stored = memo_lookup(hit, target.unit_ptr)) return *stored;
  return memo_store(hit, target.unit_ptr, evasion_result(target, attack, reaction));
}

std::int32_t curse_resist_test(has_is_hit_t& hit, status_snapshot_t& target, const action_t& curse) {
  unit::unit_t& unit = *target.unit_ptr;
  // The checks up to the rate test run on every call and are not stored; only the roll is
  // remembered. A change in HP or belongings can therefore still turn a later call into a 1.
  if (unit.hp_raw() < 1.0 || exempt_unit(unit)) return 1;
  const std::int32_t mode = effect_word(curse, kModeWord);
  // The guard passive works only against non-zero modes; mode 0, which looks for pieces already
  // cursed, goes past it.
  if (mode != 0 && unit.has_passive(curse_guard_kind)) return 1;
  const float rate = effect_rate(curse);
  if (!std::isnan(rate) && !any_belonging([mode](const data::item_t& item) { return curse_candidate(item, mode); })) {
    return 1;
  }
  return rate_test(hit, target, rate);
}

std::int32_t appraise_resist_test(has_is_hit_t& hit, status_snapshot_t& target, const action_t& appraise) {
  unit::unit_t& unit = *target.unit_ptr;
  if (unit.hp_raw() < 1.0 || exempt_unit(unit)) return 1;
  const float rate = effect_rate(appraise);
  // The same order as for the curse, without a mode or guard passive: one qualifying item among
  // the belongings is enough to go on to the roll.
  if (!std::isnan(rate) && !any_belonging(appraisal_candidate)) return 1;
  return rate_test(hit, target, rate);
}

std::int32_t capture_outcome(has_is_hit_t& hit, status_snapshot_t& target, const action_t& capture,
                             const capture_entry_t& entry) {
  unit::unit_t& unit = *target.unit_ptr;
  const std::uint8_t party = party_byte(unit);
  if ((party & kPlayerBit) != 0) return capture_impossible;
  // A sure capture skips every check in the block below, including the one for null entry
  // pointers. That holds because the last line then stores `capture_taken` without calling
  // `capture_roll`.
  const bool sure = (party & kSureCaptureBit) != 0;
  if (!sure) {
    // A unit with the same id as the user's own unit cannot be captured.
    if (capture.user != nullptr && capture.user->unit_ptr != nullptr && capture.user->unit_ptr->id == unit.id) {
      return capture_impossible;
    }
    if (data::game_mode_state().set_flag == 0) return capture_no_game_mode;
    if ((enemy_byte(unit) & kCaptureBlockBits) != 0) return capture_impossible;
    if (entry.capture == nullptr || entry.unit == nullptr) return capture_impossible;
  }
  // Besides the draw, the memo guards the try counter: `capture_roll` raises it on each call, so
  // asking twice about one target must not reach it twice.
  if (const auto stored = memo_lookup(hit, target.unit_ptr)) return *stored;
  return memo_store(hit, target.unit_ptr, sure ? capture_taken : capture_roll(unit, entry));
}

std::int32_t equipment_loss_test(has_is_hit_t& hit, status_snapshot_t& target, const action_t& action) {
  unit::unit_t& unit = *target.unit_ptr;
  if ((party_byte(unit) & kPlayerBit) == 0) return 1;
  const auto mask = static_cast<std::uint32_t>(effect_word(action, kModeWord));
  const data::item_container_t& bag = data::item_table(data::item_box::belongings);
  const std::int32_t key = unit.info != nullptr ? unit.info->id() : 0;
  bool removable = false;
  // A mask of 5 names slots 0 and 2. The loop ends at the first piece that can be taken off, since
  // one is enough for the test to go on.
  for (std::int32_t slot = 0; slot < kEquipmentSlots && !removable; ++slot) {
    if ((mask & (1u << slot)) == 0) continue;
    const std::size_t at = data::item_find_equipped_by_slot(bag, key, slot);
    // A position at or past the end means nothing was found in that slot, so it has to be checked
    // before the record is read.
    removable = at < bag.end_position() && data::item_can_unequip(bag, bag.records[at]) == data::item_ok;
  }
  if (!removable) return 1;
  if (const auto stored = memo_lookup(hit, target.unit_ptr)) return *stored;
  const float rate = effect_rate(action);
  // Without a rate the loss is certain; the 0 is stored so that later calls agree.
  if (std::isnan(rate)) return memo_store(hit, target.unit_ptr, 0);
  data::floor_state_for_change(data::battle_state());
  return memo_store(hit, target.unit_ptr, resistance_roll(rate, target));
}

}  // namespace tovrane::battle::logic
