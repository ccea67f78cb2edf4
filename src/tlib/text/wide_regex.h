// Regular expressions over UTF-16 text. std::wregex runs on a UTF-32 copy (wchar_t is 32 bits
// on this platform), so a character outside the basic plane is one character to the pattern.
#pragma once

#include <regex>
#include <string>
#include <string_view>

namespace tovrane {

// A copy of `text` in which every match is replaced by `format` ("$1" the first group, "$&" the
// match, "$$" a dollar sign).
std::u16string wregex_replace(std::u16string_view text, const std::wregex& expression, const wchar_t* format);

}  // namespace tovrane
