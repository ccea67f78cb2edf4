// The script module: everything the bindings put into a new Lua state's globals. The bound
// function families register here as they are built.
#pragma once

#include <lua.hpp>

// The module's open function: tolua++ initialised, the usertypes "const", "USERICONINF" and
// "BOOL", the numeric constants and the read-only variable `QuietNaN`. Returns 1.
int tolua_script_open(lua_State* state);

namespace tovrane::script {

// Opens the script module once in a new state (`tolua_script_open`).
void open_script_bindings(lua_State* state);

// The numeric constants of the module.
enum ScriptConstant : int {
  EFFTEST_H = 1,
  EFFRSL_NONE = 0,
  EFFRSL_MENU = 1,
  EFFRSL_EVENT = 2,
  EFFRSL_DEBUG = 99,
  TAG_Map = -1,
  TAG_Player = -10,
  TAG_Camera = -20,
};

}  // namespace tovrane::script
