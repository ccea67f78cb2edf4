// The bodies behind the character-model commands (`_l2d_motion`, `_l2d_express`,
// `_l2d_motion_memo`, `_l2d_speed`, `_l2d_lipsync`, `_l2d_eyes`, `_l2d_free`): script strings
// (UTF-8, nil as empty) and numbers (truncated where an int is meant) converted for the scene.
#pragma once

#include <string>

void model_cmd_motion(const char* motion, const char* name, double mode);
void model_cmd_express(const char* expression, const char* name);
// The text stays valid until the next call.
const char* model_cmd_motion_memo(const char* motion, const char* name);
void model_cmd_speed(double speed, const char* name);
void model_cmd_lipsync(bool on, const char* name);
void model_cmd_eyes(bool on, const char* name);
void model_cmd_free(double seconds, const char* group, const char* voices, const char* name);
