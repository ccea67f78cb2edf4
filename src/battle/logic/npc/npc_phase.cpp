/*
 * Carries out the player's step and then the turns of the computer-controlled units, gathering
 * their orders in one list. run_npc_phase walks a table whose entries name a side phase (below 2
 * companions, otherwise enemies) and a pass; for each it runs a turn end that is due, selects
 * units, steps them and answers queued reactions. The helpers share npc_phase_state_t: acted_ids
 * keeps a unit from being selected again, and stop breaks off the walk. An entry repeats while its
 * steps achieve something. If the player has a system, a turnend_t order closes the list.
 */
#include "battle/logic/npc/npc_phase.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "battle/act/action.h"
#include "battle/act/order.h"
#include "battle/act/views.h"
#include "battle/logic/action_context.h"
#include "battle/logic/controllers/controllers.h"
#include "battle/logic/effect/capture/valet_joins.h"
#include "battle/logic/meddling/treatment_scopes.h"
#include "battle/logic/npc/npc_dispatch.h"
#include "battle/logic/phase/npc_phase_helpers.h"
#include "battle/logic/phase/reaction_facing.h"
#include "battle/logic/phase/step_walkers.h"
#include "battle/logic/records/act_orders.h"
#include "battle/logic/records/logic_types.h"
#include "battle/logic/records/reaction_entry.h"
#include "battle/logic/resolver/turn_routines.h"
#include "battle/logic/turn_end/drivers.h"
#include "battle/logic/turn_end/hp_change.h"
#include "battle/logic/unit_sides.h"
#include "battle/logic/view/room_scope.h"
#include "battle/logic/warp/mischance.h"
#include "battle/system/main.h"
#include "battle/system/services.h"
#include "battle/system/system.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit_cast.h"
#include "battle/unit/valet_unit.h"
#include "data/info/skill_records.h"
#include "data/info/unit_records.h"
#include "data/state/tables/floor_state.h"
#include "data/state/tables/game_tables.h"

namespace tovrane::battle::logic {
namespace {

constexpr std::int32_t repeat_passive = 127;          // a unit that acts again after the player's skill
constexpr std::uint8_t acts_at_once_bit = 0x40;       // unit record byte 69: acts when drained from the queue
constexpr std::uint8_t never_takes_turn_bit = 0x02;   // unit record byte 70
constexpr std::int32_t reaction_skill_low = 0x13000000;
constexpr std::int32_t reaction_skill_high = 0x13FFFFFF;

// Indices into turn_flags of the controller. The enemy turn reads the same array by bare number,
// where 2 is flag_waited_mark, so the values must stay in step.
enum turn_flag : std::size_t { flag_acted = 0, flag_waited = 1, flag_waited_mark = 2, flag_resting = 3 };

bool is_phase_enemy(const unit::unit_t& unit) { return unit::unit_cast<unit::enemy_unit_t>(unit) != nullptr; }
bool is_companion_unit(const unit::unit_t& unit) { return unit::unit_cast<unit::valet_unit_t>(unit) != nullptr; }
// Hit points are fractional, and a remainder below one counts as fallen: 0.4 is not alive.
bool unit_alive(const unit::unit_t& unit) { return unit.hp_now() >= 1.0; }
bool never_takes_turn(const unit::unit_t& unit) {
  return unit.info != nullptr && (unit.info->flags3() & never_takes_turn_bit) != 0;
}
ai_t* controller_of(unit::unit_t& unit) {
  auto* npc = unit::unit_cast<unit::npc_unit_t>(unit);
  return npc != nullptr ? &get_ai(*npc) : nullptr;
}
// Side phases 0 and 1 belong to the companions, 2 and above to the enemies; 1 and 3 are their
// extra-action phases.
bool side_matches(const unit::unit_t& unit, std::int32_t side_phase) {
  return side_phase < 2 ? is_companion_unit(unit) : is_phase_enemy(unit);
}

void clear_current_action(unit::unit_t& player) {
  auto* controlled = dynamic_cast<unit::player_unit_t*>(&player);
  if (controlled == nullptr) return;
  pc_t& pc = get_pc(*controlled);
  pc.current_action_id = 0;
  pc.current_action_record = nullptr;
  pc.current_action_flag = 0;
}

// The player's room scope again, into the player's action when there is one.
void redo_player_scope(npc_phase_state_t& state) {
  auto* player = dynamic_cast<unit::player_unit_t*>(state.player.get());
  if (player == nullptr) return;
  unit::sight_t view{};
  player->sight(view);
  const std::int32_t cell = unit_cell_index(*player);
  if (state.player_action) {
    room_scope_action(*state.player_action, *player, cell, view, false, true);
  } else {
    room_scope_orders(state.orders, *player, cell, view, false, true);
  }
}

// Whether the player, moved by another unit, now stands on a new cell with a trap under it.
bool moved_onto_trap(const npc_phase_state_t& state) {
  if (!state.player) return false;
  // A player still on the last recorded step cell has not newly arrived, so a trap there does not
  // count.
  if (unit_cell_index(*state.player) == state.system->last_step_cell) return false;
  return state.system->cells.any_in_rect(state.player->area(), is_trap_lambda());
}

// A successor joins for the ally that fell with a join request; it becomes the current actor.
void take_join_request(npc_phase_state_t& state) {
  if (unit::valet_unit_t* joined = answer_join_request(*state.system, state.orders)) {
    // Looked up in the unit map because current_actor needs the shared owner, which the raw
    // pointer does not provide.
    auto found = state.system->units.find(joined->id);
    if (found != state.system->units.end()) state.current_actor = found->second;
  }
}

// The pick-up under the player after its action moved it: true when the step is to be short.
bool pick_up_after_move(npc_phase_state_t& state, unit::unit_t& player) {
  if (state.system->logic == nullptr) return false;
  act_orders_t orders;
  // The list is lent by swapping instead of copying. Until it is swapped back state.orders is
  // empty, so nothing may be appended there in between.
  orders.entries.swap(state.orders);
  const bool result = state.system->logic->pick_up_and_report(orders, player);
  state.orders.swap(orders.entries);
  return result;
}

// Moved units' scope step into the player's action when there is one.
step_end_t scope_moved_units(npc_phase_state_t& state, const moved_units_t& moved, bool handle_now) {
  if (state.player_action) return run_scoped_steps(*state.player_action, moved, handle_now);
  return run_scoped_steps_to_orders(state.orders, moved, handle_now);
}

// Answers one queued reaction. `first` is the answer right after the player's action: every
// actor is answered as a computer-controlled unit and `reacted` is always set.
void answer_reaction(npc_phase_state_t& state, const reaction_entry_t& entry, bool first) {
  // Either unit can have gone since the request was queued; the request is then dropped.
  std::shared_ptr<unit::unit_t> actor = entry.reactor.lock();
  std::shared_ptr<unit::unit_t> target = entry.other.lock();
  if (!actor || !target) return;
  const info::skillinf_t* skill = entry.skill;
  // A request without its own skill uses the one in the actor's passive flag. The facing choice
  // has the last word: if it returns no skill, the reaction is called off before the actor is
  // turned.
  if (skill == nullptr) skill = actor->refresh_passive_flag().skill_record;
  const reaction_facing_t facing = choose_reaction_facing(*actor, *target, skill, entry.forced != 0);
  if (facing.skill == nullptr) return;
  action_context_t request(facing.skill, 0, target);
  request.targets = std::vector<std::int32_t>{target->id};
  request.announce_text = entry.announce;
  // Compared before dir is overwritten; afterwards the two would be equal and the turn would go
  // unreported.
  const bool turned = actor->dir != facing.facing;
  actor->dir = facing.facing;
  const bool player_actor = (party_byte(*actor) & 0x01) != 0;
  if (player_actor && !first) {
    run_unit_action_reset(state.orders, *actor, request, nullptr, turned);
    return;
  }
  const mischance_t traits = mischance_test(*actor, request);
  run_unit_action(state.orders, *actor, request, &traits, nullptr, turned);
  ai_t* ai = controller_of(*actor);
  if (first) {
    if (ai != nullptr && is_phase_enemy(*actor)) ai->seizing = false;
    state.reacted = true;
  } else if (is_companion_unit(*actor)) {
    if (ai != nullptr && state.side_phase >= 2) ai->seizing = false;
  } else if (is_phase_enemy(*actor)) {
    if (ai != nullptr && state.side_phase < 2) {
      ai->seizing = false;
      state.reacted = true;
    }
  }
}

// The first request that passes the screens, taken out of the queue; the rest stay.
std::unique_ptr<reaction_entry_t> take_first_reaction(reaction_queue_t& queue) {
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (!*it) continue;
    const reaction_entry_t& entry = **it;
    std::shared_ptr<unit::unit_t> actor = entry.reactor.lock();
    if (!actor || entry.other.expired()) continue;
    // Enemies pass with any skill or none. Another unit needs a skill inside the range: 0x13000005
    // passes, 0x14000000 does not.
    if (!is_phase_enemy(*actor)) {
      const std::int32_t id = entry.skill != nullptr ? entry.skill->id() : 0;
      if (entry.skill == nullptr || id < reaction_skill_low || id > reaction_skill_high) continue;
    }
    // Moved out before the erase destroys the slot and invalidates the iterator, which is not used
    // again.
    std::unique_ptr<reaction_entry_t> taken = std::move(*it);
    queue.erase(it);
    return taken;
  }
  return nullptr;
}

void answer_queued_reactions(npc_phase_state_t& state) {
  reaction_queue_t& queue = state.system->reaction_queue;
  while (!queue.empty()) {
    // Each entry leaves the queue before it is answered, so reactions raised by the answer can be
    // queued and are dealt with by this same loop.
    std::unique_ptr<reaction_entry_t> entry = std::move(queue.front());
    queue.pop_front();
    if (entry) answer_reaction(state, *entry, false);
  }
}

void drain_immediate_queue(npc_phase_state_t& state) {
  system_t& system = *state.system;
  if (!system.hi) return;
  // The pointer is tested again on each round because it belongs to the system and a step may
  // change it.
  while (system.hi && !system.hi->empty()) {
    const std::int32_t id = system.hi->front();
    system.hi->pop_front();
    // An id is used up even if its unit is gone, is not computer-controlled or lacks the
    // acts-at-once bit.
    auto found = system.units.find(id);
    if (found == system.units.end() || !found->second) continue;
    std::shared_ptr<unit::unit_t> unit = found->second;
    if (dynamic_cast<unit::npc_unit_t*>(unit.get()) == nullptr) continue;
    if (unit->info == nullptr || (unit->info->flags2() & acts_at_once_bit) == 0) continue;
    // Mode 0, pass 1 and no free movement: an enemy may act here but takes no grid step. The
    // result is booked as in an ordinary step, so a unit that acted is not selected again.
    run_npc_step(state, unit, 0, 1, true, false);
  }
  // Removed and not merely emptied, since run_npc_phase() takes an existing queue as a reason to
  // repeat the entry.
  system.hi.reset();
}

// The extra-action grant of side phase 1 or 3: true when a unit was granted.
bool grant_extra_actions(npc_phase_state_t& state, std::int32_t side_phase) {
  bool granted = false;
  std::vector<std::shared_ptr<unit::unit_t>> units;
  for (const auto& [id, unit] : state.system->units) {
    if (unit && side_matches(*unit, side_phase)) units.push_back(unit);
  }
  for (const std::shared_ptr<unit::unit_t>& unit : units) {
    const std::int32_t phase = unit->passive_pair_27();
    ai_t* ai = controller_of(*unit);
    if (phase == 0 || ai == nullptr || ai->seizing) continue;
    // The sign sets the terms: a negative value grants the extra action only to a unit that has
    // not acted, a positive one also after an action, and zero was skipped above.
    if (phase < 0 && ai->turn_flags[flag_acted]) continue;
    ++state.system->order_sequence;
    // Carried across the reset because the enemy turn reads this mark in its extra action, to tell
    // a unit that has already made a step.
    const bool waited_mark = ai->turn_flags[flag_waited_mark];
    ai->reset_turn();
    ai->turn_flags[flag_waited_mark] = waited_mark;
    // Without this select_units() would pass the unit over as already done.
    state.acted_ids.erase(unit->id);
    granted = true;
  }
  // A grant makes the side's turn end due again, and the following entry of the same side phase
  // then runs it.
  if (granted) {
    if (side_phase == 1) {
      state.system->ally_phase_due = true;
    } else {
      state.system->enemy_phase_due = true;
    }
  }
  return granted;
}

// The side's turn ends, when its pending flag is raised.
void side_turn_end(npc_phase_state_t& state, std::int32_t side_phase, bool short_table) {
  system_t& system = *state.system;
  // A reference to the system's own flag: clearing it lets the turn end run once, even if the
  // entry repeats, until the flag is raised anew.
  bool& pending = side_phase < 2 ? system.ally_phase_due : system.enemy_phase_due;
  if (!pending) return;
  pending = false;
  std::vector<std::shared_ptr<unit::unit_t>> candidates;
  std::vector<std::shared_ptr<unit::unit_t>> turn_end_only;
  const bool extra = side_phase == 1 || side_phase == 3;
  for (const auto& [id, unit] : system.units) {
    if (!unit || !side_matches(*unit, side_phase)) continue;
    if (side_phase >= 2 && never_takes_turn(*unit)) continue;
    ai_t* ai = controller_of(*unit);
    if (ai != nullptr && ai->turn_flags[flag_resting]) continue;
    // In an extra phase the passive pair sorts the units: above 0 a full turn end, below 0 just
    // the hit-point changes further down, 0 neither.
    if (extra && !npc_phase_candidate_test(turn_end_only, unit)) continue;
    candidates.push_back(unit);
  }
  const std::shared_ptr<unit::unit_t> source = state.last_actor.lock();
  for (const std::shared_ptr<unit::unit_t>& unit : candidates) {
    if (side_phase < 2) {
      valet_turn_end(*unit, state.orders, source, !short_table);
    } else {
      enemy_turn_end(*unit, state.orders, source);
    }
  }
  for (const std::shared_ptr<unit::unit_t>& unit : turn_end_only) {
    hp_change_t change;
    // Stopped time is passed on as a skip for enemies only; companions get their changes
    // regardless.
    const bool skip = side_phase < 2 ? false : system.time_stopped();
    turn_end_hp_changes(*unit, state.orders, source, change, hp_parts_floor_objects, skip);
    apply_hp_change(state.orders, *unit, change, source);
  }
}

// The units of the side that may take a turn in this entry, in the side's order.
std::vector<std::weak_ptr<unit::unit_t>> select_units(npc_phase_state_t& state, std::int32_t side_phase) {
  std::vector<std::weak_ptr<unit::unit_t>> selected;
  for (const auto& [id, unit] : state.system->units) {
    if (!unit || !side_matches(*unit, side_phase)) continue;
    if (never_takes_turn(*unit)) continue;
    ai_t* ai = controller_of(*unit);
    const std::uint8_t party = party_byte(*unit);
    // A resumed phase begins with a fresh state, so acted_ids knows nothing of steps made before.
    // The controller's flags keep those units from a second turn.
    if ((party & 0x01) == 0 && state.resume && ai != nullptr &&
        (ai->turn_flags[flag_acted] || ai->turn_flags[flag_waited])) {
      continue;
    }
    if (ai != nullptr && ai->turn_flags[flag_resting] && enemy_byte(*unit) != 0) continue;
    if ((party & 0x02) == 0 && unit->controller_flag() < 0) continue;
    if (state.acted_ids.contains(unit->id)) continue;
    // Kept as weak pointers, so a unit removed during another's step is skipped later instead of
    // being kept alive by the list.
    selected.push_back(unit);
  }
  // Stable sorting leaves units that rank equal in the order of the map, which keeps the turn
  // order repeatable.
  if (selected.size() >= 2) {
    if (side_phase < 2) {
      std::stable_sort(selected.begin(), selected.end(), valet_phase_order_t(*state.system));
    } else {
      std::stable_sort(selected.begin(), selected.end(), enemy_phase_order_t(*state.system));
    }
  }
  return selected;
}

// Whether the unit repeats its step after the player's skill (passive 127 naming that skill).
bool repeats_after_player_skill(npc_phase_state_t& state, unit::unit_t& unit) {
  if (!unit_alive(unit) || !state.player_action || !unit.has_passive(repeat_passive)) return false;
  std::vector<phase_unit_entry_t> entries;
  for (const act::subject_t& subject : state.player_action->subjects) {
    // Only the two low bits of display are passed on: 0x07 arrives as 3.
    entries.push_back({static_cast<std::int32_t>(subject.unit), static_cast<std::uint8_t>(subject.display & 0x03u)});
  }
  const std::int32_t skill_id = state.player_action->skill.id();
  return unit.test_passives(repeat_passive, npc_phase_passive_filter(entries, skill_id, unit));
}

// The unit steps of one entry; true when a step made orders or the step was stopped.
void run_unit_steps(npc_phase_state_t& state, const std::vector<std::weak_ptr<unit::unit_t>>& units,
                    std::int32_t pass, std::size_t count_before) {
  for (const std::weak_ptr<unit::unit_t>& weak : units) {
    std::shared_ptr<unit::unit_t> unit = weak.lock();
    if (!unit) continue;
    unit_step_result_t step = step_unit(state, unit, pass, true, count_before);
    // Result 1 can earn a second full step through the passive. Result 2 earns one in pass 2 with
    // may_act off, so the action choice is not offered first again. A fallen unit gets neither.
    if (step.result == 1 && repeats_after_player_skill(state, *unit)) {
      step = step_unit(state, unit, pass, true, count_before);
    } else if (step.result == 2 && unit_alive(*unit)) {
      step = step_unit(state, unit, 2, false, count_before);
    }
    // Stops as soon as there are new orders. The entry is then repeated with a fresh selection, so
    // the remaining units are chosen and sorted by the changed state.
    if (step.made_orders || state.stop) break;
  }
}

}  // namespace

bool has_deferred_action(const system_t& system) {
  std::shared_ptr<main_t> running = system.main.lock();
  return running && running->deferred_action != nullptr;
}

bool npc_phase_candidate_test(std::vector<std::shared_ptr<unit::unit_t>>& turn_end_only,
                              const std::shared_ptr<unit::unit_t>& unit) {
  const std::int32_t phase = unit->passive_pair_27();
  if (phase == 0) return false;
  if (phase > 0) return true;
  turn_end_only.push_back(unit);
  return false;
}

unit_step_result_t step_unit(npc_phase_state_t& state, const std::shared_ptr<unit::unit_t>& unit, std::int32_t pass,
                             bool may_act, std::size_t count_before) {
  // Mode 2 is used throughout the extra phases, 1 for the regular step of a unit whose passive
  // pair is not zero, and 0 for the rest.
  std::int32_t mode = 0;
  if (state.side_phase == 1 || state.side_phase == 3) {
    mode = 2;
  } else if (unit->passive_pair_27() != 0) {
    mode = 1;
  }
  const std::int32_t result = run_npc_step(state, unit, mode, pass, may_act, true);
  // count_before dates from the start of the entry, so orders added by earlier units of the same
  // entry count as well.
  return {result, state.orders.size() > count_before};
}

std::int32_t run_npc_step(npc_phase_state_t& state, const std::shared_ptr<unit::unit_t>& unit, std::int32_t mode,
                          std::int32_t pass, bool may_act, bool may_move_freely) {
  state.current_actor = unit;
  take_join_request(state);
  // Has to come before the step: collect_moved_units() compares with this snapshot, and old
  // positions would report earlier moves a second time.
  refresh_position_snapshot(state.snapshot, *state.system);
  npc_turn_inputs_t inputs;
  inputs.move_mode = mode;
  inputs.phase_kind = pass;
  inputs.may_act = may_act;
  inputs.may_move_freely = may_move_freely;
  inputs.lead_pending = state.reacted && is_companion_unit(*unit);
  act_orders_t orders;
  // From here until the swap back state.orders is empty. take_join_request() writes to that list
  // and therefore runs earlier.
  orders.entries.swap(state.orders);
  std::int32_t result = 0;
  if (state.player) {
    result = run_npc_turn(orders, &state.player_action, *unit, *state.player, inputs);
  }
  state.orders.swap(orders.entries);
  // Any nonzero result uses up the unit's turn. A mere step sets both waiting flags but, unlike an
  // action, leaves last_actor and acted_any as they were.
  if (result != 0) {
    state.reacted = false;
    ai_t* ai = controller_of(*unit);
    if (result < 0) {
      if (ai != nullptr) ai->turn_flags[flag_waited] = ai->turn_flags[flag_waited_mark] = true;
    } else {
      state.last_actor = state.current_actor;
      state.acted_any = true;
      if (ai != nullptr) ai->turn_flags[flag_acted] = true;
    }
    if (ai != nullptr) ai->attacked_by = 0;
    state.acted_ids.insert(unit->id);
  }
  const moved_units_t moved = collect_moved_units(state.snapshot);
  bool player_moved = false;
  if (!moved.empty()) {
    player_moved = std::any_of(moved.begin(), moved.end(), [](const auto& entry) {
      return entry.second.unit && (party_byte(*entry.second.unit) & 0x01) != 0;
    });
    const step_end_t end = scope_moved_units(state, moved, false);
    if (end == step_end_t::player_redo) {
      // -1 marks a player scope that is still owed. An action settles it just below; after a mere
      // step it stays open, so one redo can serve the moves of several units.
      state.step_state = -1;
    } else if (end == step_end_t::player_took_part) {
      state.step_state = 0;
    }
  }
  if (result > 0 && state.step_state == -1) {
    redo_player_scope(state);
    state.step_state = 0;
  }
  // Ends more than this step: run_unit_steps() leaves its list and run_npc_phase() leaves the
  // table.
  if (player_moved && moved_onto_trap(state)) state.stop = true;
  return result;
}

order_list run_npc_phase(unit::unit_t& player_unit, const order_step_t& step, bool single_pass, bool resume) {
  npc_phase_state_t state;
  state.system = player_unit.system;
  state.resume = resume;
  // Without a system nothing is run, and the returned list lacks even the closing order.
  if (state.system == nullptr) return {};
  system_t& system = *state.system;
  // The map's own reference; a player outside the map is referred to without ownership.
  const auto found = system.units.find(player_unit.id);
  // The second form owns nothing, so last_actor and current_actor set from such a player lock to
  // null.
  state.player = found != system.units.end() && found->second.get() == &player_unit
                     ? found->second
                     : std::shared_ptr<unit::unit_t>(std::shared_ptr<void>(), &player_unit);
  // One fifth more than the number of units: 10 units reserve 12 places.
  const std::size_t reserve = system.units.size() * 120 / 100;
  if (state.orders.capacity() < reserve) state.orders.reserve(reserve);
  clear_current_action(player_unit);
  state.snapshot = take_position_snapshot(system);

  if (step && !resume) {
    system.reaction_queue.clear();
    {
      // Lives until the end of this block, so it covers the player's step and the first reaction
      // but not the turns of the other units.
      std::shared_ptr<meddling_scope_t> as_usual = treat_meddling_as_usual();
      state.current_actor = state.player;
      std::int32_t flick = 0;
      if (step(state.orders, state.player_action, flick)) {
        state.acted_any = true;
        state.last_actor = state.player;
        if (flick == 1) auto_item_action(state.orders, player_unit);
      }
      const moved_units_t moved = collect_moved_units(state.snapshot);
      if (!moved.empty() && scope_moved_units(state, moved, true) == step_end_t::player_took_part) {
        // A pick-up shortens the phase: the single table is used and the enemies' turn does not
        // end.
        state.pick_up_result = pick_up_after_move(state, player_unit);
      }
      if (std::unique_ptr<reaction_entry_t> first = take_first_reaction(system.reaction_queue)) {
        answer_reaction(state, *first, true);
      }
    }
  }
  state.acted_ids.insert(player_unit.id);

  // On a resume the player's step is not run, so the player's turn must not be counted a second
  // time.
  if (resume) state.player_turn_ends = false;
  if (state.pick_up_result) state.enemy_turn_ends = false;
  bool short_step = state.pick_up_result || single_pass;
  std::span<const phase_entry_t> table = short_step ? std::span<const phase_entry_t>(single_phase_table)
                                                    : std::span<const phase_entry_t>(npc_phase_table);
  // With a deferred action waiting the table is empty and no unit gets a turn. The closing order
  // is still appended, with both its flags false.
  if (has_deferred_action(system)) {
    short_step = true;
    state.player_turn_ends = state.enemy_turn_ends = false;
    table = {};
  }

  // An entry repeats while its steps make orders; a unit whose step makes orders without a result
  // would be selected again and again, so the repeats of one entry are bounded.
  const std::size_t repeat_limit = 4 * (system.units.size() + 1);
  std::size_t repeats = 0;
  // Starts outside the table, so the first entry counts as a new one.
  std::size_t repeated_entry = table.size();
  std::size_t p = 0;
  while (p < table.size()) {
    if (p != repeated_entry) repeats = 0;
    repeated_entry = p;
    const phase_entry_t entry = table[p];
    state.side_phase = entry.side_phase;
    // An enemy's reaction matters to the companions' phases; if it is still unused when the
    // enemies' side begins, it lapses.
    if (state.reacted && entry.side_phase >= 2) state.reacted = false;
    drain_immediate_queue(state);
    // A result other than -1 ends the walk, yet the closing work after the loop still runs.
    if (data::latest_result().result != -1) break;
    if (state.stop) {
      short_step = true;
      state.enemy_turn_ends = false;
      break;
    }
    if (entry.pass == extra_action_grant_pass) {
      // A grant leads on to the side's next entry. Without one the rest of this side phase is
      // passed over: for side phases 1, 1, 1, 2 the walk goes from the first entry straight to the
      // fourth.
      if (grant_extra_actions(state, entry.side_phase)) {
        ++p;
      } else {
        do {
          ++p;
        } while (p < table.size() && table[p].side_phase == entry.side_phase);
      }
      continue;
    }
    // Runs before the selection, so units are chosen by the state the turn end leaves. The short
    // table is recognised by its length, so the two phase tables must differ in size.
    side_turn_end(state, entry.side_phase, table.size() == single_phase_table.size());
    const std::vector<std::weak_ptr<unit::unit_t>> units = select_units(state, entry.side_phase);
    if (units.empty()) {
      ++p;
      continue;
    }
    const std::size_t count_before = state.orders.size();
    const std::size_t acted_before = state.acted_ids.size();
    // Requests queued before the steps are dropped, so the answers that follow belong to the steps
    // of this entry.
    system.reaction_queue.clear();
    run_unit_steps(state, units, entry.pass, count_before);
    answer_queued_reactions(state);
    // Progress shows in three ways: an existing queue of units that act at once, new orders, or
    // new ids in acted_ids, which also catches a step that finished without an order.
    const bool repeat = system.hi != nullptr || state.orders.size() > count_before ||
                        state.acted_ids.size() > acted_before;
    if (!repeat || ++repeats >= repeat_limit) ++p;
  }

  // Settles a scope still owed by the last steps before spawns and floor effects add their orders.
  if (state.step_state == -1 && state.player) {
    redo_player_scope(state);
    state.step_state = 0;
  }
  if (!short_step && !system.time_stopped()) {
    run_spawn_check(state);
    end_alert_countdown(state);
    end_silence_countdown(state);
    const std::shared_ptr<unit::unit_t> source = state.current_actor.lock();
    floor_effect_orders(system, state.orders, source.get());
  }
  // A spawn asks for the player's room scope again.
  if (state.step_state == -1 && state.player) {
    redo_player_scope(state);
    state.step_state = 0;
  }
  if (state.player_turn_ends) ++system.pc;
  if (state.enemy_turn_ends) {
    // The enemy turn reads this counter as its turn number, so raising it ages the notes: a
    // blocker noted before becomes usable afterwards.
    ++system.en;
    clear_current_action(player_unit);
  }
  auto close = std::make_shared<act::turnend_t>();
  // Copied once the flags are final, so the closing order reports the same ends of turn that the
  // counters above were raised for.
  close->flag = state.player_turn_ends;
  close->reset_move_pace = state.enemy_turn_ends;
  state.orders.push_back(std::move(close));
  return std::move(state.orders);
}

}  // namespace tovrane::battle::logic
