/*
 * Decides whether an effect record is worth using: a flag gate, then a judge looked up by effect
 * type, then evaluators held in the shared `usability_runner()`. The verdicts end as group scores,
 * as marks on single targets or as vetoed facings. `score_skill_groups` runs the group form over
 * several records and applies the vetoes last. The runner starts out empty, so its members must be
 * installed before the group form can answer true. Picking and partitioning targets need neither
 * the runner nor a record.
 */
#include "battle/logic/npc/usability_judges.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "battle/logic/geometry/rect_geometry.h"
#include "battle/logic/unit_sides.h"
#include "battle/stratum/grid.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::logic {
namespace {

constexpr std::int32_t detector_type = 16;
constexpr std::int32_t steal_type = 37;
constexpr std::int32_t trap_ring_type = 63;
constexpr std::uint8_t judge_ai_flag = 0x02;  // of the second side byte

// Unscoped, so the plain integers that judges and caches hold can be compared and switched on
// without casts.
enum verdict : std::int32_t { good = 0, avoid = 1, neutral = 2, not_applicable = 3 };

// A judged type whose judge comes with its effect: worth using until then.
std::int32_t judge_not_registered(unit::unit_t&, unit::unit_t&, const info::skillinf_t&, std::int32_t) { return good; }

bool has_ai_flag(const unit::unit_t& unit) { return (enemy_byte(unit) & judge_ai_flag) != 0; }

bool aims_at(const info::skillinf_t& record, const unit::unit_t& target) {
  const auto& aims = usability_runner().aims_at_side;
  return !aims || aims(record, target);
}

// Types 16 and 63 keep their verdict in the cache themselves; 3 for no target or another side.
template <class Compute>
std::int32_t cached_own_verdict(const info::skillinf_t& record, unit::unit_t* target, verdict_cache_t& cache,
                                Compute compute) {
  // The side test comes before the lookup, so a verdict already in the cache is not handed out for
  // a target the record does not aim at.
  if (target == nullptr || !aims_at(record, *target)) return not_applicable;
  const auto found = cache.find(target);
  if (found != cache.end()) return found->second;
  return cache.emplace(target, compute(*target)).first->second;
}

bool apply_verdict(const std::int32_t verdict, unit::unit_t& user, single_target_t& entry, veto_set_t* veto) {
  switch (verdict) {
    case good:
      entry.mark = 1;
      return true;
    case avoid:
      // The key is the user's facing at the time of the call, so the caller must have turned the
      // user before asking.
      if (veto != nullptr) veto->insert(user.dir);
      return true;
    case neutral:
      return true;
    default:
      return false;
  }
}

// The sort key of `pick_best_target`: usable, facing, on the floor, gap; smaller ranks first.
std::tuple<int, int, int, std::int32_t> target_rank(const unit::unit_t* target, const target_ranking_t& ranking) {
  // The tuple compares from left to right. A usable target in another direction at gap 9,
  // {0,1,0,9}, beats an unusable one in the right direction at gap 1, {1,0,0,1}. Null takes the
  // worst value in the first three places.
  if (target == nullptr) return {1, 1, 1, 0};
  const bool usable = ranking.usable && ranking.usable(*target);
  const stratum::grid_fpoint centre = stratum::grid_rect_center(target->area());
  const std::int32_t direction =
      stratum::float_vector_direction(centre.x - ranking.point_x, centre.y - ranking.point_y);
  const bool off_floor = std::isnan(centre.x) || std::isnan(centre.y);
  // A NaN centre gives no gap worth measuring; the third place already ranks such a target behind
  // those on the floor.
  const std::int32_t gap = off_floor ? 0 : rect_gap_distance(target->area(), ranking.area);
  return {usable ? 0 : 1, direction == ranking.direction ? 0 : 1, off_floor ? 1 : 0, gap};
}

}  // namespace

usability_runner_t& usability_runner() {
  // Built on the first call and shared by all callers, so installing a member changes every later
  // judgement.
  static usability_runner_t runner;
  return runner;
}

bool record_is_judged(const info::skillinf_t& record) {
  // Byte 86 at 0x20 refuses the record whatever byte 85 holds; 0x00 there with 0x10 in byte 85
  // lets it through.
  return (record.bytes[86] & 0x20u) == 0 && (record.bytes[85] & 0x10u) != 0;
}

std::optional<usability_judge_t> usability_evaluator_for(const std::int32_t effect_type) {
  if (std::find(std::begin(judged_effect_types), std::end(judged_effect_types), effect_type) ==
      std::end(judged_effect_types)) {
    return std::nullopt;
  }
  const usability_judge_t judge = usability_judge_for(effect_type);
  // A listed type without a judge counts as good on every target it is asked about, while an
  // unlisted type has already left with no evaluator.
  return judge != nullptr ? judge : &judge_not_registered;
}

bool ai_can_use_effect(unit::unit_t& user, const info::skillinf_t& record, target_groups_t& groups,
                       verdict_cache_t& cache, veto_set_t* veto) {
  if (!record_is_judged(record)) return false;
  const std::optional<usability_judge_t> evaluator = usability_evaluator_for(record.effect_type());
  if (!evaluator) return false;
  const auto& run = usability_runner().evaluate_effect_targets;
  if (!run) return false;
  const bool side_order = record.effect_type() == steal_type && has_ai_flag(user);
  return run(user, record, groups, *evaluator, cache, veto, side_order);
}

bool ai_can_use_effect_on(unit::unit_t& user, single_target_t& entry, const info::skillinf_t& record,
                          verdict_cache_t& cache, veto_set_t* veto) {
  if (!record_is_judged(record)) return false;
  const std::optional<usability_judge_t> evaluator = usability_evaluator_for(record.effect_type());
  if (!evaluator) return false;
  unit::unit_t* const target = entry.target.get();
  // Starting from 3 makes an empty `memo_usability` answer false instead of passing as good.
  std::int32_t verdict = not_applicable;
  switch (record.effect_type()) {
    case detector_type:
      // 0 while the floor's reveal mask lacks a bit of the record's, else 2: the detector's judge.
      verdict = cached_own_verdict(record, target, cache, [&](unit::unit_t& seen) {
        // Any verdict but 0 is folded into 2, so this type never vetoes a facing from here.
        return (*evaluator)(user, seen, record, 0) == good ? good : neutral;
      });
      break;
    case trap_ring_type:
      verdict = cached_own_verdict(record, target, cache, [](unit::unit_t&) { return good; });
      break;
    case steal_type: {
      const auto& single = usability_runner().evaluate_single_target_cached;
      // Returns directly because this evaluator does its own marking and vetoing; `apply_verdict`
      // must not run on top of it.
      return single && single(user, entry, record, *evaluator, cache, veto);
    }
    default: {
      const auto& memo = usability_runner().memo_usability;
      if (memo) verdict = memo(user, target, record, *evaluator, cache);
      break;
    }
  }
  return apply_verdict(verdict, user, entry, veto);
}

bool score_skill_groups(unit::unit_t& user, std::span<const info::skillinf_t* const> records,
                        std::map<const info::skillinf_t*, verdict_cache_t>& caches, target_groups_t& groups) {
  veto_set_t veto;
  bool any = false;
  for (const info::skillinf_t* const record : records) {
    if (record == nullptr) continue;
    // Verdicts are keyed by target alone, so each record needs its own cache; `caches[record]`
    // creates an empty one on first use.
    if (ai_can_use_effect(user, *record, groups, caches[record], &veto)) any = true;
  }
  // Vetoes wait until all records have scored, since a later record could add to a group zeroed
  // earlier. If one record vetoes facing 3 and the next scores it 2, the group still ends at 0.
  // The result stays true even when every group is zeroed.
  for (const std::int32_t key : veto) {
    for (target_group_t& group : groups) {
      if (group.key == key) group.score = 0;
    }
  }
  return any;
}

target_ref_iter_t pick_best_target(target_ref_iter_t first, target_ref_iter_t last, const target_ranking_t& ranking) {
  target_ref_iter_t best = first;
  if (first == last) return last;
  auto best_rank = target_rank(first->get(), ranking);
  for (target_ref_iter_t it = std::next(first); it != last; ++it) {
    const auto rank = target_rank(it->get(), ranking);
    // Strictly smaller, so the earliest of equally ranked targets is kept.
    if (rank < best_rank) {
      best = it;
      best_rank = rank;
    }
  }
  return best;
}

target_ref_iter_t front_side_targets(target_ref_iter_t first, target_ref_iter_t last) {
  // The returned iterator is the end of the front group, and equals `first` when no target has the
  // bit.
  return std::stable_partition(first, last,
                               [](const target_ref_t& target) { return target && (party_byte(*target) & 0x01u) != 0; });
}

}  // namespace tovrane::battle::logic
