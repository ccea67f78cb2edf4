// The effect actions' base: `action_t`, which every effect class derives from first, the
// intermediate base of the condition effects, and the three mix-in interfaces through which the
// resolver drives an action before, per and after the targets. The resolver reaches a mix-in
// only by a cross cast (`dynamic_cast`) of the `action_t` object.
//
// Protocol (the order every effect class relies on): the factory makes one action per effect
// row, in row order; the act order's result state is set to 0; each action with the before part
// runs `before_compute` once; then, per target in target order, `apply` runs for every action
// whose row accepts the target; last, each action with the after part runs `after_compute` once.
#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "battle/logic/status_snapshot.h"
#include "data/info/skill_records.h"
#include "tlib/noncopyable.h"
#include "tlib/tagged/fld_record.h"

namespace tovrane::battle {
class system_t;
}

namespace tovrane::battle::act {
class action_t;
class subject_t;
}  // namespace tovrane::battle::act

namespace tovrane::info {
struct conditioninf_t;
}

namespace tovrane::battle::logic {

class action_context_t;

// The set of 32-bit values the resolver owns for one use and all its actions share (appraisal
// treats each item once through it).
using shared_set_t = std::set<std::int32_t>;

// The parameter block of an effect row: the row's bytes 32 to 71, laid out by effect type.
// Offsets into the block are the row's offsets minus 32.
struct effect_params_t : fld_record<40> {};
static_assert(sizeof(effect_params_t) == 40 && alignof(effect_params_t) == 1);
inline constexpr std::size_t effect_params_offset = 32;

// The parameter block of `row`, in place.
inline const effect_params_t* params_of(const info::skillinf_t* row) {
  return row != nullptr ? reinterpret_cast<const effect_params_t*>(row->bytes + effect_params_offset) : nullptr;
}

// One effect of one use. None of the pointers is owned: the act order, the snapshots, the shared
// set, the request and the rows all outlive the use.
class action_t : private noncopyable {
 public:
  // Takes the next serial (`next_action_serial`); the battle system is the user's unit's.
  action_t(act::action_t& act, status_snapshot_t& user, shared_set_t& shared, action_context_t& context,
           const info::skillinf_t& record, const info::skillinf_t* lead_record);
  virtual ~action_t();

  // Works the effect on one target (`subject` its act subject, with the result code); true when
  // it took hold. The base changes nothing.
  virtual bool apply_to_target(act::subject_t& subject, status_snapshot_t& target);
  // The per-target entry the resolver calls, with all targets of the use.
  virtual bool apply(act::subject_t& subject, status_snapshot_t& target, const snapshot_list_t& targets);

  battle::system_t* system = nullptr;
  act::action_t* act = nullptr;
  status_snapshot_t* user = nullptr;
  action_context_t* context = nullptr;
  const info::skillinf_t* record = nullptr;       // the effect row
  const info::skillinf_t* lead_record = nullptr;  // the skill's base record when its type is 1
  shared_set_t* shared = nullptr;
  std::int32_t serial = 0;                               // never 0
  std::map<std::int32_t, std::int32_t> reflection_memo;  // unit id -> reflection result
};

// The base of the condition effects: a fourth operation, the chance of `condition` on `target`
// (1 takes hold without a resistance roll, 0 goes on to the roll, -1 fails).
class base_add_condition_t : public action_t {
 public:
  using action_t::action_t;
  virtual std::int32_t check_chance(status_snapshot_t& target, const info::conditioninf_t& condition);
};

// The hit test of an action, judged once per target unit through the memo.
class has_is_hit_t {
 public:
  virtual bool is_hit(status_snapshot_t& target);

  std::map<const unit::unit_t*, std::int32_t> hit_memo;  // the target's unit -> the verdict given

 protected:
  has_is_hit_t() = default;
  ~has_is_hit_t() = default;  // destroyed with its action, through `action_t`
};

// Runs once per action before any target; true when it took effect.
class has_global_before_compute_t {
 public:
  virtual ~has_global_before_compute_t();
  virtual bool before_compute(const snapshot_list_t& targets) = 0;
  // Whether the step counts toward the act order's result state.
  virtual bool counts_as_result();
};

// Runs once per action after every target; `reach` is 1 when no target got past the resolver's
// exclusion tests, 2 when one did.
class has_global_after_compute_t {
 public:
  virtual ~has_global_after_compute_t();
  virtual void after_compute(const snapshot_list_t& targets, std::int32_t reach) = 0;
};

}  // namespace tovrane::battle::logic
