// The global variables: a second store of named 8-byte cells beside the script variables, kept
// for the program run. No save carries it, and neither a load, the story reset nor the reset of
// the script variables touches it; only `clear_global_vars` empties it. The two stores never share
// a name. Main thread only.
#pragma once

#include <cstdint>
#include <string_view>

namespace tovrane::script {

// Empties the store.
void clear_global_vars();
// The first word of the cell as a signed integer; 0 when absent (nothing is created).
std::int32_t get_global_var(std::string_view name);
// Creates the variable when absent; its cell becomes (value, 0).
void set_global_var(std::string_view name, std::int32_t value);
bool has_global_var(std::string_view name);

}  // namespace tovrane::script
