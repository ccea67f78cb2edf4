/*
 * Supplies the evaluators that the usability judges call through their runner. Group sweeps and
 * single candidates both go through `memo_usability`, which screens a unit by class, then looks it
 * up, and calls the judge only on a miss. The memo's key is the unit alone, so a memo must not be
 * shared between rows or users. A unit found in two groups keeps the verdict reached under the
 * first facing. `install_usability_memo` has to run before the runner is used.
 */
#include "battle/logic/npc/usability_memo.h"

#include <algorithm>

#include "battle/logic/unit_sides.h"
#include "battle/unit/unit.h"
#include "data/rules/target_class.h"

namespace tovrane::battle::logic {
namespace {

enum memo_verdict : std::int32_t { counts = 0, direction_counts = 1, not_a_candidate = 3 };

bool takes_class(const info::skillinf_t& row, const unit::unit_t& candidate) {
  return data::target_class_match(row.bytes[72], party_byte(candidate), enemy_byte(candidate));
}

bool is_player_ref(const target_ref_t& unit) { return unit && (party_byte(*unit) & 0x01u) != 0; }

}  // namespace

std::int32_t memo_usability(unit::unit_t& user, unit::unit_t* const candidate, const info::skillinf_t& row,
                            verdict_cache_t& memo, const usability_judge_t judge, const std::int32_t prior) {
  if (candidate == nullptr || !takes_class(row, *candidate)) return not_a_candidate;
  if (const auto found = memo.find(candidate); found != memo.end()) return found->second;
  // `prior` matters only on this first judgement; a later call with another `prior` gets the
  // stored verdict.
  const std::int32_t verdict = judge(user, *candidate, row, prior);
  memo.emplace(candidate, verdict);
  return verdict;
}

bool judge_candidate(unit::unit_t& user, single_target_t& candidate, const info::skillinf_t& row,
                     verdict_cache_t& memo, const usability_judge_t judge, veto_set_t* const directions) {
  switch (memo_usability(user, candidate.target.get(), row, memo, judge, 0)) {
    case counts:
      candidate.mark = 1;
      return true;
    case direction_counts:
      if (directions != nullptr) directions->insert(user.dir);
      return true;
    case not_a_candidate:
      return false;
    // Verdict 2 lands here: the row is of use, but nothing is marked or recorded.
    default:
      return true;
  }
}

bool sweep_candidate_groups(unit::unit_t& user, target_groups_t& groups, const info::skillinf_t& row,
                            verdict_cache_t& memo, const usability_judge_t judge, veto_set_t* const directions,
                            const bool player_first) {
  const std::int32_t saved_facing = user.dir;
  bool any = false;
  // Declared outside the loop so its storage is reused; `order` points into it while a group is
  // being judged.
  target_refs_t reordered;
  for (target_group_t& group : groups) {
    user.dir = group.key;
    const target_refs_t* order = &group.targets;
    if (player_first && group.targets.size() >= 2) {
      reordered = group.targets;
      std::stable_partition(reordered.begin(), reordered.end(), is_player_ref);
      order = &reordered;
    }
    std::int32_t prior = 0;
    for (const target_ref_t& unit : *order) {
      const std::int32_t verdict = memo_usability(user, unit.get(), row, memo, judge, prior);
      if (verdict == not_a_candidate) continue;
      if (verdict == counts) {
        // Adds to whatever score the group already has, so sweeps of several rows accumulate.
        ++group.score;
      } else if (verdict == direction_counts && directions != nullptr) {
        directions->insert(group.key);
      }
      any = true;
      // Set once, by the first unit that is a candidate. Verdicts 3, 1, 0 are reached with `prior`
      // 0, 0, 2, and it then stays 2 for the rest of the group.
      if (prior == 0) prior = verdict == counts ? 1 : 2;
    }
  }
  user.dir = saved_facing;
  return any;
}

void install_usability_memo() {
  // The lambdas capture nothing, so they can stay installed without holding references. They also
  // swap arguments: the runner passes the judge before the memo, the functions here take the memo
  // first.
  usability_runner_t& runner = usability_runner();
  runner.evaluate_effect_targets = [](unit::unit_t& user, const info::skillinf_t& row, target_groups_t& groups,
                                      const usability_judge_t judge, verdict_cache_t& memo, veto_set_t* directions,
                                      const bool player_first) {
    return sweep_candidate_groups(user, groups, row, memo, judge, directions, player_first);
  };
  runner.memo_usability = [](unit::unit_t& user, unit::unit_t* candidate, const info::skillinf_t& row,
                             const usability_judge_t judge, verdict_cache_t& memo) {
    return memo_usability(user, candidate, row, memo, judge, 0);
  };
  runner.evaluate_single_target_cached = [](unit::unit_t& user, single_target_t& candidate,
                                            const info::skillinf_t& row, const usability_judge_t judge,
                                            verdict_cache_t& memo, veto_set_t* directions) {
    return judge_candidate(user, candidate, row, memo, judge, directions);
  };
  runner.aims_at_side = &takes_class;
}

}  // namespace tovrane::battle::logic
