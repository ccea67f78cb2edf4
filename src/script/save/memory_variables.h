// The memory variables: script variables shared by every save through the global game data
// file, kept there by name, and the reset of the variables that restores them. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "script/engine/engine_calls.h"  // add_memory_var_name

namespace tovrane::script {

// The memory variable names in order of first registration; they only grow
// (`add_memory_var_name` adds one).
const std::vector<std::string>& memory_var_names();
// While one lives, the global game data file is read once for the memory variables and read
// again only after this program has changed a file (platform::FileChangeCount): a load restores
// them before and after the scripts' "initialized". Holds nest; the reading goes with the last.
class GlobalFileHold {
 public:
  GlobalFileHold();
  ~GlobalFileHold();
  GlobalFileHold(const GlobalFileHold&) = delete;
  GlobalFileHold& operator=(const GlobalFileHold&) = delete;
};
// Copies the memory variables from the global game data file into the store (zeros for a name
// the file lacks); false, with the store unchanged, when the file is missing or unreadable.
bool restore_memory_vars();
// Writes the current value of one variable (none: of every memory variable) into the global
// game data file; false when that file is unreadable or cannot be written.
bool redefine_memory_var(const std::string* name);
// Resets the variables and tells the scripts ("initialized" with `first`); the game data is
// reset as well when `first` is set and `keep_game_data` is not.
void init_script_vars(bool first, bool keep_game_data);

namespace test {
// Empties the memory variable names.
void ClearMemoryVarNames();
}  // namespace test

}  // namespace tovrane::script
