// The player's vital bonuses, kept in the dungeon state's record as two plain fields (its stored
// layout is fixed): the real bonus that the player's passive scan adds to its first value, and the
// integer bonus. Both start at 0 with a new record and grow with the vital-growth effect, which
// keeps them within +-99999. Main thread only.
#pragma once

#include <cstdint>

#include "data/state/tables/floor_state.h"

namespace tovrane::data {

inline constexpr double vital_bonus_limit = 99999.0;
inline constexpr std::int32_t vital_bonus_int_limit = 99999;

inline double& real_vital_bonus(floor_state_t& state) { return state.real_a; }
inline double real_vital_bonus(const floor_state_t& state) { return state.real_a; }
inline std::int32_t& integer_vital_bonus(floor_state_t& state) { return state.value_h; }
inline std::int32_t integer_vital_bonus(const floor_state_t& state) { return state.value_h; }

}  // namespace tovrane::data
