// Recovery and gauge effects: HP restored (type 3), a target value lowered (26), TP added (58).
// Shells until their effects land: a global step does nothing.
#pragma once

#include "battle/logic/effect/action_base.h"

namespace tovrane::battle::logic {

class repair_t : public action_t {
 public:
  using action_t::action_t;

  const effect_params_t* params = params_of(record);
};

class down_mtg_t : public action_t {
 public:
  using action_t::action_t;

  const effect_params_t* params = params_of(record);
};

class add_tp_t : public action_t, public has_global_after_compute_t {
 public:
  using action_t::action_t;
  void after_compute(const snapshot_list_t&, std::int32_t) override {}
};

}  // namespace tovrane::battle::logic
