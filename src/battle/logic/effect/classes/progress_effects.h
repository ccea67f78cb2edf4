// Level, curse and follow-up effects: level changed (type 8), curses laid (9) and removed (79),
// hunger reset (83), follow-up skills queued (84) or queued to run next (86) (level_curse.cpp).
#pragma once

#include "battle/logic/effect/action_base.h"
#include "tlib/text/basic_string.h"

namespace tovrane::battle::logic {

// What a level change did: the asked delta, the change the unit reported (2 a new best level,
// 1 risen, -1 fallen) and whether it changed, with its log line (empty when nothing changed).
struct level_change_result_t {
  std::int32_t delta = 0;
  std::int32_t change = 0;
  bool changed = false;
  wstring_t line;
};
// Sets the unit's level to max(1, level + delta). A change that raises the whole HP base value
// heals the whole gain; the line is battle text 3 (risen) or 4 (fallen) with the unit's name.
level_change_result_t change_level(unit::unit_t& unit, std::int32_t delta);

// The row's level change for the unit's class (int32 at 0x20, 0x24, 0x28 for classes 0-2).
class level_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  bool is_hit(status_snapshot_t& target) override;
  bool apply_to_target(act::subject_t& subject, status_snapshot_t& target) override;
};

// 0x20 not 0 lays curses, 0 removes them; the float at 0x34 is the chance (NaN: every worn item
// of the target at once, else one item picked on the duration stream).
class curse_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  // Hit unless the target resists (hit_slots.cpp).
  bool is_hit(status_snapshot_t& target) override;
  bool apply_to_target(act::subject_t& subject, status_snapshot_t& target) override;
};

// Frees the user's cursed items of the id at 0x20 (0x80000000: every worn item).
class decurse_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t& targets) override;
};

class reset_hunger_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t& targets) override;
};

// Queues the skill at 0x20 with the priority at 0x24 on the battle's follow-up heap.
class handover_t : public action_t, public has_global_after_compute_t {
 public:
  using action_t::action_t;
  void after_compute(const snapshot_list_t& targets, std::int32_t reach) override;
};

// Queues the skill at 0x20 to run next for the player (other users queue nothing).
class ensuite_t : public action_t, public has_global_after_compute_t {
 public:
  using action_t::action_t;
  void after_compute(const snapshot_list_t& targets, std::int32_t reach) override;
};

}  // namespace tovrane::battle::logic
