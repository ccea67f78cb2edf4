// Summoning allies (types 12, 71, 75), calling units onto the floor (13, and the variants 41, 73
// and 77 on the same base) and scattering bombs (45). Shells until their effects land: a global
// step does nothing and answers false.
#pragma once

#include "battle/logic/effect/action_base.h"

namespace tovrane::battle::logic {

class summon_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t&) override { return false; }
};

class r_summon_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t&) override { return false; }
};

class s_summon_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t&) override { return false; }
};

class base_call_t : public action_t {
 public:
  using action_t::action_t;
};

class call_t : public base_call_t {
 public:
  using base_call_t::base_call_t;
};

class e_summon_t : public base_call_t {
 public:
  using base_call_t::base_call_t;

  const effect_params_t* params = params_of(record);
};

class y_summon_t : public base_call_t {
 public:
  using base_call_t::base_call_t;

  const effect_params_t* params = params_of(record);
};

class z_summon_t : public base_call_t {
 public:
  using base_call_t::base_call_t;

  const effect_params_t* params = params_of(record);
};

class take_bomb_t : public base_call_t, public has_global_before_compute_t {
 public:
  using base_call_t::base_call_t;
  bool before_compute(const snapshot_list_t&) override { return false; }

  const effect_params_t* params = params_of(record);
};

}  // namespace tovrane::battle::logic
