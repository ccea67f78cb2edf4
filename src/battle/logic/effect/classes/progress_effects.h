// Level, curse and follow-up effects: level changed (type 8), curses laid (9) and removed (79),
// hunger reset (83), follow-up skills queued (84) or queued to run next (86). Shells until their
// effects land: a global step does nothing and answers false.
#pragma once

#include "battle/logic/effect/action_base.h"

namespace tovrane::battle::logic {

class level_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
};

class curse_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  // Hit unless the target resists (hit_slots.cpp).
  bool is_hit(status_snapshot_t& target) override;
};

class decurse_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t&) override { return false; }
};

class reset_hunger_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t&) override { return false; }
};

class handover_t : public action_t, public has_global_after_compute_t {
 public:
  using action_t::action_t;
  void after_compute(const snapshot_list_t&, std::int32_t) override {}
};

class ensuite_t : public action_t, public has_global_after_compute_t {
 public:
  using action_t::action_t;
  void after_compute(const snapshot_list_t&, std::int32_t) override {}
};

}  // namespace tovrane::battle::logic
