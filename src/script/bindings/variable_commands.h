// The bodies behind the script-variable commands: `GetVar` reads the first integer of a
// variable's cell (0 when absent), `SetVar` stores an integer (cut toward zero) as the cell
// (value, 0), creating the variable when absent. Names arrive as UTF-8.
#pragma once

double variable_cmd_get(const char* name);
void variable_cmd_set(const char* name, double value);
