/*
 * Runs one valet's turn as a row of stages that share a valet_turn_t. After sight and flags are
 * read, a regroup request is checked and the surroundings are surveyed; then following, acting and
 * placing are tried in that order, and the first that moves or acts ends the turn. The order
 * matters because later stages read flags that earlier ones leave behind, such as settled for
 * placing and eligible for a put-off action. The controller keeps the tracking marks, the leader
 * cell and the alternating value from one turn to the next.
 */
#include "battle/logic/npc/valet_turn.h"

#include <algorithm>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/geometry/rect_geometry.h"
#include "battle/logic/meddling/treatment_scopes.h"
#include "battle/logic/npc/action_choice.h"
#include "battle/logic/npc/valet_terms.h"
#include "battle/logic/records/logic_types.h"
#include "battle/logic/registry/walk_bodies.h"
#include "battle/logic/restrictions/action_restrictions.h"
#include "battle/logic/warp/warpable.h"
#include "battle/stratum/floor.h"
#include "battle/stratum/grid.h"
#include "battle/system/system.h"
#include "battle/unit/hug.h"
#include "battle/unit/valet_unit.h"
#include "data/state/tables/global_object.h"

namespace tovrane::battle::logic {

namespace {

// Both sides count, the unit that holds and the unit that is held.
bool in_a_hug(const unit::unit_t& unit) { return unit.hold != nullptr || unit.lock_held_by() != nullptr; }

// The controller's alternating value, cleared first when the unit lacks the passive that keeps it.
std::int32_t read_alternate_turn(unit::valet_unit_t& valet, ai_t& ai) {
  if (ai.alternate_turn != 0 && !valet.has_passive(28)) ai.alternate_turn = 0;
  return ai.alternate_turn;
}

// The marks record which counts have been answered; read_regroup_request takes a request as new
// only while the counter differs from its mark.
void note_tracking_counters(ai_t& ai) {
  const data::global_object_t& tracking = data::global_object();
  ai.tracking_mark_a = tracking.step_count;
  ai.tracking_mark_b = tracking.step_count_b;
}

// The action choice of the valet with the turn's arguments; a result that acted notes the
// tracking counters.
std::int32_t attempt_valet_action(valet_turn_t& turn, warpable_t& warp, const action_choice_options& options) {
  const std::int32_t result = choose_npc_action(turn.orders.entries, turn.action_out, turn.valet, &turn.player,
                                                turn.inputs.move_mode, warp, turn.sightless(), nullptr, 2, options);
  // After a result of 0 the marks stay as they are, so a regroup that led to no action still
  // counts as new in a later step.
  if (result != 0) note_tracking_counters(turn.ai);
  return result;
}

// Stage 2: the regroup request of the turn-tracking record and, in the regroup pass, the valet
// to warp to. False when the step ends here.
bool read_regroup_request(valet_turn_t& turn) {
  const data::global_object_t& tracking = data::global_object();
  if (turn.inputs.phase_kind == 3) {
    turn.regroup = false;
    // In phase 3 the request needs a valet directly ahead with an entry in the step map, and a
    // second counter that differs from its mark.
    if (turn.inputs.may_act && !turn.inputs.lead_pending) {
      const std::shared_ptr<unit::unit_t> ahead = turn.valet.previous_unit(true, true);
      if (ahead && dynamic_cast<unit::valet_unit_t*>(ahead.get()) != nullptr && ahead->info != nullptr &&
          tracking.step_map.contains(ahead->info->id()) && tracking.step_count_b != turn.ai.tracking_mark_b) {
        turn.regroup = true;
        turn.warp_target = ahead;
        // With free and settled both false, place_valet has no ground to move the valet in this
        // pass.
        turn.free = false;
        turn.settled = false;
      }
    }
    if (!turn.regroup) return false;
  } else {
    // In the other phases the first counter and its mark are compared, and a missing request does
    // not end the turn.
    turn.regroup = !turn.inputs.lead_pending && tracking.step_flag && tracking.step_count != turn.ai.tracking_mark_a;
  }
  // This follows the phase 3 return, so a valet in a hug goes on with regroup false and is then
  // refused by action_eligible.
  if (turn.in_hug) turn.regroup = false;
  return true;
}

// Stage 5: the following moves; -1 when one moved the valet, 0 to go on, 1 to go to the rest
// turn without a move.
std::int32_t follow_chain(valet_turn_t& turn) {
  // Units ahead that share the valet's cell, then the leader.
  const std::vector<std::shared_ptr<unit::unit_t>> stacked = turn.stacked;
  // Walking a copy keeps the iteration valid whatever a trail step does to the stacked list.
  for (const std::shared_ptr<unit::unit_t>& unit : stacked) {
    if (valet_trail_step(turn, *unit, true) != 0) return -1;
  }
  if (top_left_of(*turn.leader) != top_left_of(turn.valet) && valet_trail_step(turn, *turn.leader, false) != 0) {
    return -1;
  }
  if (turn.is_stacked() && valet_spread_out_step(turn)) return -1;
  const bool leader_acted = get_unit_log(*turn.leader).acted;
  // An extra action stays whether or not the leader has acted or the cell is shared; otherwise the
  // valet must be alone on its cell and the leader not have acted. The flag stay later makes
  // valet_placement_step skip its reach search in the extra action.
  if ((turn.adjacent || turn.inputs.phase_kind == 1) &&
      ((!turn.is_stacked() && !leader_acted) || turn.inputs.move_mode == 2)) {
    turn.stay = true;
    // run_valet_turn tests only for a negative result, so 1 and 0 lead to the same next stage; 1
    // merely skips the remaining following moves.
    return 1;
  }
  turn.stay = false;
  if ((turn.alternate_turn < 0 && cell_distance(top_left_of(turn.valet), top_left_of(*turn.leader)) > 2) ||
      turn.sightless()) {
    return 1;
  }
  const bool floor_target = turn.room != -1 && valet_floor_target_check(turn.valet, turn.sight);
  // A valet already beside its leader needs no trail search when the remembered leader cell holds
  // or a floor target is in reach. Sharing the leader's cell does not count as beside it.
  if ((floor_target || turn.leader_cell_valid) && top_left_of(turn.valet) != top_left_of(*turn.leader) &&
      is_adjacent_rect(turn.valet.area(), turn.leader->area())) {
    return 1;
  }
  if (valet_chain_trail_search(turn, floor_target) == trail_search_t::moved) return -1;
  return 0;
}

// Stage 7's conditions of eligibility.
bool action_eligible(valet_turn_t& turn) {
  const npc_turn_inputs_t& in = turn.inputs;
  // One reason is enough here, but each check below can still veto it. The floor check comes last,
  // so it runs only when the other reasons fail.
  const bool reason = in.phase_kind >= 2 || (turn.regroup && !turn.moves_considered) || turn.adjacent ||
                      valet_floor_target_check(turn.valet, turn.sight);
  if (!reason) return false;
  // The controller's flag bars the action only in a repeated step or an extra action; in an
  // ordinary first step it has no effect.
  if ((!in.may_act || in.move_mode == 2) && turn.ai.turn_flags[2]) return false;
  if (in.phase_kind == 3 && !turn.regroup) return false;
  if (turn.valet.system != nullptr && turn.valet.system->sacrifice_mark != 0) return false;
  return !turn.valet.has_passive(no_valet_action_passive);
}

// Stage 7: the action attempt; the action's result, or 0 to go on.
std::int32_t try_valet_action(valet_turn_t& turn) {
  turn.eligible = action_eligible(turn);
  if (!turn.eligible) return 0;
  // These returns leave eligible true, unlike a failed attempt, so the approach step and the
  // put-off action at the end of the turn can still use it.
  if (turn.is_stacked() || turn.inputs.phase_kind == 0 || !can_use_skills(turn.valet)) return 0;
  {
    // The inner block ends this scope before the retry below sets up its own treatment.
    const std::shared_ptr<meddling_scope_t> scope =
        turn.regroup ? treat_meddling_as_usual() : treat_meddling_on_cells(as_grid_cells(turn.ai.meddle_cells));
    const std::shared_ptr<unit::unit_t> self = shared_unit_of(turn.valet);
    std::unique_ptr<warpable_t> warp;
    // The warp leads to the valet ahead in the regroup pass, to the player's place in phases 0 and
    // 1 of a regroup whose following moves were skipped, and nowhere otherwise. A valet without an
    // owner has no shared reference and gets the empty warp.
    if (turn.warp_target && self) {
      warp = std::make_unique<warpable_t>(turn.warp_target, self);
    } else if (turn.inputs.phase_kind < 2 && turn.regroup && !turn.moves_considered && self) {
      warp = std::make_unique<warpable_t>(warpable_t::player_place_t{}, shared_unit_of(turn.player), self);
    } else {
      warp = std::make_unique<warpable_t>();
    }
    const std::int32_t result = attempt_valet_action(turn, *warp, {});
    if (result != 0) return result;
  }
  const target_memory_t& memory = turn.ai.memory_a;
  const std::int32_t npc_turn = turn.valet.system != nullptr ? turn.valet.system->en : 0;
  // The retry needs a memory of the valet's present cell from exactly one turn earlier: 11 against
  // 12 passes, 10 does not. Widening to 64 bits keeps the + 1 from overflowing.
  if (turn.inputs.phase_kind == 2 && memory.is_set() && memory.cell == stratum::grid_index(top_left_of(turn.valet)) &&
      static_cast<std::int64_t>(memory.turn) + 1 == npc_turn) {
    const std::shared_ptr<meddling_scope_t> scope = treat_meddling_as_usual();
    warpable_t warp;
    const std::int32_t result = attempt_valet_action(turn, warp, {memory.facing, true, false, true});
    if (result != 0) return result;
  }
  // A choice was made and came to nothing, so neither the approach step nor the put-off action may
  // try again this turn.
  turn.eligible = false;
  return 0;
}

// Stage 8: the placement next to the leader; -1 moved, the action's result, or 0 to go on.
std::int32_t place_valet(valet_turn_t& turn) {
  // From phase 2 on, a valet unsettled by the following moves or a regroup gets back the value
  // saved before them. That value is false if the valet was not free or its alternating value was
  // nonzero at the start.
  if (!turn.settled && turn.inputs.phase_kind >= 2) turn.settled = turn.earlier_settled;
  if (!turn.settled && !(turn.free && turn.is_stacked())) return 0;
  // Beside the leader the placement's answer is final; a false result does not fall through to the
  // approach.
  if (!turn.sightless() && turn.adjacent) return valet_placement_step(turn) ? -1 : 0;
  if (turn.settled && turn.inputs.phase_kind >= 2 && !turn.adjacent) {
    if (turn.sightless()) return valet_blind_walk(turn) ? -1 : 0;
    // A sighted valet in a corridor that is not beside its leader gets no approach and falls
    // through to 0.
    if (!turn.in_corridor) return valet_approach_step(turn, turn.eligible);
  }
  return 0;
}

}  // namespace

// The turn holds references to all arguments but the copied inputs and the action pointer, so it
// must not outlive them.
valet_turn_t::valet_turn_t(act_orders_t& orders_, std::shared_ptr<act::action_t>* action_out_,
                           unit::valet_unit_t& valet_, unit::unit_t& player_, const npc_turn_inputs_t& inputs_)
    : orders(orders_), action_out(action_out_), valet(valet_), ai(get_ai(valet_)), player(player_), inputs(inputs_) {}

void survey_surroundings(valet_turn_t& turn) {
  unit::valet_unit_t& valet = turn.valet;
  // The player stands in when no unit is ahead. An unowned player gives an empty reference, and
  // run_valet_turn then ends the turn.
  turn.leader = valet.previous_unit(false, true);
  if (!turn.leader) turn.leader = shared_unit_of(turn.player);
  const horizontal_t<int> own = top_left_of(valet);
  const horizontal_t<int> leader_cell = turn.leader ? top_left_of(*turn.leader) : own;
  const std::int32_t leader_index = stratum::grid_index(leader_cell);
  turn.leader_cell_valid = turn.ai.leader_cell == leader_index;
  if (turn.ai.leader_cell != -1 && !turn.leader_cell_valid) turn.ai.leader_cell = -1;
  const stratum::floor_t* floor = valet.system != nullptr ? valet.system->floor.floor.get() : nullptr;
  turn.in_corridor = floor != nullptr && stratum::grid_cell_is_passage(*floor, own);
  turn.room = floor != nullptr ? stratum::room_index_of_cell(*floor, stratum::grid_index(own)) : -1;
  turn.adjacent = false;
  if (turn.leader) {
    const h_rect_t<int> a = turn.leader->area();
    const h_rect_t<int> b = valet.area();
    turn.adjacent = is_adjacent_rect(a, b);
    // With the leader at (5, 5), a valet at (6, 6) differs on both axes and is not adjacent in a
    // corridor, while one at (6, 5) is. Larger units are exempt.
    const bool diagonal = a.left != b.left && a.top != b.top && turn.leader->size == 1 && valet.size == 1;
    if (turn.in_corridor && diagonal) turn.adjacent = false;
  }
  turn.stacked.clear();
  if (valet.system != nullptr) collect_units_on_cell(*valet.system, valet, turn.stacked);
  std::reverse(turn.stacked.begin(), turn.stacked.end());
  // The player is taken out wherever it was collected and added again last, so it appears at most
  // once.
  std::erase_if(turn.stacked, [&](const std::shared_ptr<unit::unit_t>& unit) { return unit.get() == &turn.player; });
  if (top_left_of(turn.player) == own) turn.stacked.push_back(shared_unit_of(turn.player));
  // An unowned player would leave a null entry, which the loop in follow_chain would dereference.
  std::erase(turn.stacked, nullptr);
}

std::int32_t run_valet_turn(act_orders_t& orders, std::shared_ptr<act::action_t>* action_out,
                            unit::valet_unit_t& valet, unit::unit_t& player, const npc_turn_inputs_t& inputs) {
  valet_turn_t turn(orders, action_out, valet, player, inputs);

  // 1. Controller and sight.
  valet.sight(turn.sight);
  turn.in_hug = in_a_hug(valet);
  turn.free = inputs.may_move_freely && !turn.in_hug && inputs.phase_kind != 1 && can_move(valet);
  turn.alternate_turn = read_alternate_turn(valet, turn.ai);
  turn.settled = turn.free && turn.alternate_turn == 0;

  // 2. Regroup and the warp target.
  if (!read_regroup_request(turn)) return 0;

  // 3. Leader and surroundings.
  survey_surroundings(turn);
  if (!turn.leader) return 0;

  // 4-5. The following moves, unless a regroup or a hug skips them.
  turn.earlier_settled = turn.settled;
  // A regroup skips the following moves only for a valet alone on its cell; one that shares its
  // cell still tries to get clear first.
  if ((!turn.is_stacked() && turn.regroup) || turn.in_hug) {
    turn.settled = false;
    turn.moves_considered = false;
    turn.stay = false;
  } else {
    turn.settled = turn.free;
    turn.moves_considered = true;
    if (follow_chain(turn) < 0) return -1;
  }

  // 6. The rest turn.
  const std::int32_t alternate = read_alternate_turn(valet, turn.ai);
  // A positive value unsettles the valet but leaves the action open; a negative one ends the turn
  // before any action.
  if (alternate > 0) turn.settled = false;
  if (alternate < 0) return 0;

  // 7. The action attempt.
  if (const std::int32_t acted = try_valet_action(turn); acted != 0) return acted;

  // 8. Positioning.
  if (const std::int32_t placed = place_valet(turn); placed != 0) return placed;

  // 9. The put-off action.
  if (turn.eligible && inputs.phase_kind >= 1 && can_use_skills(valet)) {
    // A valet still eligible here was turned back by try_valet_action before any choice, for
    // instance because it shared its cell.
    const std::shared_ptr<meddling_scope_t> scope = treat_meddling_on_cells(as_grid_cells(turn.ai.meddle_cells));
    warpable_t warp;
    if (const std::int32_t acted = attempt_valet_action(turn, warp, {}); acted != 0) return acted;
  }
  return 0;
}

}  // namespace tovrane::battle::logic
