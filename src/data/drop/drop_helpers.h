// Small rules of the drop and record lists: the record flag filter and kind, and a uniform
// integer in a range on a 32-bit generator.
#pragma once

#include <cstdint>
#include <span>

#include "data/random/xorshift_draws.h"

namespace tovrane::data {

// Mask bits 1-5 select categories of a record's two flag bytes (1: first bit 0; 2: first bit
// 1; 3: second bit 0; 4: second bit 1; 5: second bit 2, or first bit 2 or 3). No category
// selected passes everything; otherwise a record passes when a selected category is present,
// or, with mask bit 0, when it is in no category at all.
bool record_flag_filter(std::uint32_t mask, std::span<const std::uint8_t, 2> flags);
// 2 when the second byte has bit 1, 1 when it is otherwise non-zero, else 0.
int flag_kind(std::span<const std::uint8_t, 2> flags);

// A uniform integer in [lo, hi] from a 32-bit generator: the full int32 span takes one full
// 32-bit draw, any other span a draw below its size.
std::int32_t random_in_range(Xorshift::xorshift_t<32>& generator, const Xorshift::int_range_t& range);

}  // namespace tovrane::data
