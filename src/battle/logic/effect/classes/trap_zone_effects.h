// Traps, zones and other effects: traps laid (type 59, and the family of 63, 66 and 90), a zone
// object made (35), HP sacrificed (34), HP drained into the user (42), one more step requested
// (38), a message shown (69). Shells until their effects land: a global step does nothing and
// answers false.
#pragma once

#include <cstdint>

#include "battle/logic/effect/action_base.h"
#include "tlib/text/basic_string.h"

namespace tovrane::battle::logic {

class add_trap_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t&) override { return false; }
};

class add_trap_b_t : public action_t {
 public:
  using action_t::action_t;
};

class add_trap_fr_t : public add_trap_b_t, public has_global_before_compute_t {
 public:
  using add_trap_b_t::add_trap_b_t;
  bool before_compute(const snapshot_list_t&) override { return false; }
};

class add_trap_ex_t : public add_trap_b_t, public has_global_before_compute_t {
 public:
  using add_trap_b_t::add_trap_b_t;
  bool before_compute(const snapshot_list_t&) override { return false; }
};

class add_trap_eff_t : public add_trap_b_t, public has_global_before_compute_t {
 public:
  using add_trap_b_t::add_trap_b_t;
  bool before_compute(const snapshot_list_t&) override { return false; }
};

class add_zone_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;

  wstring_t trap_colour{u"[40ff40]"};  // names of traps in its lines
  wstring_t own_colour{u"[40ff40]"};    // its own name
};

class sacrifice_t : public action_t {
 public:
  using action_t::action_t;
};

class absorb_t : public action_t, public has_global_after_compute_t {
 public:
  using action_t::action_t;
  void after_compute(const snapshot_list_t&, std::int32_t) override {}

  double total = 0.0;  // what the targets gave up so far
};

class req_step_t : public action_t {
 public:
  using action_t::action_t;
};

class message_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t&) override { return false; }
};

}  // namespace tovrane::battle::logic
