// Numbers in tagged values: every serialiser of the game state writes its numbers through these
// writers, which pick the smallest width class that holds the value exactly, so one value
// always gives the same bytes; the readers fall back to a default. Also the optional 64-bit
// generator stored inside a document.
//
// Width rules (type 4 signed, 5 unsigned, 6 real; class 0 none, 1/2/3/4 = 1/2/4/8 bytes):
// - signed: 0 → class 0, else the smallest of 1, 2, 4 bytes; a 64-bit value takes the 32-bit
//   rule when its high word is the sign extension of its low word, else 8 bytes;
// - unsigned: 0 → class 0, else the smallest of 1, 2, 4 bytes; 8 bytes when the high word is set;
// - float: a whole value in the int32 range is written as a signed integer, else a 4-byte real;
// - double: a whole value in the int64 range is written as a signed integer (so -0.0 is 0),
//   else a 4-byte real when NaN, infinite or exact as a float, else an 8-byte real.
#pragma once

#include <cstdint>
#include <memory>

#include "data/random/xorshift.h"
#include "tlib/tagged/tagged_value.h"
#include "tlib/tagged/tagged_writer.h"

namespace tovrane::data {

void tdl_write_signed(value_writer& writer, std::int32_t value);
void tdl_write_signed32(value_writer& writer, const std::int32_t& value);
void tdl_write_unsigned(value_writer& writer, std::uint32_t value);
void tdl_write_unsigned32(value_writer& writer, const std::uint32_t& value);
void tdl_write_signed64(value_writer& writer, std::int64_t value);
void tdl_write_unsigned64(value_writer& writer, std::uint64_t value);
void tdl_write_unsigned64_ref(value_writer& writer, const std::uint64_t& value);
void tdl_write_float(value_writer& writer, const float& value);
void tdl_write_number(value_writer& writer, const double& value);
// A string (in the thread's code page) then a 64-bit unsigned number: one member of an object.
void tdl_write_named_u64(value_writer& writer, const char* text, std::uint64_t value);

// The tag type of a scalar element; tdl::type_end for a container, an empty element or an
// unreadable tag. The tests below are over it.
unsigned tdl_type_of(const value_node& element);
inline bool tdl_is_null(const value_node& element) { return tdl_type_of(element) == tdl::type_null; }
inline bool tdl_is_boolean(const value_node& element) {
  const unsigned type = tdl_type_of(element);
  return type == tdl::type_true || type == tdl::type_false;
}
inline bool tdl_is_integer(const value_node& element) {
  const unsigned type = tdl_type_of(element);
  return type == tdl::type_signed || type == tdl::type_unsigned;
}
inline bool tdl_is_string(const value_node& element) {
  const unsigned type = tdl_type_of(element);
  return type == tdl::type_string || type == tdl::type_table_ref;
}

// A member key's decimal id: leading white space, an optional sign and decimal digits, clamped
// to the int32 range; text that is not a number gives 0.
std::int32_t tdl_key_number(const string_t& key);

// The element converted, or `fallback` when it is not a scalar or does not convert (a number
// given as text does not).
std::int32_t tdl_value_to_int_or(const value_node& element, std::int32_t fallback);
std::uint32_t tdl_value_to_u32_or(const value_node& element, std::uint32_t fallback);
std::int64_t tdl_value_to_int64_or(const value_node& element, std::int64_t fallback);
// True with the value in `out` when the element converts; false with `out` unchanged.
bool tdl_read_int64(std::int64_t& out, const value_node& element);

// Reads the element at `cursor` as an optional generator and advances past it. False at `end`.
// Null empties `generator` (true). A held generator takes the element's state in place; an
// absent one is made only when the state reads (the result is the state read's).
bool read_optional_xorshift64(const value_node*& cursor, const value_node* end,
                              std::shared_ptr<Xorshift::xorshift_t<64>>& generator);
// Null for no generator, else its state by the 64-bit unsigned rule.
void write_optional_xorshift64(value_writer& writer, const std::shared_ptr<Xorshift::xorshift_t<64>>& generator);

}  // namespace tovrane::data
