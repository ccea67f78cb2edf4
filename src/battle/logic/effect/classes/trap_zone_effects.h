// Traps, zones and other effects: traps laid (type 59, and the family of 63, 66 and 90), a zone
// object made (35), HP sacrificed (34), HP drained into the user (42), one more step requested
// (38), a message shown (69).
#pragma once

#include <cstdint>

#include "battle/logic/effect/action_base.h"
#include "tlib/text/basic_string.h"

namespace tovrane::battle::logic {

class trap_factory_t;

// What the trap effects share: the battle's creation of floor objects, handed in by whoever makes
// the effect (null: nothing is laid and the effect answers false).
class trap_laying_effect_t {
 public:
  trap_factory_t* trap_factory = nullptr;

 protected:
  trap_laying_effect_t() = default;
  ~trap_laying_effect_t() = default;
};

// Lays traps of the configured kinds (entries 206, 208, ... with weights 207, 209, ...) in the four
// rings around a computer-controlled user, the rings' counts at 0x24, on the controller's draws.
class add_trap_t : public action_t, public has_global_before_compute_t, public trap_laying_effect_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t& targets) override;
};

class add_trap_b_t : public action_t, public trap_laying_effect_t {
 public:
  using action_t::action_t;
};

// Scatters the trap of 0x20 over the free room cells (ratios 0x38 hidden, 0x34 visible, text 0x24),
// for a computer-controlled user, on the battle's trap stream.
class add_trap_fr_t : public add_trap_b_t, public has_global_before_compute_t {
 public:
  using add_trap_b_t::add_trap_b_t;
  bool before_compute(const snapshot_list_t& targets) override;
};

// Lays the trap of 0x20 on a share of the free room cells: the user's btParam "area-ratio" (0.25
// when absent) of them, hidden; never for the player. Counts the use in the user's controller.
class add_trap_ex_t : public add_trap_b_t, public has_global_before_compute_t {
 public:
  using add_trap_b_t::add_trap_b_t;
  bool before_compute(const snapshot_list_t& targets) override;
};

// Lays the trap of 0x20 on the user's cell (visible inside the user's room), text 0x24.
class add_trap_eff_t : public add_trap_b_t, public has_global_before_compute_t {
 public:
  using add_trap_b_t::add_trap_b_t;
  bool before_compute(const snapshot_list_t& targets) override;
};

// Makes the zone object of 0x20 at the user's area unless a floor object already lies there.
class add_zone_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  bool is_hit(status_snapshot_t& target) override;
  bool apply_to_target(act::subject_t& subject, status_snapshot_t& target) override;

  wstring_t trap_colour{u"[40ff40]"};  // names of traps in its lines
  wstring_t own_colour{u"[40ff40]"};    // its own name
};

// Leaves a living target with just over 1 HP.
class sacrifice_t : public action_t {
 public:
  using action_t::action_t;
  bool apply_to_target(act::subject_t& subject, status_snapshot_t& target) override;
};

// Gives the user HP from each target: the damage dealt to it (0x24 = 0x80000000) or a stat value,
// times 0x34 plus 0x38, at least 1; flags 0x20 bit 0 dead targets too, bit 1 any result.
class absorb_t : public action_t, public has_global_after_compute_t {
 public:
  using action_t::action_t;
  bool apply_to_target(act::subject_t& subject, status_snapshot_t& target) override;
  void after_compute(const snapshot_list_t& targets, std::int32_t reach) override;

  double total = 0.0;  // what the targets gave up so far
};

// Asks for one more step when something was taken from a target outside a running step.
class req_step_t : public action_t {
 public:
  using action_t::action_t;
  bool apply_to_target(act::subject_t& subject, status_snapshot_t& target) override;

  bool step_running = false;  // the battle system's step test, handed in by the effect's maker
};

// Logs battle text 0x20 at moment 0x28 with the names the item-name queue holds for the action.
class message_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t& targets) override;
};

}  // namespace tovrane::battle::logic
