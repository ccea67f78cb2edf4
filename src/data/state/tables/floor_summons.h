// The summons' bookkeeping in the dungeon state's record (its stored layout is fixed): whether a
// random summon of allies ran on this floor, and how many ring summons enemies used here. Both
// start at 0 with a new record, which the floor's reset makes. Main thread only.
#pragma once

#include <cstdint>

#include "data/state/tables/floor_state.h"

namespace tovrane::data {

inline bool& random_summon_done(floor_state_t& state) { return state.flag_c; }
inline bool random_summon_done(const floor_state_t& state) { return state.flag_c; }
inline std::int32_t& y_summon_count(floor_state_t& state) { return state.value_i; }
inline std::int32_t y_summon_count(const floor_state_t& state) { return state.value_i; }

}  // namespace tovrane::data
