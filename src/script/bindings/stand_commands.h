// The bodies behind `_face`, `_stand` and `_l2d_stand`: script strings (UTF-8, nil as empty) and
// numbers (truncated where an int is meant) converted for the scene's faces and stands.
#pragma once

void stand_cmd_face(const char* name);
void stand_cmd_stand(const char* name, double index, double seconds, double easing);
void stand_cmd_l2d_stand(const char* name, double index, double seconds, double easing);
