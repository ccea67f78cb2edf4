// The backup of a running battle as the game-state tree carries it: the bytes read from a save
// (the buffer the battle system restores a battle from, emptied by the game-data reset) and the
// writer the battle system installs to produce them. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "tlib/tagged/tagged_writer.h"

namespace tovrane::data {

// The loaded backup, not parsed; empty when the save held none.
std::vector<std::uint8_t>& battle_backup_buffer();
void clear_battle_backup_buffer();

// Fills the given object stream with the running battle's backup and answers true; false when
// no battle runs or nothing was written.
using battle_backup_writer = std::function<bool(value_writer& object)>;
// Installs the battle system's writer (an empty function removes it).
void set_battle_backup_writer(battle_backup_writer writer);
// The battle's backup as a finished object stream; empty when there is no writer or it fails.
std::vector<std::uint8_t> write_battle_backup();

}  // namespace tovrane::data
