// Whether a computer-controlled unit's effect record would do any good on the targets in reach:
// the gate of the record's flags, the evaluator of its effect type (the one judge table, with
// `usability_judge_for`), the verdicts turned into group scores and marks, and the ranking of
// targets the enemy turn picks from. Verdicts: 0 good, 1 to avoid, 2 neutral, 3 not applicable.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "battle/logic/effect/judges/judge_table.h"
#include "battle/stratum/grid_types.h"
#include "data/info/skill_records.h"

namespace tovrane::battle::unit {
class unit_t;
}

namespace tovrane::battle::logic {

using target_ref_t = std::shared_ptr<unit::unit_t>;
using target_refs_t = std::vector<target_ref_t>;
using target_ref_iter_t = target_refs_t::iterator;

// The targets the acting unit would reach facing `key` (0-7), and how many of them are good.
struct target_group_t {
  std::int32_t key = 0;
  std::int32_t score = 0;
  target_refs_t targets;
};
using target_groups_t = std::vector<target_group_t>;

// One target of the single-target judge; `mark` becomes 1 when it is good.
struct single_target_t {
  target_ref_t target;
  std::uint8_t mark = 0;
};

// Verdicts of one effect record by target, kept for one decision.
using verdict_cache_t = std::map<const unit::unit_t*, std::int32_t>;
// Group keys in which some target is to be avoided.
using veto_set_t = std::set<std::int32_t>;

// The evaluation of the action resolver the judges hand their records to; installed by the
// resolver's action choice. While a member is empty the judges answer false (verdict 3).
struct usability_runner_t {
  // Every group in order, facing its key; 1 per verdict 0 onto the score, the key vetoed per
  // verdict 1; true when any verdict was 0, 1 or 2.
  std::function<bool(unit::unit_t& user, const info::skillinf_t& record, target_groups_t& groups,
                     usability_judge_t evaluator, verdict_cache_t& cache, veto_set_t* veto, bool side_order)>
      evaluate_effect_targets;
  // The cached verdict of one target; 3 without evaluating for no target or one of a side the
  // record does not aim at.
  std::function<std::int32_t(unit::unit_t& user, unit::unit_t* target, const info::skillinf_t& record,
                             usability_judge_t evaluator, verdict_cache_t& cache)>
      memo_usability;
  // The single-target form that maps the verdict itself (type 37).
  std::function<bool(unit::unit_t& user, single_target_t& entry, const info::skillinf_t& record,
                     usability_judge_t evaluator, verdict_cache_t& cache, veto_set_t* veto)>
      evaluate_single_target_cached;
  // Whether the record aims at the target's side (offset 72 against its side number); empty: yes.
  std::function<bool(const info::skillinf_t& record, const unit::unit_t& target)> aims_at_side;
};
usability_runner_t& usability_runner();

// Bit 0x20 of byte 86 clear and bit 0x10 of byte 85 set.
bool record_is_judged(const info::skillinf_t& record);
// The evaluator of a judged effect type (a type without a registered judge yet answers 0), or
// none for a type outside the table.
std::optional<usability_judge_t> usability_evaluator_for(std::int32_t effect_type);

// Over the groups; the side order for type 37 is the user's AI flag.
bool ai_can_use_effect(unit::unit_t& user, const info::skillinf_t& record, target_groups_t& groups,
                       verdict_cache_t& cache, veto_set_t* veto);
// One target: verdict 0 marks it, 1 vetoes the user's facing; 0, 1 and 2 answer true.
bool ai_can_use_effect_on(unit::unit_t& user, single_target_t& entry, const info::skillinf_t& record,
                          verdict_cache_t& cache, veto_set_t* veto);
// Judges every record (no early exit) with its cache, then zeroes each group whose key a record
// vetoed; true when any record was usable.
bool score_skill_groups(unit::unit_t& user, std::span<const info::skillinf_t* const> records,
                        std::map<const info::skillinf_t*, verdict_cache_t>& caches, target_groups_t& groups);

// The ranking of `pick_best_target`: usable first, then the target whose centre lies in
// `direction` seen from `point`, then the smaller gap to `area`.
struct target_ranking_t {
  std::function<bool(const unit::unit_t&)> usable;
  float point_x = 0.0f;
  float point_y = 0.0f;
  std::int32_t direction = 0;
  h_rect_t<int> area{};
};
// The first best target, or `last` for an empty range. A null target or one off the floor ranks
// after every other of its class.
target_ref_iter_t pick_best_target(target_ref_iter_t first, target_ref_iter_t last, const target_ranking_t& ranking);
// Stable: targets whose side number has bit 0x01 first; null references stay behind.
target_ref_iter_t front_side_targets(target_ref_iter_t first, target_ref_iter_t last);

}  // namespace tovrane::battle::logic
