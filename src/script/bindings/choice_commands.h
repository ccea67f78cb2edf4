// The bodies behind the choice menu's commands (`_select`, `_param`, `_SetMenuPos`,
// `_SetMenuColor`): text arrives as UTF-8 (null for nil), numbers as doubles.
#pragma once

struct lua_State;

void choice_cmd_select(double id, bool cancel, double cursor, const char* item1, const char* item2, const char* item3,
                       const char* item4, const char* item5, const char* item6, const char* item7, const char* item8,
                       const char* item9, const char* item10, const char* item11, const char* item12,
                       const char* item13, const char* item14, const char* item15, const char* item16);
// A nil text is an argument error (the menu being built stays as it is).
void choice_cmd_param(lua_State* state, const char* text, double value, const char* extra);
void choice_cmd_set_menu_pos(double x, double y);
void choice_cmd_set_menu_color(double a, double r, double g, double b);
