// The words that name a set of floor detection bits in a log line: each named bit's text from
// the global text table, joined by the language's list patterns.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovrane::battle::logic {

// The names of bits 0x02, 0x04, 0x10, 0x08, 0x20 and 0x40 of `mask` (0x10 is left out when 0x08
// is set; other bits have no name), joined with texts 297 to 299; none when no bit has a name.
std::optional<std::u16string> floor_bit_names(std::uint32_t mask);

// `pattern` with its first "%s" replaced by `first` and its second by `second`; every other "%"
// sequence stays as written, so a pattern can never read past what it is given.
std::u16string fill_two_names(std::u16string_view pattern, std::u16string_view first, std::u16string_view second);

}  // namespace tovrane::battle::logic
