// The number writers and readers of tagged values.
#include "data/tagged_numbers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "data/tagged_raw.h"
#include "tlib/rounding.h"

namespace tovrane::data {
namespace {

// Turns numbers into a tag followed by its payload, and reads them back. The writers narrow in
// steps: a whole double goes to the 64-bit signed writer, which passes what fits to the 32-bit
// one, so a whole number in the int32 range gives the same bytes from the float, double and signed
// writers. The readers turn away containers in read_scalar before a tlib conversion runs, then
// report success or use the fallback. The generator functions at the end build on both sides.
unsigned signed_class(std::int32_t value) {
  if (value == 0) return 0;
  if (value >= -128 && value <= 127) return 1;
  if (value >= -32768 && value <= 32767) return 2;
  return 3;
}

// 200 is class 1 here but class 2 in signed_class, so the class must come from the function that
// matches the tag's type.
unsigned unsigned_class(std::uint32_t value) {
  if (value == 0) return 0;
  if (value <= 0xFFu) return 1;
  if (value <= 0xFFFFu) return 2;
  return 3;
}

void write_eight_bytes(value_writer& writer, unsigned type, std::uint64_t bits) {
  value_writer_put_tag(writer, type, 4);
  value_writer_put_field(writer, bits, 8);
}

// As tlib's truncate_to_int32: a value outside the range (or NaN) gives the range's minimum, as
// the processor's conversion does, so the round trip below then fails for it.
std::int64_t truncate_to_int64(double value) {
  // Written as a negation so that NaN, which fails both comparisons, also returns here. The upper
  // bound is 2^63, exact as a double but one past the largest int64, hence the strict test;
  // casting such a value would be undefined.
  if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0)) return INT64_MIN;
  return static_cast<std::int64_t>(value);
}

void write_single(value_writer& writer, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  tdl_write_tagged32(writer, bits, tdl::type_real, 3);
}

template <class T>
value_read<T> read_scalar(const value_node& element,
                          value_read<T> (*convert)(const std::uint8_t*, const std::uint8_t*, const string_table*)) {
  if (!element.is_scalar()) return {};
  const value_node::scalar_view view = element.scalar();
  return convert(view.tag, view.end, element.table().get());
}

}  // namespace

void tdl_write_signed(value_writer& writer, std::int32_t value) {
  tdl_write_tagged32(writer, static_cast<std::uint32_t>(value), tdl::type_signed, signed_class(value));
}

void tdl_write_signed32(value_writer& writer, const std::int32_t& value) { tdl_write_signed(writer, value); }

void tdl_write_unsigned(value_writer& writer, std::uint32_t value) {
  tdl_write_tagged32(writer, value, tdl::type_unsigned, unsigned_class(value));
}

void tdl_write_unsigned32(value_writer& writer, const std::uint32_t& value) { tdl_write_unsigned(writer, value); }

void tdl_write_signed64(value_writer& writer, std::int64_t value) {
  const std::int32_t low = static_cast<std::int32_t>(value);
  // -5 survives the narrowing and takes the short rule; 2147483648 comes back as -2147483648,
  // differs and needs 8 bytes.
  if (low == value) return tdl_write_signed(writer, low);
  write_eight_bytes(writer, tdl::type_signed, static_cast<std::uint64_t>(value));
}

void tdl_write_unsigned64(value_writer& writer, std::uint64_t value) {
  // 3000000000 has an empty high word and takes 4 bytes, although the signed writer would need 8
  // for it.
  if (value >> 32 == 0) return tdl_write_unsigned(writer, static_cast<std::uint32_t>(value));
  write_eight_bytes(writer, tdl::type_unsigned, value);
}

void tdl_write_unsigned64_ref(value_writer& writer, const std::uint64_t& value) { tdl_write_unsigned64(writer, value); }

void tdl_write_float(value_writer& writer, const float& value) {
  const std::int32_t whole = truncate_to_int32(value);
  // 3.0 becomes the signed integer 3, while 0.5 truncates to 0, differs and stays a real. NaN
  // equals nothing, so it stays a real too.
  if (static_cast<float>(whole) == value) return tdl_write_signed(writer, whole);
  write_single(writer, value);
}

void tdl_write_number(value_writer& writer, const double& value) {
  const std::int64_t whole = truncate_to_int64(value);
  if (static_cast<double>(whole) == value) return tdl_write_signed64(writer, whole);
  // The range is tested before the cast because converting a finite double beyond float's range is
  // undefined. 0.5 survives the trip through float and takes 4 bytes; 0.1 does not and takes 8.
  if (!std::isfinite(value) ||
      (std::fabs(value) <= FLT_MAX && static_cast<double>(static_cast<float>(value)) == value))
    return write_single(writer, static_cast<float>(value));
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  write_eight_bytes(writer, tdl::type_real, bits);
}

void tdl_write_named_u64(value_writer& writer, const char* text, std::uint64_t value) {
  value_writer_put_string(writer, text, -1);
  tdl_write_unsigned64(writer, value);
}

std::int32_t tdl_key_number(const string_t& key) {
  const char* p = key.c_str();
  if (!p) return 0;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  // The magnitude limit is 2147483648 for a negative key and 2147483647 otherwise; both need 64
  // bits here.
  const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                      : std::int64_t{std::numeric_limits<std::int32_t>::max()};
  std::int64_t value = 0;
  // Clamping at each digit keeps the product small, so a key of any length cannot overflow:
  // "-99999999999" gives -2147483648. Reading stops at the first other character, so "12ab" gives
  // 12.
  for (; *p >= '0' && *p <= '9'; ++p) value = std::min(value * 10 + (*p - '0'), limit);
  return static_cast<std::int32_t>(negative ? -value : value);
}

unsigned tdl_type_of(const value_node& element) {
  // type_end stands for no readable type, which makes the null, boolean, integer and string tests
  // false for such elements.
  if (!element.is_scalar()) return tdl::type_end;
  const value_node::scalar_view view = element.scalar();
  if (!view.tag || view.tag >= view.end) return tdl::type_end;
  return tdl::tag_type(*view.tag);
}

std::int32_t tdl_value_to_int_or(const value_node& element, std::int32_t fallback) {
  const value_read<std::int32_t> read = read_scalar(element, &value_to_i32);
  return read.ok ? read.value : fallback;
}

std::uint32_t tdl_value_to_u32_or(const value_node& element, std::uint32_t fallback) {
  const value_read<std::uint32_t> read = read_scalar(element, &value_to_u32);
  return read.ok ? read.value : fallback;
}

std::int64_t tdl_value_to_int64_or(const value_node& element, std::int64_t fallback) {
  const value_read<std::int64_t> read = read_scalar(element, &value_to_i64);
  return read.ok ? read.value : fallback;
}

bool tdl_read_int64(std::int64_t& out, const value_node& element) {
  const value_read<std::int64_t> read = read_scalar(element, &value_to_i64);
  if (read.ok) out = read.value;
  return read.ok;
}

bool read_optional_xorshift64(const value_node*& cursor, const value_node* end,
                              std::shared_ptr<Xorshift::xorshift_t<64>>& generator) {
  if (cursor == end) return false;
  // The cursor moves before the element is read, so a failed read has consumed it as well.
  const value_node& element = *cursor++;
  if (element.is_empty() || tdl_is_null(element)) {
    generator.reset();
    return true;
  }
  // A new generator stays in `target` until its state reads, so failure leaves `generator` as it
  // was. A held one is reused, and other holders of the same pointer see the new state.
  auto target = generator ? generator : std::make_shared<Xorshift::xorshift_t<64>>();
  std::int64_t state = 0;
  if (!tdl_read_int64(state, element)) return false;
  target->set_state(static_cast<std::uint64_t>(state));
  generator = std::move(target);
  return true;
}

void write_optional_xorshift64(value_writer& writer, const std::shared_ptr<Xorshift::xorshift_t<64>>& generator) {
  // The null tag reads back as no generator. A state of 0 remains distinct from it, being an
  // unsigned tag without payload.
  if (!generator) return value_writer_put_tag(writer, tdl::type_null, 0);
  tdl_write_unsigned64(writer, generator->state());
}

}  // namespace tovrane::data
