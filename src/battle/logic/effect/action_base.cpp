// The defaults of the effect actions' base and mix-ins.
#include "battle/logic/effect/action_base.h"

#include "battle/logic/effect/effect_factory.h"

namespace tovrane::battle::logic {

// Binds an action to the act, user, row and context of one use, and gives the hooks their neutral
// answers: no effect, a chance of 0 that leaves the matter to the resistance roll, a hit, a step
// that counts. The user's unit is dereferenced here, so the snapshot must already hold one.
action_t::action_t(act::action_t& act, status_snapshot_t& user, shared_set_t& shared, action_context_t& context,
                   const info::skillinf_t& record, const info::skillinf_t* lead_record)
    : system(user.unit->system),
      act(&act),
      user(&user),
      context(&context),
      record(&record),
      lead_record(lead_record),
      shared(&shared),
      serial(next_action_serial()) {}

action_t::~action_t() = default;

bool action_t::apply_to_target(act::subject_t&, status_snapshot_t&) { return false; }

// Drops the target list, so an effect that judges targets singly needs to override only
// `apply_to_target`.
bool action_t::apply(act::subject_t& subject, status_snapshot_t& target, const snapshot_list_t&) {
  return apply_to_target(subject, target);
}

std::int32_t base_add_condition_t::check_chance(status_snapshot_t&, const info::conditioninf_t&) { return 0; }

bool has_is_hit_t::is_hit(status_snapshot_t&) { return true; }

has_global_before_compute_t::~has_global_before_compute_t() = default;
bool has_global_before_compute_t::counts_as_result() { return true; }

has_global_after_compute_t::~has_global_after_compute_t() = default;

}  // namespace tovrane::battle::logic
