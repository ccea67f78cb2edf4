// The battle whose process runs now, and the global save override. The battle system sets the
// running battle while its "Battle" process runs and clears it when the process ends; outside a
// battle it is null. Tests set it themselves. Main thread only.
#pragma once

#include <cstdint>

namespace tovrane::battle {

class system_t;

// The running battle's system, or null.
system_t* running_battle();
void set_running_battle(system_t* system);

// While the override is off, a battle whose no-save flag is set refuses saving (the battle's
// auto-save too). Off at start.
bool save_override();
void set_save_override(bool on);

// The battle's fast-forward switch: while on, held pointers repeat at the plain pace.
bool fast_forward_switch();
void set_fast_forward_switch(bool on);

// A save is wanted at the next opportunity: set by every step of the player and by the start of
// a visit, cleared by a save.
bool& save_pending();

// The debug console's save switch ("save" toggles it; 0 off): while on, a dungeon save is
// titled and a battle without a system saves.
std::int32_t& debug_save();

// The start option that runs every visit's battle as drawn (its logic, its act clock and every
// order) while the device draws nothing of it: for replays and tests. Only the program's start
// sets it; no script reaches it.
bool drawing_off();
void set_drawing_off(bool off);

// Whether the battle allows saving now: false only when the override is off and its no-save
// flag is set.
bool battle_can_save(const system_t& system);

}  // namespace tovrane::battle
