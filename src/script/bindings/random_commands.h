// The bodies behind the random draws, the lots and the registry values (`_random`, `_frandom`,
// `_clearlot`, `_setlot`, `_totallot`, `_getlot`, `_getregistry`, `_setregistry`): numbers arrive
// as doubles (truncated to int32 or held at the float range where the command takes those), texts
// as UTF-8 (null for nil, read as the empty name). The draws step the global xorshift128
// generator, shared with the rest of the game.
#pragma once

double random_cmd_getregistry(const char* name);
void random_cmd_setregistry(const char* name, double value);
double random_cmd_random(double a, double b);
double random_cmd_frandom(double a, double b);
void random_cmd_clearlot();
void random_cmd_setlot(double value, double weight);
double random_cmd_totallot();
double random_cmd_getlot();
