// Traps and exits the player meets underfoot: whether they fire, what the player sees of them,
// their skill, and the protection items that negate them.
#include <cmath>
#include <memory>
#include <optional>

#include "battle/system/system.h"
#include "battle/turn/log_batch.h"
#include "battle/unit/cell_index.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"
#include "data/bridge/data_io.h"
#include "data/config/bt_config.h"
#include "data/info/skill_records.h"
#include "data/item/containers/item_tables.h"
#include "data/random/xorshift_draws.h"

namespace tovrane::battle {

namespace {

// Kind 3 still works while time is stopped; kind 4 is the one that can be passed by, avoided or
// negated by an item.
enum : std::int32_t { kTriggerTrapKind = 3, kTriggerPitKind = 4 };
// Behaviour 1 runs the skill, 2 asks the question, 3 drops the player and then asks, and 4 runs
// the skill before doing the same as 3. Value 0, which a cancel or a spent protection item sets,
// does none of these.
enum : std::int32_t {
  kTriggerSkillBehaviour = 1,
  kTriggerAskBehaviour = 2,
  kTriggerTellBehaviour = 3,
  kTriggerSkillThenTell = 4
};
constexpr std::uint8_t kRevealWhenFired = 0x01;  // record byte 71
constexpr std::uint8_t kRemoveWhenFired = 0x02;
constexpr std::uint8_t kExitPause = 0x04;
constexpr std::int32_t kProtectionPassive = 0x46;
constexpr std::int32_t kAvoidChanceEntry = 30;  // battle configuration
constexpr std::int32_t kAvoidedVoice = 13;
constexpr std::int32_t kProtectedVoice = 14;
constexpr std::int32_t kTimeStoppedText = 0xf7;
constexpr std::int32_t kProtectedText = 0x77;
constexpr std::int32_t kAvoidedText = 0x78;
constexpr std::int32_t kPassedByText = 0x80;
constexpr double kExitPauseSeconds = 0.8;
constexpr double kNotFiredPause = 0.333333;
constexpr double kFallSeconds = 0.5;

// What the record says the object does; the trigger may clear parts of it.
struct trap_plan_t {
  std::int32_t kind = 0;
  std::int32_t behaviour = 0;
  std::int32_t effect = 0;         // shown on the player
  std::int32_t second_effect = 0;  // shown at the player's cells
  std::uint8_t flags = 0;
  std::int32_t voice = 0;
  double pause = 0.0;
  bool fired = true;

  // Leaves flags, voice and pause alone, so a trap that misses is still removed or revealed as its
  // record says.
  void cancel() { behaviour = effect = second_effect = 0; }
};

// The offsets must match the record's layout. The plan is a copy, so trigger_lower can clear parts
// of it for one step without changing the record.
trap_plan_t read_plan(const info::unitinf_t& record) {
  trap_plan_t plan;
  plan.kind = record.type();
  plan.behaviour = record.field<std::int32_t>(20);
  plan.effect = record.field<std::int32_t>(24);
  plan.second_effect = record.field<std::int32_t>(28);
  plan.flags = record.bytes[71];
  return plan;
}

// A protection entry's value: the float rounded to the nearest integer is 0. NaN and values
// beyond the integers count as not 0.
bool protection_value_is_zero(const float value) {
  if (!std::isfinite(value) || std::fabs(value) >= 2147483648.0f) return false;
  // In the default rounding mode ties go to the even integer, so 0.5 and -0.5 count as 0, while
  // 0.6 becomes 1 and does not.
  return std::nearbyint(value) == 0.0f;
}

// Whether an avoidable trap fires: the configured avoidance roll, moved by the modifier.
bool avoidable_trap_fires(system_t& system, unit::unit_t& player) {
  const double p = btconfig_double(kAvoidChanceEntry, 0.0);
  const bool avoid_roll = xorshift_chance(system.generator, p);
  double modifier = 0.0;
  sum_condition_rates(player, modifier);
  system.sum_ally_condition_rates(modifier);
  // The modifier can only overturn the first roll, in the direction of its sign. If
  // xorshift_chance hits with the given probability, p = 0.2 makes the trap fire at 0.8 with no
  // modifier, at 0.8 * 0.75 = 0.6 with -0.25, and at 0.8 + 0.2 * 0.25 = 0.85 with 0.25. The second
  // draw is made only when the sign calls for it, so the number of draws varies.
  if (!avoid_roll) {
    if (modifier >= 0.0) return true;
    return modifier < 0.0 && !xorshift_chance(system.generator, -modifier);
  }
  return modifier > 0.0 && xorshift_chance(system.generator, modifier);
}

// Spends one unit of the first protection item the player carries: the item as it was, or none.
std::optional<data::item_t> spend_protection(unit::unit_t& player) {
  data::item_container_t& bag = data::item_table_for_change(data::item_box::belongings);
  for (const auto& [record, count] : player.collect_passives(kProtectionPassive)) {
    // Only an entry whose bonus rounds to 0 names a protection item; its passive_skill() is then
    // the item id to look for in the bag.
    if (!protection_value_is_zero(record->protector_bonus())) continue;
    const std::int32_t id = record->passive_skill();
    for (data::item_t& item : bag.records) {
      if (item.id != id || item.is_locked_worn()) continue;
      // Copied before the erase because the caller still needs the item for its log line. The
      // return below ends the loop at once, so it does not go on over records the erase may have
      // changed.
      const data::item_t spent = item;
      if (!data::item_erase(bag, item, false)) player.drop_caches();
      return spent;
    }
  }
  return std::nullopt;
}

}  // namespace

main_t::floor_step_result_t main_t::trigger_lower(unit::ltrap_t& trap, unit::unit_t& player, log_batch_t& batch,
                                                  const bool indirect) {
  floor_step_result_t result;
  if (trap.info == nullptr || system->presentation == nullptr) return result;
  presentation_services_t& presentation = *system->presentation;
  const info::unitinf_t& record = *trap.info;
  trap_plan_t plan = read_plan(record);
  if (plan.behaviour == 5 || plan.behaviour == 7) return result;

  // Kinds other than 3 end here with a sound and one log line; the result carries the chain, while
  // popup and restart keep their defaults.
  if (system->time_stopped() && plan.kind != kTriggerTrapKind) {
    result.chain = presentation.root_chain();
    presentation.push(result.chain, presentation.se(u"se001", 1.0f));
    batch.add_lines(kTimeStoppedText, [&](bt_message_t& text) { text.categorized_name_colored(record.id()); }, false);
    return result;
  }

  // The order of the tests matters: an indirect trigger makes no avoidance roll, and an item is
  // spent only on a trap that would otherwise have fired. A player with the passive but no
  // matching item takes the trap in full.
  if (plan.kind == kTriggerPitKind) {
    if (indirect) {
      plan.fired = false;
      batch.drop_last_message();
      batch.add_named_lines(kPassedByText, trap);
      plan.cancel();
    } else if (!avoidable_trap_fires(*system, player)) {
      plan.fired = false;
      plan.cancel();
      plan.voice = kAvoidedVoice;
      batch.add_named_lines(kAvoidedText, trap);
    } else if (player.has_passive(kProtectionPassive)) {
      if (const std::optional<data::item_t> spent = spend_protection(player)) {
        // Unlike cancel(), this keeps both effects, so the trap is seen going off but its skill or
        // question is skipped.
        plan.behaviour = 0;
        plan.voice = kProtectedVoice;
        batch.add_lines(kProtectedText, [&](bt_message_t& text) { data::format_item_name_count(text, *spent); }, false);
      }
    }
  }

  // A cancelled or protected plan has behaviour 0 and fails this range test, so voice 14 is not
  // overwritten. The pause counts only together with a second effect, the one place that pushes
  // it.
  if (plan.behaviour >= kTriggerAskBehaviour && plan.behaviour <= kTriggerSkillThenTell &&
      (plan.flags & kExitPause) != 0) {
    plan.pause = kExitPauseSeconds;
    plan.voice = kAvoidedVoice;
  }

  // What the player sees, on one chain.
  chain_t chain;
  if (plan.effect != 0) chain = presentation.play_orders(presentation.effect_action(player, plan.effect));
  // Also covers play_orders handing back an empty chain, so the pushes below have a chain to go
  // on.
  if (!chain) chain = presentation.root_chain();
  if (plan.voice != 0) {
    presentation.push(chain, presentation.wait_time(0.0));
    presentation.push(chain, presentation.voice(player.id, plan.voice));
  }
  if (plan.second_effect != 0) {
    // The token ties the two chains together: the second chain waits on it until the first has
    // shown the effect, sat out the pause and released it.
    const auto token = std::make_shared<int>(0);
    presentation.push(presentation.second_chain(), presentation.wait_watch(token));
    presentation.push(chain, presentation.effect_at(plan.second_effect, player.area()));
    presentation.push(chain, presentation.wait_time(plan.pause));
    presentation.push(chain, presentation.release_at(token));
  }
  // Removal wins when both bits are set: flags 0x03 erase the trap and skip the reveal. The cell
  // index changes now, while the erase seen by the player is queued on the chain. The trap object
  // is still used below, so it must outlive its entry in the index.
  if ((plan.flags & kRemoveWhenFired) != 0) {
    presentation.push(chain, presentation.erase_actor(trap.id));
    system->cells.erase_id(trap.id);
    system->cells.bump();
  } else if ((plan.flags & kRevealWhenFired) != 0) {
    trap.ext = false;
    presentation.push(chain, presentation.fade_in(trap.id));
  }
  result.chain = chain;

  switch (plan.behaviour) {
    case kTriggerSkillBehaviour:
      // A negative code from the skill is passed up as a restart. Behaviour 4 ignores the code and
      // goes on to the question.
      if (run_lower_skill(trap, player, batch, plan.fired) < 0) result.restart = true;
      return result;
    case kTriggerSkillThenTell:
      run_lower_skill(trap, player, batch, plan.fired);
      [[fallthrough]];
    case kTriggerAskBehaviour:
    case kTriggerTellBehaviour:
      break;
    default:
      return result;
  }
  if (plan.fired) {
    const std::int32_t behaviour = record.field<std::int32_t>(20);
    if (behaviour == kTriggerTellBehaviour || behaviour == kTriggerSkillThenTell) {
      presentation.push(chain, presentation.end_regard());
      presentation.push(chain, presentation.drop(player.id, kFallSeconds, u"sc183"));
    }
    result.popup = ask_lower_question(chain, trap, player, batch);
  } else {
    const auto token = std::make_shared<int>(0);
    presentation.push(chain, presentation.wait_time(kNotFiredPause));
    presentation.push(chain, presentation.release_at(token));
    presentation.push(presentation.second_chain(), presentation.wait_watch(token));
  }
  return result;
}

// Returns 0 when there is nothing to resolve, which the caller does not take for a restart because
// it tests for a negative code. The trap and its skill share one id.
std::int32_t main_t::run_lower_skill(unit::ltrap_t& trap, unit::unit_t&, log_batch_t& batch, const bool fired) {
  if (trap.info == nullptr || system->logic == nullptr) return 0;
  const info::skillinf_t* const skill = info::skillinf_find(trap.info->id());
  if (skill == nullptr || skill->id() != trap.info->id()) return 0;
  const logic_services_t::lower_resolution_t resolved =
      system->logic->resolve_lower_action(trap, *trap.info, *skill, fired);
  if (!resolved.orders.empty() && system->presentation != nullptr) {
    logic::act_orders_t orders;
    // The lines collected so far go in first, so they come before the skill's own orders. Without
    // orders or a presentation they stay in the batch.
    batch.move_lines_to(orders);
    orders.append(resolved.orders);
    system->presentation->play_orders(orders);
  }
  return resolved.code;
}

}  // namespace tovrane::battle
