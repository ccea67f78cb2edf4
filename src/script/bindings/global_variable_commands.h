// The bodies behind the variable commands besides `GetVar` and `SetVar`, and `_include`. Every
// script variable is an 8-byte cell read as a double or as two signed words; names arrive as
// UTF-8, nil as the empty name; integers are cut toward zero. `GetVarF`, `_GetVarB1st` and
// `_GetVarB2nd` read 0 for an absent name; `SetVarF` and `_SetVarB` create the name.
// The global variables (`InitGlobalVar`, `GetGlobalVar`, `SetGlobalVar`, `HasGlobalVar`) live in
// their own store for the program run.
// `_AddMemoryVerName` lists a memory variable; `_RedefinitionMemoryVar` writes the current value
// of one variable into the memory record ("*...": every memory variable; empty: nothing).
// `_include` runs the script file of a name read in the thread's ANSI code page; false without a
// running engine or when the file does not load and run.
#pragma once

double variable_cmd_get_real(const char* name);
double variable_cmd_get_first(const char* name);
double variable_cmd_get_second(const char* name);
void variable_cmd_set_real(const char* name, double value);
void variable_cmd_set_words(const char* name, double first, double second);
bool variable_cmd_has(const char* name);
void variable_cmd_erase(const char* name);
void global_variable_cmd_init();
double global_variable_cmd_get(const char* name);
void global_variable_cmd_set(const char* name, double value);
bool global_variable_cmd_has(const char* name);
void memory_variable_cmd_add_name(const char* name);
void memory_variable_cmd_redefine(const char* name);
bool script_cmd_include(const char* name);
