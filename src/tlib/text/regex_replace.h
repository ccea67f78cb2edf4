// Replacement of every match of a regular expression in a wide text, as the menus' texts use it.
#pragma once

#include <string>
#include <string_view>

#include "platform/kernel/wide_regex.h"

namespace tovrane {

// A copy of `text` with every match of `expression` replaced by `format` (the standard replace
// rules: "$&" the match, "$1" a group, "$$" a dollar sign). Throws std::runtime_error when a
// match runs past the expression engine's limits.
std::u16string wregex_replace(std::u16string_view text, const platform::WideRegex& expression,
                              std::u16string_view format);

}  // namespace tovrane
