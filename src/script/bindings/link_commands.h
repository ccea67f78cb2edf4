// The bodies behind the link commands (`_setlink`, `_startlink`, `_clearlink`, `_haslink`) and
// the stand touch command (`_stand_touch`): text arrives as UTF-8 (null for nil, read as empty),
// numbers as doubles.
#pragma once

void link_cmd_set(const char* name, double group, const char* label0, const char* label1, const char* label2,
                  const char* label3, const char* label4);
void link_cmd_start(bool cancel, const char* focus, const char* cancel_link);
void link_cmd_clear();
bool link_cmd_has(const char* name);
void link_cmd_stand_touch(const char* name, const char* function, double x, double y, double w, double h);
