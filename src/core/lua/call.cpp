// The protected call with the error handler below the function and the 53-bit precision kept
// around it; the text of C++ exceptions raised as Lua errors.
#include "core/lua/call.h"

#include "core/lua/guarded.h"

#include "core/lua/story_engine.h"
#include "platform/kernel/float_control.h"

namespace tovrane::lua {

call_t::call_t(lua_State* const state) : state_(state), base_(state ? lua_gettop(state) : -1) {}

call_t::~call_t() {
  if (state_ && base_ >= 0) lua_settop(state_, base_);
}

call_result_t call_t::invoke(const bool skip_missing) {
  if (base_ >= 0 && skip_missing && lua_isnil(state_, base_ + 1)) {
    lua_settop(state_, base_);
    const std::int32_t base = base_;
    base_ = -1;
    return {state_, base, 0, true};
  }
  return call();
}

call_result_t call_t::call() {
  if (!state_ || base_ < 0) return {state_, -1, 0, false};
  if (lua_gettop(state_) <= base_) lua_pushnil(state_);  // the protected call then fails
  const lua_CFunction handler = story::story_engine().error_handler;
  int handler_index = 0;
  if (handler) {
    lua_pushcfunction(state_, handler);
    lua_insert(state_, base_ + 1);
    handler_index = base_ + 1;
  }
  const int arguments = lua_gettop(state_) - base_ - 1 - (handler ? 1 : 0);
  unsigned int saved = 0;
  unsigned int ignored = 0;
  const bool saved_ok = _controlfp_s(&saved, _PC_53, _MCW_PC) == 0;
  const int status = lua_pcall(state_, arguments, LUA_MULTRET, handler_index);
  if (saved_ok) _controlfp_s(&ignored, saved, _MCW_PC);
  if (handler) lua_remove(state_, handler_index);
  const std::int32_t base = base_;
  base_ = -1;
  return {state_, base, lua_gettop(state_) - base, status == 0};
}

stack_index_t::stack_index_t(lua_State* const state, const int index)
    : state(state), index(index >= -9999 && index <= -1 ? lua_gettop(state) + index + 1 : index) {}

void stack_index_t::restore_top() const { lua_settop(state, index); }

void push_exception_text(lua_State* const state, const std::exception& error) {
  const char* const text = error.what();
  lua_pushstring(state, text ? text : "C++ exception");
}

}  // namespace tovrane::lua
