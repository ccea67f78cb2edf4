// Lua chunks run from tests: a statement list, or one expression read back as text. Both leave
// the state's stack as they found it.
#pragma once

#include <lua.hpp>

#include <string>

namespace test_support {

// Runs `source` in `state`; false with the message in `error` when it does not load or raises.
inline bool RunChunk(lua_State* const state, const std::string& source, std::string* const error = nullptr) {
  const int top = lua_gettop(state);
  const bool ok = luaL_loadstring(state, source.c_str()) == 0 && lua_pcall(state, 0, 0, 0) == 0;
  if (!ok && error) *error = lua_tostring(state, -1);
  lua_settop(state, top);
  return ok;
}

// The value of `expression` as `tostring` gives it, or "error: " and the message.
inline std::string EvaluateChunk(lua_State* const state, const std::string& expression) {
  const int top = lua_gettop(state);
  const std::string chunk = "return tostring(" + expression + ")";
  std::string result;
  if (luaL_loadstring(state, chunk.c_str()) == 0 && lua_pcall(state, 0, 1, 0) == 0) {
    result = lua_tostring(state, -1);
  } else {
    result = std::string("error: ") + lua_tostring(state, -1);
  }
  lua_settop(state, top);
  return result;
}

}  // namespace test_support
