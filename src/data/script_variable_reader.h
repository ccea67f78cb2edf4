// The story's script variables as game data reads them. The story engine sits above this
// library, so it installs its reader at start-up; until then every variable reads 0.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace tovrane::data {

using script_int_reader = std::function<std::int32_t(std::string_view name)>;

// Installs the reader (an empty function removes it). Main thread only.
void set_script_int_reader(script_int_reader reader);
// The variable's value as an integer, 0 without a reader.
std::int32_t script_int(std::string_view name);

}  // namespace tovrane::data
