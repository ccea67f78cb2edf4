// Effects that move units: warps (type 7), knockback (21), the user's dash (20) and walk (51),
// swapping places (49), retreat (17) and the repositioning of allies (55). The warp's bodies are
// in warp.cpp, the knockback's in knockback.cpp, the dash, walk, swap and retreat in
// movement.cpp, the repositioning in repos_valet.cpp.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "battle/logic/effect/action_base.h"
#include "battle/stratum/grid_types.h"

namespace tovrane::battle::act {
class pre_subject_t;
class subject_t;
struct pile_record_t;
}

namespace tovrane::battle::logic {

// Carries its targets to a random cell, the floor's exit trap or near a kind-4 trap; a party
// target takes the whole living party along, each following unit landing beside one already
// moved.
class warp_t : public action_t, public has_global_before_compute_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  bool is_hit(status_snapshot_t& target) override;
  // The living party joins the targets when a party unit is among them (the player first, then
  // the ally registry's order); true when some target lives.
  bool before_compute(const snapshot_list_t& targets) override;
  bool apply_to_target(act::subject_t& subject, status_snapshot_t& target) override;
  // Puts the target's unit on the cell (its own origin: it stays) and records the move in the act
  // order: its hug ends, its subject takes the area, an enemy's marker hides until moment 6.
  void warp_move(act::subject_t& subject, status_snapshot_t& target, horizontal_t<int> cell);
};

// The usability judge of the warp: 0 (use) or 2 (do not).
std::int32_t judge_warp(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row, std::int32_t pass);

// Pushes each struck target along one direction, driving the units in its way ahead of it; every
// collision costs the units in it a share of their maximum HP. Targets already brought down by
// the same use still fly and still block.
class knockback_t : public action_t, public has_global_after_compute_t {
 public:
  // The units of one push, keyed by the unit object: those that took part (in the order they
  // joined), the area origin each had before its first step, and what stopped each (null: a wall).
  struct push_t {
    std::vector<unit::unit_t*> moved;
    std::map<unit::unit_t*, horizontal_t<int>> starts;
    std::map<unit::unit_t*, unit::unit_t*> blockers;
  };
  // The units that count as dead for the effect.
  using dead_set = std::set<std::shared_ptr<unit::unit_t>>;

  using action_t::action_t;
  void after_compute(const snapshot_list_t& targets, std::int32_t reach) override;
  // The push of one target with its act records and lines; false when the target cannot be pushed.
  bool knock_target(act::subject_t& subject, status_snapshot_t& target, dead_set& dead);

  // Moves the target and the units it drives ahead; answers the direction (-1: none). The units
  // of `dead` stand in at 1 HP, in the unit map, for the push only. `moved`, when given, is set
  // when some unit moved.
  static std::int32_t push_units(system_t& system, unit::unit_t& target, const info::skillinf_t& row,
                                 const unit::unit_t& user, push_t& push, const dead_set& dead, bool* moved);

 private:
  // The collision damage of one unit, with its line and its crash record.
  std::unique_ptr<act::pile_record_t> crash_damage(act::pre_subject_t& holder, unit::unit_t& unit, bool struck,
                                                   bool obstacle);

  // The push under way.
  act::subject_t* target_subject_ = nullptr;
  unit::unit_t* target_unit_ = nullptr;
  dead_set* dead_ = nullptr;
  std::int32_t push_direction_ = -1;
  std::int32_t facing_ = 3;
};

// The usability judge of the knockback for computer-controlled allies: 1 (do not use) when the
// push would take a unit out of the player's normal attack reach, else 0.
std::int32_t judge_knockback(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row,
                             std::int32_t pass);

// Moves the user straight along its facing (backwards for a negative count), stopping before the
// action's focus area; allies standing on the player's new cells step back out of its way.
class dash_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  // True when there are targets.
  bool before_compute(const snapshot_list_t& targets) override;
};

// Plans a walk of the user along its facing, passing allies by swapping places with them; the
// plan goes to the user's snapshot and the battle carries it out step by step.
class walk_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  // False when the user cannot get anywhere.
  bool before_compute(const snapshot_list_t& targets) override;
};

// Exchanges the places of the user and a target beside it.
class swap_t : public action_t {
 public:
  using action_t::action_t;
  bool apply_to_target(act::subject_t& subject, status_snapshot_t& target) override;
};

// Where each unit of a swap goes, and whether both fit there.
struct swap_plan_t {
  horizontal_t<int> target_cell{};
  horizontal_t<int> user_cell{};
  bool possible = false;
};

// Whether the two units may swap: distinct, the target not inert, neither held in a hug, their
// areas touching and the user one cell in size.
bool can_swap(unit::unit_t& user, unit::unit_t& target);
// The new cells of a swap, axis by axis; both units are lifted while the cells are tested.
swap_plan_t swap_cells(unit::unit_t& user, unit::unit_t& target);
// The usability judge of the swap: 0 (use) or 2 (do not).
std::int32_t judge_swap(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row, std::int32_t pass);
// The units of the ally registry, in registry order.
std::vector<std::shared_ptr<unit::unit_t>> registry_member_list(system_t& system);

// Ends the battle by retreat: records the result and holds a token while the retreat shows.
class retreat_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t& targets) override;
};

// Gathers the computer-controlled allies into a formation around the player: a range shape laid
// out around it, a column along its facing, or the cells they first took on this floor.
class repos_valet_t : public action_t, public has_global_before_compute_t, public has_global_after_compute_t {
 public:
  // Where one ally is to stand and face.
  struct placement_t {
    std::int32_t facing = -1;
    std::int32_t x = 0;
    std::int32_t y = 0;
  };
  using plan_t = std::map<std::int32_t, placement_t>;  // unit id -> placement

  using action_t::action_t;
  // False without a player, else whether a formation was planned.
  bool before_compute(const snapshot_list_t& targets) override;
  bool apply_to_target(act::subject_t& subject, status_snapshot_t& target) override;
  // Every allied controller takes the enemy turn count; the floor notes the repositioning.
  void after_compute(const snapshot_list_t& targets, std::int32_t reach) override;
  // Plans a cell and a facing for every ally; no unit moves.
  bool plan_formation(unit::unit_t& player, const info::skillinf_t& row, plan_t& plan_out);

  plan_t plan;
};

// The formation's cell order around the player's cell: nearer cells first (Chebyshev), then those
// fewer 15-degree steps from `reference_angle`, then by the turn from `b` to `a`.
bool formation_order(horizontal_t<int> a, horizontal_t<int> b, horizontal_t<int> player, double reference_angle);
// The bearing (0-7) of the cell from the player, counted from the direction behind its facing.
std::int32_t relative_direction_key(horizontal_t<int> cell, horizontal_t<int> player, std::int32_t facing);

}  // namespace tovrane::battle::logic
