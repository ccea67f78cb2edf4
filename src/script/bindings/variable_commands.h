// The bodies behind the script-variable commands: `GetVar` reads the first integer of a
// variable's cell (0 when absent), `SetVar` stores an integer (cut toward zero) as the cell
// (value, 0), creating the variable when absent. Names arrive as UTF-8.
// The game's variables (the saved signed, real and string values): an index is cut toward zero
// and taken as unsigned 32 bits, so a negative, huge or NaN index reads 0, 0.0 or "" and is
// never written (writes above the largest index are refused with a log line). A signed value is
// cut toward zero; an unsigned one is cut to its 32 bits. Texts arrive and leave as UTF-8; nil,
// "" or a text that is no UTF-8 clears a string variable.
// The maze rank of the current floor, the name texts of ids and the names of worn pieces.
#pragma once

#include <lua.hpp>

double variable_cmd_get(const char* name);
void variable_cmd_set(const char* name, double value);
double variable_cmd_get_signed(double index);
void variable_cmd_set_signed(double index, double value);
double variable_cmd_get_unsigned(double index);
void variable_cmd_set_unsigned(double index, double value);
double variable_cmd_get_real(double index);
void variable_cmd_set_real(double index, double value);
// "" for an empty variable or stored bytes that are no UTF-8.
const char* variable_cmd_get_string(double index);
void variable_cmd_set_string(double index, const char* text);
// Whether the current floor is a maze (rank above 0), and its rank 0 to 3.
bool variable_cmd_is_maze_like();
double variable_cmd_get_maze_rank();
// The game is always drawn in 3D.
bool variable_cmd_is_3d();
// The battle text of category 1 for the id, "" without one.
const char* variable_cmd_to_name(double id);
// The name of the piece of `kind` that `owner` wears; nil when there is none.
int variable_cmd_get_equip_name(lua_State* state, double owner, double kind, bool short_form, bool with_level);
