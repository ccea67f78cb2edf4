// The 27 system flags of the scripts as one table: each number's name, where its value lives
// (a scene-state word, a setting, the shell's frame switches, the log switch) and the steps
// its setter takes first. The skip toggle and the auto-mode switch the engine core asks for.
#pragma once

namespace tovrane::script {

inline constexpr int kSystemFlagNumbers = 27;

// The flag's name ("LoadEnable" ... "DebugMsgFlag"); null outside 0..26.
const char* system_flag_name(int number);
// Sets a flag after its steps; whether its value was 1. Read-only flags and numbers outside
// 0..26 change nothing and answer false; 14 and 23 run the skip toggle when the wanted state
// differs and answer false.
bool set_system_flag(int number, bool value);
// Whether the flag's value is 1 (22: whether the strict-wait marker is -1); false outside 0..26.
bool get_system_flag(int number);
// Puts one flag back through its setter: on for 0, 2 and 26, off for the other settable flags;
// 9 and 10 stay; 22 writes 0 into the strict-wait marker.
void reset_system_flag(int number);

// Skip mode in effect (flag 14) or advanced effects off (flag 9).
bool is_effect_skip();

// The records the engine core reads: skip mode (flag 14), its switch, and auto mode off.
bool story_skip_mode();
void story_clear_auto_mode();

}  // namespace tovrane::script
