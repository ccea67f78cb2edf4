// Effects on items: stealing (type 37) and taking (62), items dropped (32) and equipment dropped
// (68) or taken off (70), appraisal (36), vital growth (80), refinement (14), appends (15) and
// sweets (78). Shells until their effects land: a global step does nothing and answers false.
#pragma once

#include "battle/logic/effect/action_base.h"

namespace tovrane::battle::logic {

class steal_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
};

class take_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
};

class drop_items_t : public action_t {
 public:
  using action_t::action_t;
};

class drop_or_unequip_t : public action_t {
 public:
  using action_t::action_t;
};

class drop_equip_t : public drop_or_unequip_t, public has_is_hit_t, public has_global_before_compute_t {
 public:
  using drop_or_unequip_t::drop_or_unequip_t;
  bool before_compute(const snapshot_list_t&) override { return false; }
  // Hit when a masked piece can come off and the roll allows it (hit_slots.cpp).
  bool is_hit(status_snapshot_t& target) override;
};

class unequip_t : public drop_or_unequip_t, public has_is_hit_t {
 public:
  using drop_or_unequip_t::drop_or_unequip_t;
  bool is_hit(status_snapshot_t& target) override;
};

class appraise_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  // Hit unless the target resists (hit_slots.cpp).
  bool is_hit(status_snapshot_t& target) override;
};

class append_vital_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
};

class refine_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t&) override { return false; }
};

class append_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t&) override { return false; }
};

class sweets_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t&) override { return false; }
};

}  // namespace tovrane::battle::logic
