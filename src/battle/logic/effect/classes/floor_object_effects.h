// Effects on floor objects and on the map: items on the floor burned (type 18), floor objects
// removed (19), the map forgotten (27), jamming (67) and detection (16). Shells until their
// effects land: the global step does nothing and answers false.
#pragma once

#include "battle/logic/effect/action_base.h"

namespace tovrane::battle::logic {

class cremation_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t&) override { return false; }
};

class remove_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t&) override { return false; }
};

class forget_map_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t&) override { return false; }
};

class jamming_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t&) override { return false; }
};

class detector_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t&) override { return false; }
};

}  // namespace tovrane::battle::logic
