// Effects that move units: warps (type 7), knockback (21), the user's dash (20) and walk (51),
// swapping places (49), retreat (17) and the repositioning of allies (55). The warp's bodies are
// in warp.cpp; the other classes' global steps do nothing and answer false.
#pragma once

#include <cstdint>
#include <map>

#include "battle/logic/effect/action_base.h"
#include "battle/stratum/grid_types.h"

namespace tovrane::battle::act {
class subject_t;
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

class knockback_t : public action_t, public has_global_after_compute_t {
 public:
  using action_t::action_t;
  void after_compute(const snapshot_list_t&, std::int32_t) override {}
};

class dash_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t&) override { return false; }
};

class walk_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t&) override { return false; }
};

class swap_t : public action_t {
 public:
  using action_t::action_t;
};

class retreat_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t&) override { return false; }
};

class repos_valet_t : public action_t, public has_global_before_compute_t, public has_global_after_compute_t {
 public:
  // Where one ally is to stand and face.
  struct placement_t {
    std::int32_t facing = -1;
    std::int32_t x = 0;
    std::int32_t y = 0;
  };

  using action_t::action_t;
  bool before_compute(const snapshot_list_t&) override { return false; }
  void after_compute(const snapshot_list_t&, std::int32_t) override {}

  std::map<std::int32_t, placement_t> plan;  // unit id -> placement
};

}  // namespace tovrane::battle::logic
