// Script answers through the engine core's call guard.
#include "data/state/script_answers.h"

#include <algorithm>
#include <cstdint>

#include "core/lua/story_engine.h"

namespace tovrane::data {

// Calls global script functions without arguments; a null state gives a failed result and no call.
// spirit_init_value takes the first result and falls back to 1 on failure, no result or a
// non-number; the clamp turns 0 into 1.
lua::call_result_t call_global(lua_State* const state, const char* const name) {
  if (!state) return {nullptr, -1, 0, false};
  lua::call_t call(state);
  lua_getfield(state, LUA_GLOBALSINDEX, name);
  return call.call();
}

std::int32_t spirit_init_value() {
  const lua::call_result_t result = call_global(story::story_engine().state, "SpiritInit");
  if (!result.ok || result.result_count < 1 || !lua_isnumber(result.state, result.base + 1)) return 1;
  const lua_Integer value = lua_tointeger(result.state, result.base + 1);
  return static_cast<std::int32_t>(std::clamp<lua_Integer>(value, 1, INT32_MAX));
}

}  // namespace tovrane::data
