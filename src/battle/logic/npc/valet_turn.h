// The turn step of a valet, an ally that walks behind the player and fights beside it: whether it
// answers a regroup of the turn-tracking record, how it keeps up with the units ahead of it in the
// party chain (the trail step, the spread-out step, the chain-trail search), whether it acts, and
// how it places itself next to its leader when it neither follows nor acts (the placement step,
// the keep-away step, the approach and the blind walk). One call makes at most one step or one
// action. Every shuffle draws from generator 0 of the valet's controller. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/logic/records/act_orders.h"
#include "battle/stratum/grid_types.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::act {
class action_t;
}
namespace tovrane::battle::unit {
class valet_unit_t;
}

namespace tovrane::battle::logic {

class ai_t;

// Passive kinds the valet's turn reads.
inline constexpr std::int32_t keep_away_passive = 52;
inline constexpr std::int32_t no_valet_action_passive = 161;
// The player's last action that keeps a valet from looking for a cell within reach.
inline constexpr std::int32_t reach_search_blocking_action = 0x10000082;

// The inputs of one turn step of a computer-controlled unit, as the phase driver gives them.
struct npc_turn_inputs_t {
  std::int32_t move_mode = 0;   // 2 for the extra action of a unit that acts twice, else 0 or 1
  std::int32_t phase_kind = 0;  // the kind of the phase pass (3: the regroup pass)
  bool may_act = true;          // false when the driver repeats a step after a result of 2
  bool may_move_freely = true;  // false for a unit of the queue of units that act at once
  bool lead_pending = false;    // a valet whose lead-pending flag the driver holds up
};

// One valet's step: its inputs and the conditions its stages work out and share.
struct valet_turn_t {
  valet_turn_t(act_orders_t& orders, std::shared_ptr<act::action_t>* action_out, unit::valet_unit_t& valet,
               unit::unit_t& player, const npc_turn_inputs_t& inputs);

  act_orders_t& orders;
  std::shared_ptr<act::action_t>* action_out;
  unit::valet_unit_t& valet;
  ai_t& ai;
  unit::unit_t& player;
  npc_turn_inputs_t inputs;

  unit::sight_t sight;  // `whole_floor` is the sightless flag
  bool in_hug = false;
  bool free = false;
  bool settled = false;
  bool earlier_settled = false;
  bool moves_considered = false;
  bool stay = false;
  bool regroup = false;
  bool eligible = false;
  std::int32_t alternate_turn = 0;  // as read at the start of the step
  std::shared_ptr<unit::unit_t> warp_target;
  // Worked out by `survey_surroundings`:
  std::shared_ptr<unit::unit_t> leader;
  bool leader_cell_valid = false;
  bool in_corridor = false;
  bool adjacent = false;
  std::int32_t room = -1;
  std::vector<std::shared_ptr<unit::unit_t>> stacked;  // nearest first, the player last

  bool is_stacked() const { return !stacked.empty(); }
  bool sightless() const { return sight.whole_floor; }
  // The step test mode of the following moves: 3 for the extra action, else 2.
  std::int32_t follow_test_mode() const { return inputs.move_mode == 2 ? 3 : 2; }
};

// The leader (the nearest living unit ahead in the chain, else the player), whether the
// controller's leader cell still holds (reset to -1 when the leader moved), the corridor, the
// room, the adjacency (no diagonal neighbour in a corridor) and the stacked list.
void survey_surroundings(valet_turn_t& turn);

// ---- Following moves ----
// A step onto the freshest trail cell of `x` next to the valet: -1 when the valet moved, else 0.
// With `side_steps` (outside a corridor) it steps round a valet of the chain ahead it would
// otherwise cut off from its own leader. May clear `settled`.
std::int32_t valet_trail_step(valet_turn_t& turn, unit::unit_t& x, bool side_steps);
// A stacked valet leaves the shared cell for the neighbour nearest to the player and its chain
// neighbours; true when it stepped.
bool valet_spread_out_step(valet_turn_t& turn);
enum class trail_search_t { none, moved, stopped };
// Heads for the freshest cells of the trails of the units ahead (at most 6 entries each, no
// cell twice), the chain's before the player's.
trail_search_t valet_chain_trail_search(valet_turn_t& turn, bool floor_target);

// ---- Positioning ----
// A candidate of the keep-away step: a direction (-1 stays), its score (the squared distance to
// the nearest living foe, the largest float while none) and its cell.
struct keep_away_candidate_t {
  std::int32_t dir = -1;
  float score = 3.4028235e38f;
  float x = 0.0f;
  float y = 0.0f;
};
void push_step_candidate(std::vector<keep_away_candidate_t>& list, horizontal_t<int> cell, float score,
                         std::int32_t dir);
// The placement next to the leader; true when the valet stepped (or a step toward a cell counted).
bool valet_placement_step(valet_turn_t& turn);
// The candidate farthest from the living foes (first after a shuffle among equals); true when the
// valet stepped, false when staying won.
bool valet_keep_away_step(valet_turn_t& turn, std::vector<keep_away_candidate_t> candidates);
// Routes toward a leader not adjacent: -1 moved, the action's result when it acted, 0 otherwise.
std::int32_t valet_approach_step(valet_turn_t& turn, bool eligible);
// A sightless valet walks on, its own facing first; true when it stepped.
bool valet_blind_walk(valet_turn_t& turn);
// On floors whose id carries 3 in its third byte: a unit within the valet's reach skill.
bool valet_floor_target_check(unit::valet_unit_t& valet, const unit::sight_t& sight);

// The valet's turn step: -1 moved, 1 or 2 acted (the action choice's result), 0 nothing done.
std::int32_t run_valet_turn(act_orders_t& orders, std::shared_ptr<act::action_t>* action_out,
                            unit::valet_unit_t& valet, unit::unit_t& player, const npc_turn_inputs_t& inputs);

}  // namespace tovrane::battle::logic
