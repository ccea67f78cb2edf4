// Text helpers the game-data layer, the scripts and the floor code share: an engine wide string
// as UTF-8, formatting into the fixed wide buffers of 32,768 and 128 characters, and the path
// of a narrow file name for a file kind. The string hash is the engine string's own
// (`basic_string_t::hash`).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/kernel/types.h"
#include "tlib/text/basic_string.h"

namespace tovrane::data {

inline constexpr std::size_t format_buffer_32k = 32768;
inline constexpr std::size_t format_buffer_128 = 128;

// The UTF-8 text of a wide engine string; "" for a null or empty string.
std::string to_utf8(const wstring_t& text);

// The text with every white-space character (surrogate pairs read whole) removed: how key and
// button names are shown inside prompts.
std::u16string without_white_space(std::u16string_view text);

// printf-style wide formatting with the program's formatter (Microsoft meanings). A result
// that does not fit is cut and NUL-terminated; the return is the formatter's (the count
// written, or -1 when cut).
int swprintf_32k(WCHAR (&buffer)[format_buffer_32k], const WCHAR* format, ...);
int format_wide128(WCHAR (&buffer)[format_buffer_128], const WCHAR* format, ...);

// The program's path of a narrow name (thread code page) for a resource file kind, through a
// per-thread conversion buffer. The name fills the kind's pattern as an argument, so a "%" in
// it is never read as a conversion. The path lives until this thread's next path build.
LPCWSTR create_file_name_for_kind(int kind, const char* name);

}  // namespace tovrane::data
