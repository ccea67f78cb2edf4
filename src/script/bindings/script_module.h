// The script module: everything the bindings put into a new Lua state's globals. The bound
// function families register here as they are built; a library above this one adds its own
// families with `add_binding_family`.
#pragma once

#include <lua.hpp>

#include "script/engine/engine_calls.h"

// The module's open function: tolua++ initialised, the usertypes "const", "USERICONINF" and
// "BOOL", the module's own families, the numeric constants and the read-only variable
// `QuietNaN`, then the added families in the order they were added. Returns 1.
int tolua_script_open(lua_State* state);

namespace tovrane::script {

// The open function of a family of bound functions (a tolua++ package's `tolua_<name>_open`).
using BindingFamilyOpen = int (*)(lua_State* state);

// Adds a family whose bodies live in a library above this one: every state opened from now on
// gets it after the module's own entries. Start-up adds the families before the engine makes its
// state; adding one family again changes nothing.
void add_binding_family(BindingFamilyOpen open);

// `open_script_bindings`, which opens the module once in a new state, is declared with the
// engine's other calls up (script/engine/engine_calls.h).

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

namespace tovrane::script::test {
// Forgets the added families.
void ClearBindingFamilies();
}  // namespace tovrane::script::test
