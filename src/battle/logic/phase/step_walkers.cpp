/*
 * Ends a step for the units that moved, handling the computer-controlled ones before the player.
 * Both runners, one for an action and one for an order list, share a walk that calls back for each
 * computer-controlled unit and remembers the first player unit and the last computer-controlled
 * one. A player unit found there gets its turn end; otherwise the player is reached through the
 * last unit's battle system and is updated or reported as waiting. An unset hook is skipped
 * without changing the answer.
 */
#include "battle/logic/phase/step_walkers.h"

#include <cstdlib>
#include <utility>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/effect/callbacks/passive_callbacks.h"
#include "battle/logic/movement/perform_step.h"
#include "battle/logic/phase/phase_steps.h"
#include "battle/logic/unit_sides.h"
#include "battle/logic/view/view_batch.h"
#include "battle/system/system.h"
#include "battle/unit/lower.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/player_unit.h"

namespace tovrane::battle::logic {

namespace {

// What the walk over the moved units found.
struct step_walk_t {
  unit::player_unit_t* player = nullptr;  // the first player unit
  std::int32_t player_start = -1;
  unit::npc_unit_t* last_npc = nullptr;
};

// The callback runs inside the walk, in the container's order. A null unit fails both casts and is
// skipped, and so is a second player unit. The returned pointers are borrowed from `units` and own
// nothing.
template <class OnNpc>
step_walk_t walk_moved_units(const moved_units_t& units, OnNpc&& on_npc) {
  step_walk_t walk;
  for (const auto& [id, moved] : units) {
    if (auto* const player = dynamic_cast<unit::player_unit_t*>(moved.unit.get())) {
      if (walk.player == nullptr) {
        walk.player = player;
        walk.player_start = moved.old_cell;
      }
    } else if (auto* const npc = dynamic_cast<unit::npc_unit_t*>(moved.unit.get())) {
      walk.last_npc = npc;
      on_npc(*npc, moved.old_cell);
    }
  }
  return walk;
}

// The player of the battle the last computer-controlled unit belongs to, when it has one.
std::shared_ptr<unit::player_unit_t> player_after_npcs(const step_walk_t& walk) {
  if (walk.last_npc == nullptr || walk.last_npc->system == nullptr) return nullptr;
  return std::dynamic_pointer_cast<unit::player_unit_t>(walk.last_npc->system->player());
}

unit::sight_t sight_of(unit::player_unit_t& player) {
  unit::sight_t sight;
  player.sight(sight);
  return sight;
}

}  // namespace

step_end_t run_scoped_steps(act::action_t& action, const moved_units_t& units, const bool update_player) {
  const phase_steps_t& steps = phase_steps();
  const step_walk_t walk = walk_moved_units(units, [&](unit::npc_unit_t& npc, const std::int32_t start) {
    // This comes before the hook check, so the mark is set even when no turn-end hook is
    // installed. Only the start and present cells are compared: a unit that left and came back
    // counts as unmoved.
    if (unit_cell_index(npc) != start && party_byte(npc) != 0 && npc.system != nullptr) {
      mark_player_moved(*npc.system);
    }
    if (!steps.npc_turn_end) return;
    const std::uint8_t hide_flag = 0;
    // The callback holds the action by reference and the flag by copy, so it may be called only
    // while `action` lives.
    scope_finish_t finish = [&action, hide_flag](scoped_t&& batch) { flush_view_batch(action, batch, hide_flag, 0, false); };
    steps.npc_turn_end(action, start, npc, std::move(finish), aura_scope_lambda(action, npc));
  });
  if (walk.player != nullptr) {
    if (steps.player_turn_end) steps.player_turn_end(action, *walk.player, unit_cell_index(*walk.player), walk.player_start);
    return step_end_t::player_took_part;
  }
  const std::shared_ptr<unit::player_unit_t> player = player_after_npcs(walk);
  if (!player) return step_end_t::done;
  if (!update_player) return step_end_t::player_redo;
  if (steps.player_update) steps.player_update(action, *player, unit_cell_index(*player), sight_of(*player), 0, 1);
  return step_end_t::done;
}

step_end_t run_scoped_steps_to_orders(order_list& orders, const moved_units_t& units, const bool update_player) {
  const phase_steps_t& steps = phase_steps();
  const step_walk_t walk = walk_moved_units(units, [&](unit::npc_unit_t& npc, const std::int32_t start) {
    if (steps.npc_turn_end_orders) steps.npc_turn_end_orders(orders, npc, start);
  });
  if (walk.player != nullptr) {
    if (steps.player_turn_end_orders) {
      steps.player_turn_end_orders(orders, *walk.player, unit_cell_index(*walk.player), walk.player_start, 0, 1);
    }
    return step_end_t::player_took_part;
  }
  const std::shared_ptr<unit::player_unit_t> player = player_after_npcs(walk);
  if (!player) return step_end_t::done;
  if (!update_player) return step_end_t::player_redo;
  if (steps.player_update_orders) {
    steps.player_update_orders(orders, *player, unit_cell_index(*player), sight_of(*player), 0, 1);
  }
  return step_end_t::done;
}

std::function<bool(const unit::lower_t&)> adjacent_object_filter(const horizontal_t<int> centre) {
  return [centre](const unit::lower_t& object) {
    if (object.info != nullptr && object.info->id() == walk_through_object) return false;
    if (const auto* const trap = dynamic_cast<const unit::ltrap_t*>(&object); trap != nullptr && trap->ext) return false;
    // Accepts the 3 x 3 block around the centre, whose `y` is matched against the object's `z`:
    // for centre (5, 5) an object at (6, 4) passes and one at (7, 5) does not.
    return std::abs(object.x - centre.x) < 2 && std::abs(object.z - centre.y) < 2;
  };
}

// Empties the caller's pointer, so the order must be reached through the returned reference
// afterwards.
std::shared_ptr<act::move_t> make_shared_move_t(std::unique_ptr<act::move_t>& order) {
  if (!order) return nullptr;
  return std::shared_ptr<act::move_t>(std::move(order));
}

}  // namespace tovrane::battle::logic
