// Where code outside the scripts starts script labels (the program start, the restart command,
// the screens that call into the scripts), and the two silent runs ahead that rest on one settle
// step: the replay that rebuilds the scene after a load and the skip to the next choice. Each
// entry point first makes sure the script engine exists with its globals ("_global", "reload",
// "init" once). Main thread only.
#pragma once

#include <string>

namespace tovrane::script {

// Runs `label` of the script named `script` (null: the script on top of the stack; an empty stack
// answers false) with the protocol's exec. Whether it ran; the protocol logs its own failures.
bool exec_script_label(const char16_t* script, const std::string& label);
// The same through the protocol's call, with the caller mark ": CallScript:".
bool call_script_label(const char16_t* script, const std::string& label);
// The same by the script's full path (empty: the top script), for the engine core's record.
bool call_script_path(const std::u16string& path, const std::string& label);
// The story reset, then the start script ("start", else the top script as it was before the
// reset) from its label "restart".
void restart_script();
// The slot `_LoadGameData` asked for (`scene_waits().load_request`), loaded whole through
// `LoadGameData` once the script step that asked has ended: the load's story reset closes the
// script state the step runs in.
void load_requested_slot();

// One settle step: an open page wait ends, the modes go off, one script step runs, and the scene
// objects advance in 0.1 s steps by the waiting time it queued.
void settle_scene();
// The replay after a load is `replay_after_load` (save/scene_calls.h) and the run to the next
// choice `skip_to_next_choice` (message/scene_calls.h), both defined in fast_forward.cpp.

namespace test {
// Turns a load's replay off (false: the load restores the save point and replays nothing) or
// back on.
void SetReplayAfterLoad(bool on);
}  // namespace test

}  // namespace tovrane::script
