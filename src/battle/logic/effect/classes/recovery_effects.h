// Recovery and gauge effects: HP or a party value restored (type 3), a value lowered (26), TP
// given to the player after a damaging action (58); and the test for passives that turn a
// recovery around.
//
// Parameter blocks (row offsets): `repair_t` 0x24 target index (23 HP, 24-26 the player's MP,
// TP, gauge), 0x28 source index (or 27: the target value's maximum), 0x34 scale, 0x38 offset,
// 0x3C factor (floats); `down_mtg_t` 0x20 index (25 the target's TP, 12 the user's, 23, 24, 26),
// 0x34 amount (float); `add_tp_t` 0x20 the TP given.
#pragma once

#include "battle/logic/effect/action_base.h"

namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

// Whether the recipient holds a passive 45 entry whose skill mask (parameter 0x10 for a user of
// its own camp, 0x14 otherwise) names the row: then a recovery by that row is turned around.
bool heal_modifier_applies(const info::skillinf_t& row, const unit::unit_t& user, unit::unit_t& recipient);

class repair_t : public action_t {
 public:
  using action_t::action_t;
  bool apply_to_target(act::subject_t& subject, status_snapshot_t& target) override;

  const effect_params_t* params = params_of(record);

 private:
  // The amount before the HP modifier; `exact` tells whether the source is the maximum (27).
  double amount_for(const status_snapshot_t& target, bool& exact) const;
  void add_lines(act::subject_t& subject, const status_snapshot_t& target) const;
  void add_reactions(act::subject_t& subject, const status_snapshot_t& target, double amount, double old_value,
                     double new_value) const;
};

class down_mtg_t : public action_t {
 public:
  using action_t::action_t;
  bool apply_to_target(act::subject_t& subject, status_snapshot_t& target) override;

  const effect_params_t* params = params_of(record);

 private:
  bool is_refused(const status_snapshot_t& target, std::int32_t index) const;
  // The user's own TP (index 12): written through the party's TP for the player and its valets.
  void lower_user_tp(act::subject_t& subject, double amount);
};

class add_tp_t : public action_t, public has_global_after_compute_t {
 public:
  using action_t::action_t;
  // Takes the resolver's list for change: the player's entry may be appended.
  void after_compute(const snapshot_list_t& targets, std::int32_t reach) override;
};

}  // namespace tovrane::battle::logic
