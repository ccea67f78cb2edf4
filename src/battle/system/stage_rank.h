// The script's stage rank of a floor ("BTL_GetStageRank"), for the battle system and the battle
// logic, the data bridge and the units that read a rank from it.
#pragma once

#include <cstdint>

#include "core/lua/call.h"

namespace tovrane::battle {

// Calls the global "BTL_GetStageRank" with `n`; the result's values stay above its base until it
// ends. Without a state: a failed call with no values.
lua::call_result_t call_BTL_GetStageRank(lua_State* state, std::int32_t n);
// The rank a call answered: its first value truncated when it is a number, at least 1; 1 for a
// failed call, no value or anything else.
std::int32_t stage_rank_of(const lua::call_result_t& result);

}  // namespace tovrane::battle
