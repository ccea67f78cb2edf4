// The global state a dungeon visit's entry points share: whether the "Battle" process ran once,
// whether a save is wanted at the next opportunity, the current save name and the debug console's
// save switch. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "battle/system/running_battle.h"

namespace tovrane::battle::visit {

// Cleared whenever a new "Battle" process is made; set by its first run.
bool& first_run_done();
// A save is wanted at the next opportunity (kept with the running battle's globals).
using battle::save_pending;
// The name a debug save is labelled with; cleared by every new battle.
std::string& current_save_name();
// The debug console's save switch (kept with the running battle's globals).
using battle::debug_save;

}  // namespace tovrane::battle::visit
