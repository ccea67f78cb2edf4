// The turn-end drivers.
#include "battle/logic/turn_end/drivers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "battle/act/order.h"
#include "battle/act/orders/orders.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/effect/capture/departures.h"
#include "battle/logic/orders/unit_change_orders.h"
#include "battle/logic/records/act_orders.h"
#include "battle/logic/records/dp_result.h"
#include "battle/logic/turn_end/condition_advance.h"
#include "battle/logic/turn_end/enemy_specials.h"
#include "battle/logic/turn_end/floor_timers.h"
#include "battle/logic/turn_end/hp_change.h"
#include "battle/logic/unit_sides.h"
#include "battle/system/battle_flags.h"
#include "battle/system/floor_keys.h"
#include "battle/system/system.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/valet_unit.h"
#include "data/config/bt_config.h"
#include "data/info/floor_records.h"
#include "data/info/skill_records.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/global_object.h"
#include "core/sound/voice_table.h"

namespace tovrane::battle::logic {

// The fall and DP orders (`logic/falls/`, a folder above this one).
void push_unhide(order_list& orders, unit::unit_t& unit, const std::shared_ptr<unit::unit_t>& source);
void record_player_fall(const unit::unit_t* killer, unit::unit_t& player, std::int32_t reason,
                        const killer_descriptor_t* descriptor);
void push_dead_to_hide(order_list& orders, unit::valet_unit_t& valet, const std::shared_ptr<unit::unit_t>& co_actor,
                       std::int32_t variant);
void push_dead_to_hide_all(order_list& orders, unit::unit_t* killer, unit::unit_t& fallen, std::int32_t reason,
                           const std::shared_ptr<unit::unit_t>& co_actor, std::int32_t variant, bool hide);
void make_change_dp(order_list& orders, const unit::unit_t& player, std::int32_t dp,
                    const std::shared_ptr<unit::unit_t>& co_actor);
void push_change_dp(unit::player_unit_t& player, order_list& orders, float delta,
                    const std::shared_ptr<unit::unit_t>& co_actor);
dp_result_t decay_dp(unit::unit_t& unit);

namespace {

// Difficulty flag byte (offset 0xC0).
constexpr std::uint8_t difficulty_damage_cap = 0x10;
// When set, the turn end leaves out `hunger_step`; starvation damage at zero TP still applies.
constexpr std::uint8_t difficulty_no_hunger = 0x20;
// The dungeon's rule bits (`floor_keys_t::mode`): bit 0x04 the dungeon's hunger rule.
constexpr std::int32_t dungeon_hunger_rule = 0x04;
constexpr std::uint32_t special_floor_exempt_type = 2;
constexpr std::int32_t fallen_variant = 1;

// A result of -1 stands for a battle not yet decided.
bool battle_has_result() { return data::latest_result().result != -1; }

const info::difficultyinf_t& difficulty_of(const system_t* system) {
  return system != nullptr && system->difficulty != nullptr ? *system->difficulty : info::current_difficulty();
}
std::uint8_t difficulty_flags(const system_t* system) { return difficulty_of(system).difficulty_flags(); }

// The sum is formed in 64 bits and clamped, so the highest integer plus 1 stays the highest
// instead of wrapping.
std::int32_t saturating_add(const std::int32_t a, const std::int64_t b) {
  const std::int64_t sum = static_cast<std::int64_t>(a) + b;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}
std::int32_t truncate_to_int(const double value) {
  // NaN has to go first: it would pass through the clamp, and casting it to an integer is
  // undefined.
  if (std::isnan(value)) return 0;
  return static_cast<std::int32_t>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

// The kind-10 maximum rule over one unit's passives.
void apply_hunger_passives(unit::unit_t& unit, std::int32_t& amount) {
  for (const auto& [passive, count] : unit.collect_passives(hunger_passive_kind)) {
    const std::int64_t raised = static_cast<std::int64_t>(passive->param(1)) * count;
    // The first parameter is a floor, the second an addition per count. An amount of 20 with
    // parameters 40 and 5 and a count of 2 is raised to 30, then lifted to 40. Each passive works
    // on the amount the previous one left.
    amount = std::max(passive->param(0), saturating_add(amount, raised));
  }
}

bool advance_two_generators(ai_t& controller) {
  controller.randoms[0].next();
  controller.randoms[1].next();
  return true;
}

// The unit's turn decision once, in mode 0; its orders join the list.
void take_turn_once(unit::npc_unit_t& unit, order_list& orders) {
  // The decision fills its own list, which is then appended, so its orders follow those already
  // pushed and keep their sequence.
  act_orders_t decided;
  turn_context_t context;
  unit.take_turn(decided, false, context);
  orders.insert(orders.end(), decided.entries.begin(), decided.entries.end());
}

// Parts that cancel to a total of 0 still count as a change.
bool holds_change(const hp_change_t& record) { return record.total != 0 || !record.parts.empty(); }

void push_voice(order_list& orders, const unit::unit_t& player, const std::shared_ptr<unit::unit_t>& source,
                const std::int32_t line) {
  auto voice = std::make_shared<act::speak_t>(0);
  address_units(*voice, player, source, true);
  voice->speech = std::make_shared<const std::vector<sound::voice_t>>(
      std::vector<sound::voice_t>{{static_cast<std::uint32_t>(line), 0, static_cast<std::uint32_t>(player.id)}});
  orders.push_back(std::move(voice));
}

// The voice line of the TP falling from `before` to `after`, 0 for none.
std::int32_t tp_voice_line(const std::int32_t before, const std::int32_t after) {
  // From 1 to 0 gives the starving line; from 21 to 20 or from 11 to 10 the hungry one. From 15 to
  // 14 crosses no threshold and stays silent.
  if (after <= 0 && before > 0) return tp_starving_voice;
  if ((after >= 1 && after <= 10 && before > 10) || (after >= 11 && after <= 20 && before > 20)) return tp_hungry_voice;
  return 0;
}

// The player's recovery, hunger and starvation of a turn (steps taken only from the second turn
// end on, while the player stands and lacks passive 24).
void player_recovery(unit::unit_t& player, system_t* system, order_list& orders,
                     const std::shared_ptr<unit::unit_t>& source, hp_change_t& record) {
  const double base = base_hp_of(record, player);
  std::int32_t& watch = data::global_object().tp_watch;
  // The inner maximum keeps the upper bound from falling below 0, which `std::clamp` requires.
  const std::int32_t now = std::clamp(unit::player_tp(), 0, std::max(btconfig_int(3, 1), 0));
  // Compares with the value stored by the previous recovery step, so it must come before the
  // overwrite. A stored 50 and a present 60 mean TP was gained, and that turn costs no hunger.
  const bool tp_rose = watch < now;
  watch = now;
  const bool final_floor = system != nullptr && (system->floor_mode.layout_key & last_flag) != 0;
  const bool special = final_floor && system->floor_mode.floor_type() != special_floor_exempt_type;
  // On a special floor the factor starts at 2, so the player loses HP there even with TP left; at
  // zero TP that has not just risen it reaches 3.
  double factor = special ? 2.0 : 0.0;
  // Without a system the hunger resets write to this local.
  std::int32_t no_counter = 0;
  std::int32_t& hunger = system != nullptr ? system->hunger_counter : no_counter;
  // TP is tested before `hunger_step` runs, so the turn that uses up the last point still
  // recovers; starvation begins with the next one.
  if (unit::player_tp_now() <= 0) {
    if (!tp_rose) {
      factor += 1.0;
      hunger = 0;
    }
  } else {
    if (tp_rose) {
      hunger = 0;
    } else if ((difficulty_flags(system) & difficulty_no_hunger) == 0) {
      hunger_step(player, orders, source);
    }
    if (!special) add_natural_recovery(player, base);
  }
  if (factor > 0.0) add_starvation_damage(player, base, factor);
  std::int32_t whole = take_whole_hp(player);
  if (whole == 0) return;
  // Under the cap a loss of 7 becomes 1; gains are left alone.
  if ((difficulty_flags(system) & difficulty_damage_cap) != 0 && whole < -1) whole = -1;
  record.total = saturating_add(record.total, whole);
  if (whole < 0) {
    // A cause of death recorded earlier in the turn end is kept. Starvation is named only when no
    // other cause is there.
    if (record.death_kind == hp_death::none) record.death_kind = hp_death::starvation;
    // Only losses are listed as parts; a recovery shows in the total alone.
    record.parts.push_back(whole);
  }
}

}  // namespace

void hunger_step(unit::unit_t& player, order_list& orders, const std::shared_ptr<unit::unit_t>& source) {
  system_t* const system = player.system;
  std::int32_t amount = btconfig_int(108, 20);
  bool companion = false;
  if (system != nullptr) {
    // The companions' passives are applied first, then the flat surcharge, then the player's own,
    // so a floor set by a companion's passive is still raised by the surcharge.
    system->for_each_ally([&](const std::shared_ptr<unit::unit_t>& ally) {
      companion = true;
      apply_hunger_passives(*ally, amount);
    });
  }
  // Added once however many companions there are: with the fallback values, 20 becomes 30 for one
  // companion or three.
  if (companion) amount = saturating_add(amount, btconfig_int(109, 10));
  apply_hunger_passives(player, amount);
  const info::difficultyinf_t& difficulty = difficulty_of(system);
  if (system != nullptr && (system->floor_mode.mode & dungeon_hunger_rule) != 0) {
    // The product is cut to a whole number and held at or above the difficulty's minimum. An
    // amount of 30 with a configured 0.5 becomes 45.
    amount = std::max(difficulty.tp_minimum(), truncate_to_int((1.0 + btconfig_double(110, 0.0)) * amount));
  }
  const double factor = difficulty.tp_rate();
  // The rate is an offset from 1: a rate of -0.5 turns 45 into 22, unless the minimum is higher. A
  // rate of 0 skips the step, and with it the minimum.
  if (factor != 0.0) amount = std::max(difficulty.tp_minimum(), truncate_to_int((1.0 + factor) * amount));

  if (system == nullptr) return;
  system->hunger_counter = saturating_add(system->hunger_counter, amount);
  // With the fallback threshold of 200 and 20 a turn, the tenth step costs one TP.
  if (system->hunger_counter < btconfig_int(111, 200)) return;
  // The counter restarts at 0 and any excess is dropped: 190 plus 30 costs one TP, and the 20
  // beyond the threshold are not carried over.
  system->hunger_counter = 0;
  const std::int32_t before = unit::player_tp_now();
  unit::set_player_tp(saturating_add(unit::player_tp(), -1));
  // Read back after the change, so the voice line follows the value actually in force.
  const std::int32_t after = unit::player_tp_now();
  auto tp = std::make_shared<act::change_tp_t>(0);
  address_units(*tp, player, source, true);
  tp->figure = static_cast<gameid::UNIT_ID>(player.id);
  tp->tp = unit::player_tp();
  tp->tp_max = unit::player_tp_max();
  tp->animate = false;
  orders.push_back(std::move(tp));
  if (const std::int32_t line = tp_voice_line(before, after); line != 0) push_voice(orders, player, source, line);
}

void player_turn_end(unit::unit_t& player, order_list& orders, const std::shared_ptr<unit::unit_t>& source) {
  if (battle_has_result()) return;
  log_t& controller = get_unit_log(player);
  // The old flag is kept before it is set: at the first turn end the DP gain and the recovery
  // below are left out, and they begin with the second.
  const bool previously_ended = controller.turn_end_seen;
  controller.turn_end_seen = true;
  system_t* const system = player.system;

  // Conditions advance first, so the countdowns, HP changes and passive checks after them see the
  // unit without the conditions that ran out.
  condition_turn_end(player, orders, source, false);
  time_stop_countdown(player, orders, source.get());
  loss_countdown(player, orders, source.get());
  periodic_drop(player, orders, source.get());

  const dp_result_t decay = decay_dp(player);
  if (decay.changed) {
    make_change_dp(orders, player, decay.dp, source);
    push_valet_departures(orders, player, decay.units, source);
  }

  // The record gathers the HP changes of the whole turn end, recovery and starvation included, and
  // is applied once at the bottom. A gain and a loss in the same turn are thus settled together.
  hp_change_t record;
  turn_end_hp_changes(player, orders, source, record, hp_parts_all, false);

  // A turn in which the DP decayed brings no gain; otherwise an ally must be present.
  if (previously_ended && system != nullptr && system->any_ally(true) && !decay.changed) {
    if (auto* const own = dynamic_cast<unit::player_unit_t*>(&player)) {
      push_change_dp(*own, orders, static_cast<float>(system->tp_amount_unit()), source);
    }
  }

  battle_flags_t* const flags = system != nullptr ? system->flags.get() : nullptr;
  // A negative value is a one-time mark: it is turned into 1, the hunger counter restarts and this
  // turn's recovery step is skipped. `system` cannot be null here, since `flags` came from it.
  if (flags != nullptr && flags->mirrored() < 0) {
    flags->set_mirrored(1);
    system->hunger_counter = 0;
  } else if (previously_ended && !player.has_passive(no_turn_recovery_passive) && player.hp_raw() >= 1.0) {
    player_recovery(player, system, orders, source, record);
  }

  if (!holds_change(record)) return;
  const bool no_recovery = flags != nullptr && flags->mirrored() != 0;
  // Only a positive total is cancelled; losses go through.
  if ((no_recovery || player.has_passive(no_healing_passive)) && record.total > 0) record.total = 0;
  // Checked again because cancelling the gain may have left nothing to apply, while a record with
  // parts is still carried out.
  if (!holds_change(record)) return;
  // A true return is treated as the player's fall, recorded without a killer unit but with the
  // record's cause and descriptor.
  if (apply_hp_change(orders, player, record, source)) {
    push_unhide(orders, player, source);
    record_player_fall(nullptr, player, record.death_kind, &record.killer);
  }
}

void valet_turn_end(unit::unit_t& companion, order_list& orders, const std::shared_ptr<unit::unit_t>& source,
                    const bool full) {
  if (battle_has_result()) return;
  hp_change_t record;
  auto* const npc = dynamic_cast<unit::npc_unit_t*>(&companion);
  // Without `full`, or for a unit that is no NPC, only the HP changes run: no decision, no ageing
  // of conditions, no recovery.
  if (full && npc != nullptr) {
    ai_t& controller = get_ai(*npc);
    controller.meddle_cells.clear();
    const bool previously_ended = controller.turn_end_seen;
    controller.turn_end_seen = true;
    // Both generators step before the decision, so the unit decides on the advanced state.
    advance_two_generators(controller);
    take_turn_once(*npc, orders);
    condition_turn_end(companion, orders, source, false);
    turn_end_hp_changes(companion, orders, source, record, hp_parts_all, false);
    if (previously_ended && !companion.has_passive(no_turn_recovery_passive) && companion.hp_raw() >= 1.0) {
      const double base = base_hp_of(record, companion);
      // Companions regenerate only while the party has TP.
      if (unit::player_tp() > 0) add_natural_recovery(companion, base);
      // Called even when the party has no TP and nothing was added above.
      const std::int32_t whole = take_whole_hp(companion);
      if (whole != 0) {
        // The same cap as for the player: a loss greater than 1 counts as 1.
        const bool capped = (difficulty_flags(companion.system) & difficulty_damage_cap) != 0 && whole < -1;
        record.total = saturating_add(record.total, capped ? -1 : whole);
        if (whole < 0 && record.death_kind == hp_death::none) record.death_kind = hp_death::starvation;
      }
    }
  } else {
    turn_end_hp_changes(companion, orders, source, record, hp_parts_all, false);
  }
  if (!holds_change(record)) return;
  if (apply_hp_change(orders, companion, record, source)) {
    push_unhide(orders, companion, source);
    // The orders for a fallen unit need the valet type; another kind of companion gets only the
    // unhide order.
    if (auto* const valet = dynamic_cast<unit::valet_unit_t*>(&companion)) {
      push_dead_to_hide(orders, *valet, source, fallen_variant);
    }
  }
}

void enemy_turn_end(unit::unit_t& enemy, order_list& orders, const std::shared_ptr<unit::unit_t>& source) {
  // The notice goes out before the check for a result, so it is sent even when the battle is
  // already decided.
  auto notice = std::make_shared<act::on_enemy_t>(0);
  address_units(*notice, enemy, source, true);
  orders.push_back(std::move(notice));
  if (battle_has_result()) return;
  auto* const npc = dynamic_cast<unit::npc_unit_t*>(&enemy);
  const bool time_stopped = enemy.system != nullptr && enemy.system->time_stopped();
  if (npc != nullptr) {
    ai_t& controller = get_ai(*npc);
    controller.turn_end_seen = true;
    // The generators step and the cells are cleared even while time is stopped; only the dormancy
    // check, the wait count and the decision are held back.
    advance_two_generators(controller);
    controller.meddle_cells.clear();
    if (!time_stopped) {
      // A true return ends the turn end here: the wait count, conditions, HP changes and level
      // check are all skipped.
      if (enemy.has_passive(dormancy_kind) && enemy_dormancy(*npc, orders, source)) return;
      if (controller.wait_count > 0) --controller.wait_count;
      take_turn_once(*npc, orders);
    }
  }
  // Stopped time is passed as `skip`: kind-135 conditions are still given back, but none ages.
  condition_turn_end(enemy, orders, source, time_stopped);
  hp_change_t record;
  turn_end_hp_changes(enemy, orders, source, record, hp_parts_all, time_stopped);
  if (holds_change(record) && apply_hp_change(orders, enemy, record, source)) {
    push_unhide(orders, enemy, source);
    push_dead_to_hide_all(orders, nullptr, enemy, 0, source, fallen_variant, false);
  }
  // Stands outside the HP branch, so it runs whether or not the enemy has just fallen.
  if ((enemy_byte(enemy) & 0x02) != 0) boss_level_change(enemy, orders, source);
}

}  // namespace tovrane::battle::logic
