// Script answers through the engine core's call guard; a failed call is logged.
#include "data/state/functions/script_answers.h"

#include <algorithm>
#include <cstdint>

#include "core/lua/story_engine.h"
#include "platform/kernel/strings.h"
#include "tlib/sys/log.h"

namespace tovrane::data {

// Calls global script functions and turns one answer into a usable limit. call_global logs a
// failed call itself and hands back the result, so spirit_init_value only has to check it and fall
// back to 1.
lua::call_result_t call_global(lua_State* const state, const char* const name) {
  if (!state) return {nullptr, -1, 0, false};
  lua::call_t call(state);
  lua::call_result_t result = call.invoke_global(name, false);
  if (!result.ok) {
    const char* const text = result.result_count > 0 ? lua_tostring(state, result.base + 1) : nullptr;
    LogPrintfW(u"calling function<%s> : %s", platform::Utf8ToUtf16(name ? name : "").c_str(),
               platform::Utf8ToUtf16(text ? text : "unknown error").c_str());
  }
  return result;
}

std::int32_t spirit_init_value() {
  const lua::call_result_t result = call_global(story::story_engine().state, "SpiritInit");
  if (!result.ok || result.result_count < 1 || !lua_isnumber(result.state, result.base + 1)) return 1;
  const lua_Integer value = lua_tointeger(result.state, result.base + 1);
  // Clamping comes before the narrowing cast, so 0 or -5 becomes 1 and an answer too large for 32
  // bits becomes INT32_MAX.
  return static_cast<std::int32_t>(std::clamp<lua_Integer>(value, 1, INT32_MAX));
}

}  // namespace tovrane::data
