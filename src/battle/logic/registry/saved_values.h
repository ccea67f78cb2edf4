// Readers of the values a saved positional array holds (the controllers, the battle backup and
// the units' restore code read their fields in order through them): each answers the default it
// is given when the element is missing or does not hold what was asked.
#pragma once

#include <cstdint>

#include "tlib/tagged/tagged_value.h"

namespace tovrane::battle::logic {

// The element as a signed 32-bit integer: integers of every width and sign (their low 32 bits),
// reals truncated toward zero; `fallback` for an empty element, null, a boolean, a string, a
// container or a value that runs past its buffer.
std::int32_t value_get_int_or(const value_node& element, std::int32_t fallback);
// The same as a float: integers converted, reals of both widths.
float value_get_number_or(const value_node& element, float fallback);

// The next element of an array being read in order. Before `end` the cursor moves on by one and
// a scalar other than null that converts to an integer (a string holding a number too) is
// answered, anything else gives `fallback`; at `end` the answer is `fallback` and the cursor
// stays.
std::int32_t read_next_int_or(const value_node*& cursor, const value_node* end, std::int32_t fallback);

}  // namespace tovrane::battle::logic
