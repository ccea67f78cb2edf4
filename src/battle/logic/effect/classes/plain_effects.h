// The effect classes without work of their own: the hit test only (type 30), the ones whose rows
// other rules read (24, 65), the reservations (87 to 89) and the one that does nothing (91).
#pragma once

#include "battle/logic/effect/action_base.h"

namespace tovrane::battle::logic {

// The hit test alone: the default verdict, and every target it reaches is affected.
class hit_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  bool apply_to_target(act::subject_t&, status_snapshot_t&) override { return true; }
};

class mutant_t : public action_t {
 public:
  using action_t::action_t;
};

class usage_rate_t : public action_t {
 public:
  using action_t::action_t;
};

// The reservation firing of `kind` for the action's row, worked by its user; true.
bool fire_reservation(std::int32_t kind, action_t& action);

// A reservation of kind N (1 to 3) in the game state, filed or released before the targets; it
// works on no target.
template <int N>
class reserve_t : public action_t, public has_global_before_compute_t {
 public:
  static_assert(N >= 1 && N <= 3);
  using action_t::action_t;
  bool before_compute(const snapshot_list_t&) override { return fire_reservation(N, *this); }
};

// Changes nothing, yet every target it reaches counts as affected.
class nothing_t : public action_t {
 public:
  using action_t::action_t;
  bool apply_to_target(act::subject_t&, status_snapshot_t&) override { return true; }
};

}  // namespace tovrane::battle::logic
