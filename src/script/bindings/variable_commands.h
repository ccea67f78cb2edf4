// The bodies behind the script-variable commands: `GetVar` reads the first integer of a
// variable's cell (0 when absent), `SetVar` stores an integer (cut toward zero) as the cell
// (value, 0), creating the variable when absent. Names arrive as UTF-8.
// The game's integer variables (the saved signed values): `DAT_GetSigned` reads one (0 past the
// end), `DAT_SetSigned` stores one. An index is cut toward zero and taken as unsigned 32 bits, so
// a negative, huge or NaN index reads 0 and is never written; a value is cut toward zero.
#pragma once

double variable_cmd_get(const char* name);
void variable_cmd_set(const char* name, double value);
double variable_cmd_get_signed(double index);
void variable_cmd_set_signed(double index, double value);
