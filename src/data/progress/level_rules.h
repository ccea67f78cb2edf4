// How a level state {level, best level, experience} moves over the level table: the level an
// experience reaches, the experience range of a level, a level change with its report.
// Experience is brought into the level's range only when the level changes or a reset asks.
#pragma once

#include <cstdint>

#include "data/state/tables/game_tables.h"
#include "tlib/rounding.h"

namespace tovrane::info {

// The report of a level change. `kind`: 2 a new best level, 1 the level rose, -1 it fell, 0 no
// change (then the best levels are 0 too).
struct level_result_t {
  std::int32_t kind = 0;
  std::int32_t best_before = 0;
  std::int32_t best_after = 0;
  bool operator==(const level_result_t&) const = default;
};

}  // namespace tovrane::info

namespace tovrane::data {

// The level an experience reaches: the last row whose threshold is at most `exp`, at least 1.
std::int32_t level_for_exp(std::int32_t exp);

// Clamps the experience into [start of the level, start of the next - 1] (a reset sets it to 0
// first; an empty range is its start) and raises the best level to the level.
void normalize_level_exp(level_state_t& state, bool reset);

// Sets the level (below 1: level 1 and experience 0 without normalising; else cut to
// `max_level`) and normalises when the level changed or `reset` asks.
info::level_result_t compute_level_result(level_state_t& state, std::int32_t level, std::int32_t max_level,
                                          bool reset);

// A fresh state {1, 1, 0} set to `level`, capped at the kind-2 cap (32767).
level_state_t level_state_at(std::int32_t level);

// The experience becomes `exp` (0 when negative); the level follows it up to `max_level`.
info::level_result_t set_level_exp(level_state_t& state, std::int32_t exp, std::int32_t max_level);

// Clamps into [0, limit] the way the progress rules do: `limit` when the value exceeds it, else
// the value with negatives made 0 (so a negative limit gives the limit).
std::int32_t clamp_to_limit(std::int64_t value, std::int32_t limit);

}  // namespace tovrane::data
