// Full userdata over shared objects, and the run-once marker of a state.
#include "core/lua/full_userdata.h"

#include "core/lua/guarded.h"

#include <new>
#include <typeinfo>

namespace tovrane::lua {
namespace {

// What the userdata's block holds: the object and the reference that keeps it alive.
struct held_t {
  full_userdata_t* object;
  std::shared_ptr<full_userdata_t> reference;
};

// The registry key of the set of our metatables (weak keys). Only a metatable in it makes a
// userdata ours: scripts cannot reach the registry, whatever they do to metatables.
char g_our_metatables_key;

void PushOurMetatables(lua_State* const state) {
  lua_pushlightuserdata(state, &g_our_metatables_key);
  lua_rawget(state, LUA_REGISTRYINDEX);
  if (lua_istable(state, -1)) return;
  lua_pop(state, 1);
  lua_newtable(state);
  lua_newtable(state);
  lua_pushliteral(state, "k");
  lua_setfield(state, -2, "__mode");
  lua_setmetatable(state, -2);
  lua_pushlightuserdata(state, &g_our_metatables_key);
  lua_pushvalue(state, -2);
  lua_rawset(state, LUA_REGISTRYINDEX);
}

held_t* HeldAt(lua_State* const state, int index) {
  if (lua_type(state, index) != LUA_TUSERDATA || lua_objlen(state, index) != sizeof(held_t)) return nullptr;
  if (index < 0 && index > LUA_REGISTRYINDEX) index = lua_gettop(state) + index + 1;
  if (!lua_getmetatable(state, index)) return nullptr;
  lua_pushlightuserdata(state, &g_our_metatables_key);
  lua_rawget(state, LUA_REGISTRYINDEX);
  bool ours = false;
  if (lua_istable(state, -1)) {
    lua_pushvalue(state, -2);
    lua_rawget(state, -2);
    ours = lua_toboolean(state, -1);
    lua_pop(state, 1);
  }
  lua_pop(state, 2);
  return ours ? static_cast<held_t*>(lua_touserdata(state, index)) : nullptr;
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

// A new class metatable on the stack: `__index` itself, `__gc` the release, recorded as ours.
void PushNewMetatable(lua_State* const state) {
  PushOurMetatables(state);
  lua_newtable(state);
  lua_pushvalue(state, -1);
  lua_setfield(state, -2, "__index");
  lua_pushcfunction(state, guarded<Release>);
  lua_setfield(state, -2, "__gc");
  lua_pushvalue(state, -1);
  lua_pushboolean(state, 1);
  lua_rawset(state, -4);
  lua_remove(state, -2);
}

}  // namespace

void full_userdata_t::push(lua_State* const state, full_userdata_t* const object) {
  if (!object) {
    lua_pushnil(state);
    return;
  }
  std::shared_ptr<full_userdata_t> reference = object->shared_from_this();
  const int top = lua_gettop(state);
  const char* const class_name = typeid(*object).name();
  // The metatable comes first, so that nothing can raise between the userdata's making and
  // its __gc: a raise before leaves nothing behind, the reference being still ours.
  lua_getfield(state, LUA_REGISTRYINDEX, class_name);
  const bool registered = lua_istable(state, -1);
  if (!registered) {
    lua_pop(state, 1);
    PushNewMetatable(state);
  }
  void* const block = lua_newuserdata(state, sizeof(held_t));
  new (block) held_t{object, std::move(reference)};
  lua_pushvalue(state, top + 1);
  lua_setmetatable(state, top + 2);
  if (!registered) {
    // The class's metatable is stored only once its methods are in: after a raise the next
    // push registers again, and this userdata is still released by its __gc.
    lua_getfield(state, top + 1, "__index");
    lua_pushvalue(state, top + 1);
    object->register_methods(state, -1, -2, top);
    lua_settop(state, top + 2);
    lua_pushvalue(state, top + 1);
    lua_setfield(state, LUA_REGISTRYINDEX, class_name);
  }
  lua_replace(state, top + 1);
}

full_userdata_t* full_userdata_t::from_stack(lua_State* const state, const int index) {
  const held_t* const held = HeldAt(state, index);
  return held ? held->object : nullptr;
}

full_userdata_t* full_userdata_t::checked(lua_State* const state, const int index) {
  const held_t* const held = HeldAt(state, index);
  if (!held) {
    luaL_argerror(state, index, "not a program object");  // raises
    return nullptr;
  }
  return held->object;
}

void full_userdata_t::wrong_class(lua_State* const state, const int index) {
  luaL_argerror(state, index, "an object of another class");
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
