// The effect row list of a skill and the hook passes before and after the targets.
#include "battle/logic/effect/effect_rows.h"

#include <algorithm>

#include "battle/act/action.h"
#include "battle/logic/action_context.h"

namespace tovrane::battle::logic {

namespace {

// Builds the ordered row list that a skill's effects follow and runs the two hook passes around
// the work on its targets. The list comes from sorting the effect rows, moving the leading ones to
// the front and setting the skill row at the border. Each pass walks the effect objects in order
// and finds the hook part by dynamic_cast, so an object without that part is passed over. Both
// passes work on the same act order: the first rewrites its result state, the second hands its
// subjects to the death tests.
constexpr std::uint32_t kEffectRowIdBit = 0x800000;
constexpr std::size_t kLeadsFlagByte = 85;
constexpr std::uint8_t kLeadsFlagBit = 0x20;  // the row stands before the skill row
constexpr std::int32_t kItemUseType = 1;

bool row_leads_skill(const info::skillinf_t* row) { return (row->bytes[kLeadsFlagByte] & kLeadsFlagBit) != 0; }

// The index of the unit's subject in the act order, or -1.
std::ptrdiff_t subject_index_of(const act::action_t& act, const unit::unit_t& unit) {
  const auto id = static_cast<gameid::UNIT_ID>(unit.id);
  for (std::size_t i = 0; i < act.subjects.size(); ++i) {
    if (act.subjects[i].unit == id) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

}  // namespace

// The list holds pointers to `skill` and into `rows`, so both must outlive it. Rows A (key 5), B
// (key 3, leading) and C (key 3) sort to B, C, A, and the result is B, skill, C, A.
effect_row_list_t order_effect_rows(const info::skillinf_t& skill, const std::span<const info::skillinf_t> rows) {
  effect_row_list_t list;
  list.reserve(rows.size() + 1);
  for (const info::skillinf_t& row : rows) list.push_back(&row);
  std::stable_sort(list.begin(), list.end(), [](const info::skillinf_t* a, const info::skillinf_t* b) {
    return a->record_order() < b->record_order();
  });
  // The partition must be stable, or it would undo the sort inside each group. It gives the first
  // row that does not lead: the list's start when no row leads, its end when all do.
  const auto skill_at = std::stable_partition(list.begin(), list.end(), row_leads_skill);
  list.insert(skill_at, &skill);
  return list;
}

effect_row_list_t skill_effect_list(const info::skillinf_t& skill) {
  // Works in unsigned to set the bit: skill id 0x123 looks up the run of rows with id 0x800123.
  const auto effect_id = static_cast<std::int32_t>(static_cast<std::uint32_t>(skill.id()) | kEffectRowIdBit);
  return order_effect_rows(skill, info::skillinf_run(effect_id));
}

const info::skillinf_t* item_row_of(const action_context_t& request) {
  return request.skill != nullptr && request.skill->effect_type() == kItemUseType ? request.skill : nullptr;
}

void run_before_compute(act::action_t& act, const effect_list_t& effects, const snapshot_list_t& targets) {
  act.result = 0;
  for (const std::unique_ptr<action_t>& effect : effects) {
    auto* const before = dynamic_cast<has_global_before_compute_t*>(effect.get());
    if (before == nullptr) continue;
    if (!before->counts_as_result()) {
      before->before_compute(targets);
      continue;
    }
    if (act.result == 0) act.result = 1;
    // The maximum keeps a 2 already reached when a later counting step answers false.
    if (before->before_compute(targets)) act.result = std::max(act.result, 2);
  }
}

void run_after_compute(act::action_t& act, const effect_list_t& effects, const snapshot_list_t& targets,
                       const std::int32_t outcome, status_snapshot_t& user, const action_context_t& request,
                       resolver_share_t& share) {
  const bool given = request.source_info != nullptr;
  for (const std::unique_ptr<action_t>& effect : effects) {
    auto* const after = dynamic_cast<has_global_after_compute_t*>(effect.get());
    if (after == nullptr) continue;
    // The hook comes before the death tests, so those see what this effect has just done; with
    // several such effects, each target is tested again after each one.
    after->after_compute(targets, outcome);
    for (const std::unique_ptr<status_snapshot_t>& target : targets) {
      const std::ptrdiff_t found = subject_index_of(act, *target->unit);
      if (found < 0) continue;
      // By index: a death test may append subjects.
      const auto index = static_cast<std::size_t>(found);
      share.test_death(act, act.subjects[index], *target, user, given);
      share.test_chained_deaths(act, act.subjects[index], user, given);
    }
  }
}

}  // namespace tovrane::battle::logic
