// The battle's start-up wiring of its script functions.
#pragma once

namespace tovrane::battle {

// Adds the battle's family of script functions to every Lua state the story engine makes from
// now on. Called once at start-up, before the engine makes its state.
void install_battle_script_functions();

}  // namespace tovrane::battle
