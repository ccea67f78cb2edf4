// Whether a passive's skill mask leaves an effect row out: the mask names properties of the row,
// and a row that has none of the named properties is missed.
//   bit 3  byte 0x54 bit 7        bit 4  byte 0x55 bit 0     bit 5  byte 0x55 bit 3
//   bit 7  the row's damage-like type (`effect_record_flag`)  bit 8  a base row (type 1)
//   bits 9-11, only for rows with byte 0x55 bit 2: the three tests on the unit record the row
//   names (int32 at 32): neutral, the boss group, a DP-bound kind
#pragma once

#include <cstdint>

#include "data/info/skill_records.h"

namespace tovrane::battle::logic {

// True when the mask is 0 or names no property of the row.
bool skill_mask_misses(const info::skillinf_t& row, std::int32_t mask);

}  // namespace tovrane::battle::logic
