// Raw tagged-value writes for callers that chose a number's type and width class themselves,
// reads that report whether an element held what was asked, and member lookups of an object.
#pragma once

#include <cstdint>
#include <span>
#include <utility>

#include "tlib/tagged/tagged_value.h"
#include "tlib/tagged/tagged_writer.h"

namespace tovrane::data {

// The tag of `type` and `width_class` (0-3; a pending close is folded into it), then the
// 2^(class - 1) low bytes of `value` unless the class is 0.
void tdl_write_tagged32(value_writer& writer, std::uint32_t value, unsigned type, unsigned width_class);
// Only the payload: the 2^(class - 1) low bytes of `value`; nothing for class 0.
void tdl_write_payload32(value_writer& writer, std::uint32_t value, unsigned width_class);

// The bytes of a binary value (a width class other than 0, its length field and bytes inside
// the document; of an 8-byte length the low four bytes count), or {null, null}.
std::pair<const std::uint8_t*, const std::uint8_t*> tdl_read_pair(const value_node& element);
// The element as a 32-bit int with the conversion's success flag; {0, false} for anything but
// a value. A number given as text yields its number with ok false.
value_read<std::int32_t> tdl_read_int32(const value_node& element);

// A member's binary bytes, empty with a null pointer when the member is absent or no binary.
std::span<const std::uint8_t> object_find_binary(const value_node& object, const char* key);
// A member's array, or null when the member is absent or not an array.
const value_array* object_find_array(const value_node& object, const char* key);

}  // namespace tovrane::data
