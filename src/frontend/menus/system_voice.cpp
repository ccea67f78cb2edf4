// The system operations' script hooks: the look-up and the call both run protected, since a
// script's tables and globals may raise from their metamethods.
#include "frontend/menus/system_voice.h"

#include <lua.hpp>

#include "core/lua/call.h"
#include "core/sound/sound_effect.h"
#include "script/engine/script_engine.h"

namespace tovrane::frontend {
namespace {

constexpr const char* kHookTable = "system_voice";

// Pushes system_voice[name], or nil when "system_voice" is no table. The name comes as the light
// userdata argument.
int PushHook(lua_State* const state) {
  const char* const name = static_cast<const char*>(lua_touserdata(state, 1));
  lua_getfield(state, LUA_GLOBALSINDEX, kHookTable);
  if (!lua_istable(state, -1)) {
    lua_pushnil(state);
    return 1;
  }
  lua_getfield(state, -1, name ? name : "");
  return 1;
}

// Whether the hook ran and answered true. Nothing between arming a call and making it may
// allocate: a collector step there would run a script's finaliser outside any protection.
bool RunHook(lua_State* const state, const char* const name) {
  const lua::stack_mark_t entry(state);
  lua::call_t lookup(state);
  if (lua::push_kept_function(state, PushHook) != 0) return false;
  lua_pushlightuserdata(state, const_cast<char*>(name));
  lua::call_result_t found = lookup.call();
  if (!found.ok || found.result_count != 1 || !lua_isfunction(state, -1)) return false;
  found.release();  // the hook stays on the stack for the call; the entry mark takes it away
  const int hook_index = lua_gettop(state);
  lua::call_t call(state);
  lua_pushvalue(state, hook_index);
  const lua::call_result_t answer = call.call();
  return answer.ok && answer.result_count > 0 && lua_toboolean(state, -1) != 0;
}

}  // namespace

bool play_system_voice(const char* const name, const char16_t* const default_sound) {
  lua_State* const state = script::GetScriptState();
  if (state && name && RunHook(state, name)) return true;
  if (default_sound) PlaySoundEffect(default_sound);
  return false;
}

}  // namespace tovrane::frontend
