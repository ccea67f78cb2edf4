// The damage attack (type 2): the worn weapon's presentation once per action, then per target
// the evasion test, the damage (../attack/damage.h) and both sides' resolution (../attack/on_hit.h).
#pragma once

#include "battle/logic/effect/action_base.h"

namespace tovrane::battle::logic {

class attack_t : public action_t, public has_is_hit_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  // The worn weapon's presentation (attack.cpp); true.
  bool before_compute(const snapshot_list_t& targets) override;
  // Its global step never moves the act order's result state.
  bool counts_as_result() override { return false; }
  // Hit unless the target evades (hit_slots.cpp).
  bool is_hit(status_snapshot_t& target) override;
  // The attack on one target: the damage, then the target's side, or the user's when the target
  // sends it back (attack.cpp).
  bool apply(act::subject_t& subject, status_snapshot_t& target, const snapshot_list_t& targets) override;
  // The per-target reaction check; 2 (no reaction evasion) until the attack's reactions land.
  virtual std::int32_t reaction_code(status_snapshot_t& target);

  const effect_params_t* params = params_of(record);
};

}  // namespace tovrane::battle::logic
