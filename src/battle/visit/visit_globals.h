// The global state a dungeon visit's entry points share: whether the "Battle" process ran once,
// whether a save is wanted at the next opportunity, and the debug console's save switch. Main
// thread only.
#pragma once

#include <cstdint>

namespace tovrane::battle::visit {

// Cleared whenever a new "Battle" process is made; set by its first run.
bool& first_run_done();
// A save is wanted at the next opportunity.
bool& save_pending();
// The debug console's switch that forces saves (0 off).
std::int32_t& debug_save();

}  // namespace tovrane::battle::visit
