// The protected call with the error handler below the function and the 53-bit precision kept
// around it; the protected global look-up and full collection; the text of C++ exceptions
// raised as Lua errors.
#include "core/lua/call.h"

#include <utility>

#include "core/lua/guarded.h"

#include "core/lua/story_engine.h"
#include "platform/kernel/float_control.h"

namespace tovrane::lua {
namespace {

// Reads the global whose name is the light userdata argument; the read may run `__index`.
int ReadGlobal(lua_State* const state) {
  const char* const name = static_cast<const char*>(lua_touserdata(state, 1));
  lua_getfield(state, LUA_GLOBALSINDEX, name ? name : "");
  return 1;
}

int CollectGarbage(lua_State* const state) {
  lua_gc(state, LUA_GCCOLLECT, 0);
  return 0;
}

// A kept function's registry key: its own address.
void* KeyOf(const lua_CFunction function) { return reinterpret_cast<void*>(function); }

struct kept_t {
  lua_CFunction function;
};

// Makes the closure and keeps it in the registry (run under lua_cpcall).
int MakeKept(lua_State* const state) {
  const lua_CFunction function = static_cast<const kept_t*>(lua_touserdata(state, 1))->function;
  lua_pushlightuserdata(state, KeyOf(function));
  lua_pushcfunction(state, function);
  lua_rawset(state, LUA_REGISTRYINDEX);
  return 0;
}

// Pushes the kept closure or nil; allocates nothing.
bool PushKept(lua_State* const state, const lua_CFunction function) {
  lua_pushlightuserdata(state, KeyOf(function));
  lua_rawget(state, LUA_REGISTRYINDEX);
  return lua_iscfunction(state, -1) != 0;
}

// Leaves only the error value above `base` and answers a failed call's record.
call_result_t FailedAt(lua_State* const state, const std::int32_t base) {
  if (lua_gettop(state) > base + 1) {
    lua_replace(state, base + 1);
    lua_settop(state, base + 1);
  }
  return {state, base, 1, false};
}

}  // namespace

int push_kept_function(lua_State* const state, const lua_CFunction function) {
  if (PushKept(state, function)) return 0;
  lua_pop(state, 1);
  kept_t kept{function};
  // lua_cpcall makes its own closure inside the protection too.
  if (const int status = lua_cpcall(state, MakeKept, &kept); status != 0) return status;
  if (PushKept(state, function)) return 0;
  lua_pop(state, 1);
  lua_pushliteral(state, "the function could not be kept");
  return LUA_ERRRUN;
}

int push_global(lua_State* const state, const char* const name, const int handler_index) {
  if (const int kept = push_kept_function(state, ReadGlobal); kept != 0) return kept;
  lua_pushlightuserdata(state, const_cast<char*>(name));
  return lua_pcall(state, 1, 1, handler_index);
}

bool collect_garbage(lua_State* const state, std::string* const error) {
  if (!state) return true;
  const int top = lua_gettop(state);
  // A kept function: nothing is made for the call, which also serves when a script has used up
  // the memory (the collection is what gives it back).
  int status = push_kept_function(state, CollectGarbage);
  if (status == 0) status = lua_pcall(state, 0, 0, 0);
  if (status != 0 && error) {
    const char* const text = lua_isstring(state, -1) ? lua_tostring(state, -1) : nullptr;
    *error = text ? text : "unknown error";
  }
  lua_settop(state, top);
  return status == 0;
}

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

call_result_t call_t::invoke_global(const char* const name, const bool skip_missing) {
  if (!state_ || base_ < 0) return {state_, -1, 0, false};
  const lua_CFunction handler = story::story_engine().error_handler;
  int handler_index = 0;
  if (handler) {
    if (push_kept_function(state_, handler) != 0) return FailedAt(state_, std::exchange(base_, -1));
    handler_index = lua_gettop(state_);
  }
  const int status = push_global(state_, name, handler_index);
  if (handler) lua_remove(state_, handler_index);
  if (status != 0) return FailedAt(state_, std::exchange(base_, -1));
  lua_insert(state_, base_ + 1);  // the function goes below the values
  return invoke(skip_missing);
}

call_result_t call_t::call() {
  if (!state_ || base_ < 0) return {state_, -1, 0, false};
  if (lua_gettop(state_) <= base_) lua_pushnil(state_);  // the protected call then fails
  const lua_CFunction handler = story::story_engine().error_handler;
  int handler_index = 0;
  if (handler) {
    if (push_kept_function(state_, handler) != 0) return FailedAt(state_, std::exchange(base_, -1));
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
