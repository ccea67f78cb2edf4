// The item kind registry of a dungeon visit: per item id {state, marked} kept in the dungeon
// state record's item memo (state 0 not met, 1 met and unidentified, 2 identified; marked when
// the player identified the kind, not the first-sight roll).
#pragma once

#include <cstdint>

#include "data/state/tables/floor_state.h"

namespace tovrane::data {

inline constexpr std::uint8_t item_kind_unmet = 0;
inline constexpr std::uint8_t item_kind_met = 1;
inline constexpr std::uint8_t item_kind_identified = 2;

// The entry of an id; {0, false} for id 0 or an id not met.
memo_entry item_kind_state(floor_state_holder& state, std::int32_t id);
// The player identified the kind: {2, true} and the dungeon state goes stale. False for id 0
// and for a kind already marked so.
bool item_kind_mark_identified(std::int32_t id);

}  // namespace tovrane::data
