// The effect classes without work of their own: the hit test only (type 30), the ones whose rows
// other rules read (24, 65), the reservations (87 to 89) and the one that does nothing (91).
// Shells until their effects land: a global step does nothing and answers false.
#pragma once

#include "battle/logic/effect/action_base.h"

namespace tovrane::battle::logic {

class hit_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
};

class mutant_t : public action_t {
 public:
  using action_t::action_t;
};

class usage_rate_t : public action_t {
 public:
  using action_t::action_t;
};

// A reservation of kind N (1 to 3) in the game state.
template <int N>
class reserve_t : public action_t, public has_global_before_compute_t {
 public:
  static_assert(N >= 1 && N <= 3);
  using action_t::action_t;
  bool before_compute(const snapshot_list_t&) override { return false; }
};

class nothing_t : public action_t {
 public:
  using action_t::action_t;
};

}  // namespace tovrane::battle::logic
