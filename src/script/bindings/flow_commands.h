// The bodies behind the story-flow commands besides the choice, save point, movie and snapshot
// ones:
// - `_branch`: the index (cut toward zero) picks one of 16 script names; the running script
//   continues in that script from its start. An index outside 0..15 is logged and does nothing;
//   an empty or nil name does nothing.
// - `_saved_label`: a new userdata of type "const", owned by Lua, holding a copy of the last save
//   point's label; nothing in a script reads it.
// - `_abort_save_point`: while a load is replayed, the next page ends the replay.
// - `_curtain`: the curtain over the screen's margins (`curtain_command`).
// - `_is_exist_label`: whether a script (a name read in the thread's ANSI code page; empty or
//   "*...": the running script) has the label; false without a running engine.
#pragma once

#include <tolua++.h>

void flow_cmd_branch(double index, const char* name1, const char* name2, const char* name3, const char* name4,
                     const char* name5, const char* name6, const char* name7, const char* name8, const char* name9,
                     const char* name10, const char* name11, const char* name12, const char* name13,
                     const char* name14, const char* name15, const char* name16);
// Pushes the box and answers its stack index.
lua_Object flow_cmd_saved_label(lua_State* state);
void flow_cmd_abort_save_point();
void flow_cmd_curtain(bool close, double seconds);
bool flow_cmd_is_exist_label(const char* label, const char* script);
