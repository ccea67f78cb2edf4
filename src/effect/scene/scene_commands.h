// The bodies behind the scripts' scene atmosphere commands (`_SceneExec` and the other `_Scene`
// functions of scene_commands.pkg), calling the one scene manager and its records directly.
// Without a manager the setters do nothing and the questions answer false. Numbers arrive as
// doubles and are cut to the types the records keep here.
#pragma once

#include <lua.hpp>

bool scene_cmd_IsActive();
bool scene_cmd_IsVisible();
void scene_cmd_SetActive(bool active);
void scene_cmd_SetVisible(bool visible);
void scene_cmd_Exec(bool start);
void scene_cmd_Release();
// Kind (cut toward zero), speed, size, rate and the texture name (nil or "*" for the kind's own).
void scene_cmd_SetInfo(double kind, double first, double second, double third, const char* texture);
// The spawn box (a, b, a, c): half extent, top, bottom.
void scene_cmd_SetArea(double a, double b, double c);
// A turn to (x, y, z) degrees over `time` seconds (0 jumps).
void scene_cmd_SetCamera(double time, double x, double y, double z);
void scene_cmd_SetFov(double degrees);

// The open function of the commands' family, generated from scene_commands.pkg.
int tolua_scene_atmosphere_open(lua_State* state);
