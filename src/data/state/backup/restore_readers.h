// Readers of a backed-up battle's values: the 16-byte seed value and 8-byte numbers of a parsed
// tagged-value object, for the battle system when it rebuilds a battle.
#pragma once

#include <cstdint>

#include "tlib/tagged/tagged_value.h"

namespace tovrane::data {

// The binary value under "seeds" into `out` (16 bytes): true only when `out` is given and the
// value is exactly 16 bytes long; otherwise false with `out` unchanged.
bool read_seeds_value(std::uint8_t* out, const value_node& map);
// The number under `key`: true with it in `out`; false with `out` unchanged when the key is
// absent or its value is no number.
bool read_number_value(std::int64_t& out, const value_node& map, const char* key);

}  // namespace tovrane::data
