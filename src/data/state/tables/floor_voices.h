// The floor-start voice's bookkeeping in the dungeon state's record (its stored layout is fixed):
// the serial of the last boss floor whose bosses spoke on arrival (none: INT_MIN, kept in saves),
// and whether the party's entry line is still due. That flag is not saved: a new record and a
// loaded one start with it set, so the party speaks once on the first floor it reaches after a
// visit began or a game was loaded. Main thread only.
#pragma once

#include <cstdint>

#include "data/state/tables/floor_state.h"

namespace tovrane::data {

inline std::int32_t& voiced_boss_floor(floor_state_t& state) { return state.pos_b; }
inline std::int32_t voiced_boss_floor(const floor_state_t& state) { return state.pos_b; }
inline std::uint8_t& party_entry_voice_due(floor_state_t& state) { return state.transient_a; }
inline bool party_entry_voice_due(const floor_state_t& state) { return state.transient_a != 0; }

}  // namespace tovrane::data
