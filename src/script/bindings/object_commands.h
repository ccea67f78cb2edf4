// The bodies behind `_effect`, `_trans`, `_l2d_layer`, `_l2d_touch` and `_stand_free`: script
// strings (UTF-8, nil as empty) and numbers (truncated where an int is meant) converted for the
// scene's object commands.
#pragma once

void object_cmd_effect(double kind, double x, double y, double c1, double c2, double c3, double c4, const char* text,
                       double duration, double easing);
void object_cmd_trans(const char* name, const char* rule, double smoothness);
void object_cmd_l2d_layer(const char* model, const char* name, double priority);
void object_cmd_l2d_touch(const char* hit_area, const char* motion_group, const char* voices, const char* name);
void object_cmd_stand_free(const char* name, const char* label, double value);
