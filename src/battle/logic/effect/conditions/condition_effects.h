// Condition effects: conditions added (type 4), cleared (5), their display refreshed (6),
// inflicted by attacks (28), greed (47), copied (61), and the two the resolver adds on its own
// (bad conditions, holds). The shared machinery is `../conditions/condition_machinery.h`.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "battle/logic/effect/action_base.h"

namespace tovrane::battle::logic {

class condition_t : public base_add_condition_t, public has_is_hit_t {
 public:
  using base_add_condition_t::base_add_condition_t;

  // The reflected case tests only the receptiveness; otherwise the memoised hit test.
  bool is_hit(status_snapshot_t& target) override;
  // `apply_conditions`.
  bool apply_to_target(act::subject_t& subject, status_snapshot_t& target) override;
  // The near or far chance of the row: 1 sure, 0 on to the resistance roll, -1 failed.
  std::int32_t check_chance(status_snapshot_t& target, const info::conditioninf_t& condition) override;

  // The row's condition on the target, or sent back to the user when the target reflects it.
  bool apply_conditions(act::subject_t& subject, status_snapshot_t& target);
  // Gives each condition to the recipient with the row's durations and line; `reflection_source`
  // is the subject that sent them back (null: none). True when any was added.
  bool give_conditions(act::subject_t& recipient_subject, status_snapshot_t& recipient, unit::unit_t& giver,
                       const std::vector<const info::conditioninf_t*>& conditions,
                       act::subject_t* reflection_source, status_snapshot_t* reflection_target);

  const effect_params_t* params = params_of(record);
  // Receives the nullification line instead of the act order when set (the counter skill's).
  std::function<void(const wstring_t&)> nullified_line;

 private:
  // The hit memo's verdict for the snapshot's unit: receptive and taking hold.
  bool memoised_hit(status_snapshot_t& target);
};

class refresh_t : public action_t, public has_global_after_compute_t {
 public:
  using action_t::action_t;
  bool apply_to_target(act::subject_t& subject, status_snapshot_t& target) override;
  void after_compute(const snapshot_list_t& targets, std::int32_t reach) override;

  // Snapshots made for units of the floor the targets did not hold.
  snapshot_list_t extra_snapshots;
};

class balloon_t : public action_t {
 public:
  using action_t::action_t;
  bool apply_to_target(act::subject_t& subject, status_snapshot_t& target) override;
};

// The copy of the passive entry being applied.
struct inflict_entry_t {
  std::int32_t condition = 0;
  std::int32_t duration_set = 0;
  std::array<float, 3> chances{};  // by unit class
};

class inflict_t : public base_add_condition_t, public has_global_before_compute_t {
 public:
  using base_add_condition_t::base_add_condition_t;
  bool before_compute(const snapshot_list_t& targets) override;
  // Its global step never moves the act order's result state.
  bool counts_as_result() override { return false; }
  bool apply_to_target(act::subject_t& subject, status_snapshot_t& target) override;
  std::int32_t check_chance(status_snapshot_t& target, const info::conditioninf_t& condition) override;

  inflict_entry_t entry;
};

class greed_t : public base_add_condition_t {
 public:
  using base_add_condition_t::base_add_condition_t;
  bool apply_to_target(act::subject_t& subject, status_snapshot_t& target) override;
};

class copy_conditions_t : public action_t {
 public:
  using action_t::action_t;
  bool apply_to_target(act::subject_t& subject, status_snapshot_t& target) override;
};

class bad_condition_t : public base_add_condition_t, public has_global_after_compute_t {
 public:
  using base_add_condition_t::base_add_condition_t;
  void after_compute(const snapshot_list_t& targets, std::int32_t reach) override;
};

class hug_condition_t : public base_add_condition_t, public has_global_after_compute_t {
 public:
  using base_add_condition_t::base_add_condition_t;
  void after_compute(const snapshot_list_t& targets, std::int32_t reach) override;
};

}  // namespace tovrane::battle::logic
