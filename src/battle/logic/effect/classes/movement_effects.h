// Effects that move units: warps (type 7), knockback (21), the user's dash (20) and walk (51),
// swapping places (49), retreat (17) and the repositioning of allies (55). Shells until their
// effects land: a global step does nothing and answers false.
#pragma once

#include <cstdint>
#include <map>

#include "battle/logic/effect/action_base.h"

namespace tovrane::battle::logic {

class warp_t : public action_t, public has_global_before_compute_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t&) override { return false; }
};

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
