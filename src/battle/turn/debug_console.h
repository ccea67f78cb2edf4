// The running battle's debug console: command words typed anywhere in the game window, read
// from the end of the typed-text history, and the floor line it writes to the log.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovrane::info {
struct floorinf_t;
}

namespace tovrane::battle {

class system_t;

// The Applications key, which lets the debug words through while it is down.
inline constexpr std::uint8_t debug_key = 0x5D;

// Whether the typed-text history ends with the word, ignoring case; a match empties the history.
// Without a word the history is emptied and the answer is false.
bool typed_suffix_match(std::optional<std::string_view> word);

// The number n of a floor jump typed as "<n>f" at the end of the history: none without such a
// text or for n = 0; -1 for a number that does not fit or is above 999.
std::optional<std::int32_t> typed_floor_jump();

// The floor the jump to `n` goes to: the first floor record whose serial exceeds
// base x 1000 + n - 1 while lying in the same thousand; null when there is none.
const info::floorinf_t* floor_jump_target(std::int32_t base, std::int32_t n);

// The front of the floor line: "serial:", " floor:", " level:" and " type:" with the type's name
// and its flags, after the prefix and a TAB when the prefix is not empty.
void write_floor_description(std::u16string& out, std::string_view prefix, std::int32_t serial, std::int32_t level,
                             std::uint16_t floor_number, std::uint16_t type_word);

// The whole floor line of the current floor (the console's `debug_log_floor` without the log).
std::u16string floor_line(system_t& system, std::string_view prefix);

}  // namespace tovrane::battle
