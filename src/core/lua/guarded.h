// The boundary every C function that scripts call goes through: a C++ exception thrown inside
// becomes a Lua error carrying its text. (Lua's C++ build would otherwise catch it itself and
// report the called function in place of any message.)
#pragma once

#include <exception>

#include <lua.hpp>

namespace tovrane::lua {

// Pushes the exception's text as the error value (its own function, so that the catch below
// stays small).
void push_exception_text(lua_State* state, const std::exception& error);

// `lua_pushcfunction(state, lua::guarded<&function>)`. Lua's own errors pass through: they are
// not std::exception.
template <lua_CFunction Function>
int guarded(lua_State* const state) {
  try {
    return Function(state);
  } catch (const std::exception& error) {
    push_exception_text(state, error);
  }
  return lua_error(state);
}

}  // namespace tovrane::lua
