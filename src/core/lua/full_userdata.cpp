// Full userdata over shared objects, and the run-once marker of a state.
#include "core/lua/full_userdata.h"

#include <new>
#include <typeinfo>

namespace tovrane::lua {
namespace {

// What the userdata's block holds: the object and the reference that keeps it alive.
struct held_t {
  full_userdata_t* object;
  std::shared_ptr<full_userdata_t> reference;
};

held_t* HeldAt(lua_State* const state, const int index) {
  if (lua_type(state, index) != LUA_TUSERDATA || lua_objlen(state, index) != sizeof(held_t)) return nullptr;
  return static_cast<held_t*>(lua_touserdata(state, index));
}

// The __gc metamethod. The reference and the pointer are emptied after the release, so a
// second call (scripts can reach __gc) releases nothing and later methods see null.
int Release(lua_State* const state) {
  if (lua_gettop(state) > 0) {
    if (held_t* const held = HeldAt(state, 1)) {
      held->reference.reset();
      held->object = nullptr;
    }
  }
  lua_settop(state, 0);
  return 0;
}

}  // namespace

void full_userdata_t::push(lua_State* const state, full_userdata_t* const object) {
  if (!object) {
    lua_pushnil(state);
    return;
  }
  std::shared_ptr<full_userdata_t> reference = object->shared_from_this();
  const int top = lua_gettop(state);
  void* const block = lua_newuserdata(state, sizeof(held_t));
  new (block) held_t{object, std::move(reference)};
  if (luaL_newmetatable(state, typeid(*object).name())) {
    lua_pushvalue(state, -1);
    lua_setfield(state, -2, "__index");
    lua_pushcfunction(state, Release);
    lua_setfield(state, -2, "__gc");
    lua_getfield(state, -1, "__index");
    lua_pushvalue(state, -2);
    object->register_methods(state, -1, -2, top);
  }
  lua_settop(state, top + 2);
  lua_setmetatable(state, top + 1);
}

full_userdata_t* full_userdata_t::from_stack(lua_State* const state, const int index) {
  const held_t* const held = HeldAt(state, index);
  return held ? held->object : nullptr;
}

}  // namespace tovrane::lua

namespace tovrane {

void bind_to_global_for_lua(lua_State* const state, const char* const name,
                            const std::function<void(lua_State*)>& initialise) {
  if (!state) return;
  const int top = lua_gettop(state);
  void* const marker = reinterpret_cast<void*>(&bind_to_global_for_lua);
  // Raw access: a script's metatable on the globals table must not run (or raise) here.
  lua_pushstring(state, name);
  lua_rawget(state, LUA_GLOBALSINDEX);
  const bool bound = lua_islightuserdata(state, -1) && lua_touserdata(state, -1) == marker;
  lua_settop(state, top);
  if (!bound) {
    lua_pushstring(state, name);
    lua_pushlightuserdata(state, marker);
    lua_rawset(state, LUA_GLOBALSINDEX);
    if (initialise) initialise(state);
  }
  lua_settop(state, top);
}

}  // namespace tovrane
