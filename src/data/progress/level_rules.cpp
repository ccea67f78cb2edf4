// The level rules over the level table (btLevel, file order, row i = level i).
#include "data/progress/level_rules.h"

#include <algorithm>
#include <limits>

#include "data/info/unit_records.h"
#include "data/progress/rule_lookups.h"

namespace tovrane::data {

// The limit is tested before negatives are raised to 0, so the value 0 with limit -5 gives -5;
// std::clamp with 0 and -5 as bounds would be undefined.
std::int32_t clamp_to_limit(const std::int64_t value, const std::int32_t limit) {
  if (value > limit) return limit;
  return clamp_to_int32(std::max<std::int64_t>(value, 0));
}

std::int32_t level_for_exp(const std::int32_t exp) {
  auto& table = master_table<info::levelinf_t>();
  const info::levelinf_t* const first = table.begin();
  // Needs rows in ascending experience order. With thresholds 0, 0, 100, 250, experience 100 finds
  // row 3 as the first one above, hence level 2; an experience below every threshold would give -1
  // and is raised to 1.
  const info::levelinf_t* const above =
      std::upper_bound(first, table.end(), exp, [](std::int32_t x, const info::levelinf_t& row) { return x < row.exp(); });
  return std::max<std::int32_t>(static_cast<std::int32_t>(above - first) - 1, 1);
}

void normalize_level_exp(level_state_t& state, const bool reset) {
  if (reset) state.exp = 0;
  const std::int32_t low = info::level_table_exp(state.level);
  const std::int32_t next = info::level_table_exp(clamp_to_int32(std::int64_t{state.level} + 1));
  // Two levels with the same threshold would put the upper bound below the lower one, which
  // std::clamp does not allow; the range then shrinks to the level's start.
  const std::int32_t high = std::max(low, clamp_to_int32(std::int64_t{next} - 1));
  state.exp = std::clamp(state.exp, low, high);
  state.best_level = std::max(state.best_level, state.level);
}

info::level_result_t compute_level_result(level_state_t& state, std::int32_t level, const std::int32_t max_level,
                                          const bool reset) {
  const std::int32_t old_level = state.level;
  const std::int32_t old_best = state.best_level;
  // Tests the requested level before the cap. The best level stays as it was, and a valet already
  // at level 1 reports no change even though its experience is cleared.
  if (level < 1) {
    state.level = 1;
    state.exp = 0;
  } else {
    level = std::min(level, max_level);
    if (level != state.level) {
      state.level = level;
      normalize_level_exp(state, reset);
    } else if (reset) {
      normalize_level_exp(state, reset);
    }
  }
  // Compares with the saved best level because normalising may already have raised the one in the
  // state. With best level 10, a move from 5 to 8 reports {1, 10, 10} and a move to 12 reports {2,
  // 10, 12}.
  if (state.level > old_best) {
    state.best_level = state.level;
    return {2, old_best, state.level};
  }
  if (state.level > old_level) return {1, old_best, state.best_level};
  if (state.level < old_level) return {-1, old_best, state.best_level};
  return {};
}

info::level_result_t set_level_exp(level_state_t& state, const std::int32_t exp, const std::int32_t max_level) {
  // Stored before the level is computed, since normalising clamps this value. When the capped
  // level equals the current one nothing is clamped, so experience beyond the cap's range is kept.
  state.exp = std::max(exp, 0);
  return compute_level_result(state, level_for_exp(state.exp), max_level, false);
}

level_state_t level_state_at(const std::int32_t level) {
  level_state_t state;
  compute_level_result(state, level, level_cap(2), false);
  return state;
}

}  // namespace tovrane::data
