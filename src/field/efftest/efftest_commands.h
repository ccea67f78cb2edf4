// The script functions of the effect test scene: its creation for a field and a character, its
// start, its switch, its capture into a story layer, its release and the models added to its
// field. They act on CurrentEffTest. Texts arrive as UTF-8 (nil as none). Main thread only.
#pragma once

// The package's open function (generated from efftest_commands.pkg).
int tolua_efftest_open(struct lua_State* state);

bool efftest_cmd_create(const char* field, const char* character);
bool efftest_cmd_begin();
void efftest_cmd_set_enable(bool enable);
void efftest_cmd_capture();
void efftest_cmd_release();
bool efftest_cmd_add_object(const char* file, double x, double y, double z, double sx, double sy, double sz, double rx,
                            double ry, double rz);

namespace tovrane::dunsoke {
// Adds the scene's script functions to every script state made from now on (start-up).
void install_effect_test_scene();
}  // namespace tovrane::dunsoke
