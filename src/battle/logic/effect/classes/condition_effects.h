// Condition effects: conditions added (type 4), cleared (5), their display refreshed (6),
// inflicted by attacks (28), greed (47), copied (61), and the two the resolver adds on its own
// (bad conditions, holds). Shells until their effects land: a global step does nothing and
// answers false.
#pragma once

#include "battle/logic/effect/action_base.h"

namespace tovrane::battle::logic {

class condition_t : public base_add_condition_t, public has_is_hit_t {
 public:
  using base_add_condition_t::base_add_condition_t;

  const effect_params_t* params = params_of(record);
};

class refresh_t : public action_t, public has_global_after_compute_t {
 public:
  using action_t::action_t;
  void after_compute(const snapshot_list_t&, std::int32_t) override {}
};

class balloon_t : public action_t {
 public:
  using action_t::action_t;
};

class inflict_t : public base_add_condition_t, public has_global_before_compute_t {
 public:
  using base_add_condition_t::base_add_condition_t;
  bool before_compute(const snapshot_list_t&) override { return false; }
  // Its global step never moves the act order's result state.
  bool counts_as_result() override { return false; }
};

class greed_t : public base_add_condition_t {
 public:
  using base_add_condition_t::base_add_condition_t;
};

class copy_conditions_t : public action_t {
 public:
  using action_t::action_t;
};

class bad_condition_t : public base_add_condition_t, public has_global_after_compute_t {
 public:
  using base_add_condition_t::base_add_condition_t;
  void after_compute(const snapshot_list_t&, std::int32_t) override {}
};

class hug_condition_t : public base_add_condition_t, public has_global_after_compute_t {
 public:
  using base_add_condition_t::base_add_condition_t;
  void after_compute(const snapshot_list_t&, std::int32_t) override {}
};

}  // namespace tovrane::battle::logic
