// Limits of the game data that the game's scripts answer: a global Lua function called with no
// arguments on the story engine's state, its answer used only when usable.
#pragma once

#include <cstdint>

#include <lua.hpp>

#include "core/lua/call.h"

namespace tovrane::data {

// Calls the global `name` of `state` with no arguments and all results (not ok without a
// state). The results lie above the result's base until it ends. A failure (the look-up
// included) is logged with the error text.
lua::call_result_t call_global(lua_State* state, const char* name);

// "SpiritInit"'s first result, at least 1; 1 when no engine runs or the answer is unusable.
std::int32_t spirit_init_value();

}  // namespace tovrane::data
