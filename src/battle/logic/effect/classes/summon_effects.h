// Summoning allies (types 12, 71, 75), calling units onto the floor (13, and the variants 41, 73
// and 77 on the same base) and scattering bombs (45). The ally summons work once per use in their
// global step (`summons.cpp`); the calls work per target (`calls.cpp`, `ring_summons.cpp`) and
// the bombs once per use (`bombs.cpp`).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/logic/effect/action_base.h"

namespace tovrane::battle::logic {

class summon_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t& targets) override;
};

class r_summon_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t& targets) override;
};

class s_summon_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(const snapshot_list_t& targets) override;
};

// The base of the effects that call units onto the floor: it shows the new units.
class base_call_t : public action_t {
 public:
  using action_t::action_t;

  // Makes the called units known: the player's view of each (within the view margin the player's
  // controller keeps while its view is limited), their controllers' turn state (kept, or spent
  // for this turn) and summoned mark, one figure each (hidden while the view hides the unit) with
  // the act order's called kinds, and the moved-unit list. False for no units. Units whose
  // figures the battle system already made (`figures_made`) get no second figure.
  bool present_called_units(const std::vector<std::shared_ptr<unit::unit_t>>& units, bool keep_turn_state,
                            std::int32_t mode, bool show, const std::shared_ptr<std::int32_t>& hold_token,
                            bool figures_made = false);
};

// Reinforcements of the floor's races called next to the target.
class call_t : public base_call_t {
 public:
  using base_call_t::base_call_t;
  bool apply_to_target(act::subject_t& subject, status_snapshot_t& target) override;

  const effect_params_t* params = params_of(record);
};

// Units of one kind, of the floor's races or of the skill's "deliverable" stages, placed around
// the player and the allies.
class e_summon_t : public base_call_t {
 public:
  using base_call_t::base_call_t;
  bool apply_to_target(act::subject_t& subject, status_snapshot_t& target) override;

  const effect_params_t* params = params_of(record);
};

// Units of the floor's races in the ring around the user, those in front first.
class y_summon_t : public base_call_t {
 public:
  using base_call_t::base_call_t;
  bool apply_to_target(act::subject_t& subject, status_snapshot_t& target) override;

  const effect_params_t* params = params_of(record);
};

// Units of one kind near the bosses, away from the player's side.
class z_summon_t : public base_call_t {
 public:
  using base_call_t::base_call_t;
  bool apply_to_target(act::subject_t& subject, status_snapshot_t& target) override;

  const effect_params_t* params = params_of(record);
};

// Bombs scattered on free cells around the user, nearest first and apart from each other.
class take_bomb_t : public base_call_t, public has_global_before_compute_t {
 public:
  using base_call_t::base_call_t;
  bool before_compute(const snapshot_list_t& targets) override;

  const effect_params_t* params = params_of(record);
};

// The enemies of the unit map that are alive and not inert and whose enemy byte has bit 0.
std::int32_t count_ordinary_enemies(system_t& system);

// The usability judges (0 worth using, 2 pointless): a call while at most the row's limit of
// living enemies stand (`judge_e_summon`), the ring summon by the user's health once per floor
// (`judge_y_summon`), the boss summon by the number of ordinary enemies (`judge_z_summon`), and
// the bombs while at most the row's limit of them lie (`judge_take_bomb`).
std::int32_t judge_e_summon(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row,
                            std::int32_t pass);
std::int32_t judge_y_summon(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row,
                            std::int32_t pass);
std::int32_t judge_z_summon(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row,
                            std::int32_t pass);
std::int32_t judge_take_bomb(unit::unit_t& user, unit::unit_t& candidate, const info::skillinf_t& row,
                             std::int32_t pass);

}  // namespace tovrane::battle::logic
