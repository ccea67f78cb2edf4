// Texts of the system menus' questions and prompts: a pattern formatted and cut to a fixed
// number of characters, as the menus' fixed text buffers hold them.
#pragma once

#include <cstddef>
#include <string>

namespace tovrane::frontend {

// The pattern formatted, cut to `units` characters with the terminator included.
std::u16string format_cut(std::size_t units, const char16_t* pattern, ...);

}  // namespace tovrane::frontend
