// Effects on items: stealing (type 37) and taking (62), items dropped (32) and equipment dropped
// (68) or taken off (70), appraisal (36), vital growth (80), refinement (14), appends (15) and
// sweets (78).
#pragma once

#include <functional>

#include "battle/logic/effect/action_base.h"

namespace tovrane::data {
struct item_t;
}
namespace tovrane::info {
struct unitinf_t;
}
namespace tovrane::battle::unit {
class enemy_unit_t;
class player_unit_t;
}

namespace tovrane::battle::logic {

// Takes one item from the target: an enemy thief keeps it in its carried items, a valet puts it
// into the party's belongings (theft.cpp).
class steal_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  bool is_hit(status_snapshot_t& target) override;
  bool apply_to_target(act::subject_t& subject, status_snapshot_t& target) override;
  // An item of the party's belongings, drawn by weight.
  bool steal_from_party(status_snapshot_t& target);
  // A carried item of the enemy, else one drawn from the floor's tables or the configuration.
  bool steal_from_enemy(status_snapshot_t& target, unit::enemy_unit_t& enemy);
  // Hands the item to the thief with the line `text_id`; false when the thief cannot take it.
  bool give_stolen_item(status_snapshot_t& target, const data::item_t& item, std::int32_t text_id);

  // Re-evaluates the player's aura after a theft from the player, appending its change to the
  // act action. The maker fills it with the battle's `refresh_aura_after_theft`; null does nothing.
  std::function<void(unit::player_unit_t& player, act::action_t& action)> refresh_player_aura;
};

// Takes money from the target into the thief's purse or the party's (theft.cpp).
class take_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  bool is_hit(status_snapshot_t& target) override;
  bool apply_to_target(act::subject_t& subject, status_snapshot_t& target) override;
  // Adds what was taken to the thief's purse; false when nothing was gained.
  bool give_money(status_snapshot_t& target, std::int32_t amount);
};

// Whether the thief may steal from the target at all, and whether the target holds anything the
// thief (of master record `thief_record`) would take.
bool can_steal(const unit::unit_t& thief, const unit::unit_t& target);
bool has_stealable(unit::unit_t& target, const info::unitinf_t* thief_record);
// The money the thief can still take in; whether it may take from the target; whether the target
// has money for the take row `row`.
std::int32_t take_room(const unit::unit_t& thief);
bool can_take(const unit::unit_t& thief, const unit::unit_t& target);
bool target_has_money(unit::unit_t& target, const info::skillinf_t& row);
// The usability judges of effect types 37 and 62: 0 worth using, 1 avoid, 2 pointless.
std::int32_t judge_steal(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row, std::int32_t pass);
std::int32_t judge_take(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row, std::int32_t pass);

// Drops belongings of the player onto the floor; some breakable ones may break (drops.cpp).
class drop_items_t : public action_t {
 public:
  using action_t::action_t;
  bool apply_to_target(act::subject_t& subject, status_snapshot_t& target) override;
};

class drop_or_unequip_t : public action_t {
 public:
  using action_t::action_t;
};

class drop_equip_t : public drop_or_unequip_t, public has_is_hit_t, public has_global_before_compute_t {
 public:
  using drop_or_unequip_t::drop_or_unequip_t;
  // Knocks the player's removable masked equipment onto the floor (drops.cpp).
  bool before_compute(const snapshot_list_t& targets) override;
  // Hit when a masked piece can come off and the roll allows it (hit_slots.cpp).
  bool is_hit(status_snapshot_t& target) override;
};

// Takes the player's removable equipment of the masked slots off (drops.cpp).
class unequip_t : public drop_or_unequip_t, public has_is_hit_t {
 public:
  using drop_or_unequip_t::drop_or_unequip_t;
  bool is_hit(status_snapshot_t& target) override;
  bool apply_to_target(act::subject_t& subject, status_snapshot_t& target) override;
};

// Identifies unidentified belongings: every one with a NaN chance, else one picked on the duration
// stream when the chance allows (appraisal.cpp).
class appraise_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  // Hit unless the target resists (hit_slots.cpp).
  bool is_hit(status_snapshot_t& target) override;
  bool apply_to_target(act::subject_t& subject, status_snapshot_t& target) override;
};

// Raises or lowers the player's real and integer vital bonuses of the dungeon state (appraisal.cpp).
class append_vital_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  // Hit for the player only.
  bool is_hit(status_snapshot_t& target) override;
  bool apply_to_target(act::subject_t& subject, status_snapshot_t& target) override;
};

// Raises the value of the first belonging of the row's category that the user wears, up to the
// cap of configuration entry 10 (item_change.cpp).
class refine_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t& targets) override;
};

// Gives each category-7 belonging the user wears the row's append kind (item_change.cpp).
class append_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t& targets) override;
};

// Turns the item in use into a kind drawn on the sweets stream among the kinds marked for it
// (item_change.cpp).
class sweets_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t& targets) override;
};

}  // namespace tovrane::battle::logic
