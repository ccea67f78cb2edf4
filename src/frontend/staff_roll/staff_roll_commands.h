// The body behind the scripts' staff roll function, and the staff roll's part in the start of the
// game.
#pragma once

// The package's open function (generated from staff_roll_commands.pkg).
int tolua_staff_roll_open(struct lua_State* state);

// Starts the staff roll of "data\<file>.dat" (UTF-8; nil as empty), white on black when `dark`.
bool staff_cmd_begin(const char* file, bool dark);

namespace tovrane::frontend {
// Called before the story engine starts (its Lua state then opens the staff roll's function).
void install_staff_roll();
}  // namespace tovrane::frontend
