// Reading one stored tagged value: its text, its number or flag, its bytes. Every reader checks
// that the payload lies inside the buffer and reports not ok otherwise.
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "tlib/tagged/tagged_value.h"

namespace tovrane {
namespace {

bool readable(const std::uint8_t* tag, const std::uint8_t* end) { return tag && tag < end; }

// The little-endian payload field of a width class 1-4, or nothing when it runs past `end`.
struct field_read {
  std::uint64_t bits = 0;
  bool inside = false;
};
field_read read_field(const std::uint8_t* tag, const std::uint8_t* end) {
  const unsigned w = tdl::tag_width(*tag);
  const std::size_t size = tdl::width_bytes(w);
  if (size > static_cast<std::size_t>(end - tag) - 1) return {};
  field_read field{0, true};
  for (std::size_t i = 0; i < size && i < 8; ++i) field.bits |= std::uint64_t{tag[1 + i]} << (8 * i);
  return field;
}

std::int64_t sign_extend(std::uint64_t bits, unsigned w) {
  switch (w) {
    case 1: return static_cast<std::int8_t>(bits);
    case 2: return static_cast<std::int16_t>(bits);
    case 3: return static_cast<std::int32_t>(bits);
    default: return static_cast<std::int64_t>(bits);
  }
}

double read_real(std::uint64_t bits, unsigned w) {
  if (w == 3) {
    float f;
    const std::uint32_t low = static_cast<std::uint32_t>(bits);
    std::memcpy(&f, &low, 4);
    return f;
  }
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

basic_string_t<char8_t> make_text(const std::string& text) {
  return basic_string_t<char8_t>(reinterpret_cast<const char8_t*>(text.data()), static_cast<int>(text.size()));
}

// A real as a default wide output stream writes it: six significant digits, the shorter of
// fixed and exponent notation.
std::string real_text(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  std::string text(buffer, result.ptr);
  if (text == "inf") return "inf";
  if (text == "-inf") return "-inf";
  return text;
}

// The leading base-10 integer of a text, as atoi reads it, clamped to the given range.
std::int64_t leading_integer(const char* text, std::int64_t low, std::int64_t high) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  std::int64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    const int digit = *text - '0';
    if (!negative && value > (high - digit) / 10) return high;
    if (negative && value < (low + digit) / 10) return low;
    value = negative ? value * 10 - digit : value * 10 + digit;
  }
  return value;
}

// The leading real of a text, as atof reads it (0 when there is none).
double leading_real(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  const bool negative = *text == '-';
  if (*text == '+' || *text == '-') ++text;
  double value = 0.0;
  const auto result = std::from_chars(text, text + std::strlen(text), value);
  if (result.ec != std::errc{}) return 0.0;
  return negative ? -value : value;
}

// The conversion shared by every numeric reader.
template <class T>
value_read<T> read_number(const std::uint8_t* tag, const std::uint8_t* end, const string_table* table) {
  if (!readable(tag, end)) return {};
  const unsigned type = tdl::tag_type(*tag);
  const unsigned w = tdl::tag_width(*tag);
  switch (type) {
    case tdl::type_signed:
    case tdl::type_unsigned: {
      if (w == 0) return {T{}, true};
      if (w > 4) return {};
      const field_read field = read_field(tag, end);
      if (!field.inside) return {};
      if (type == tdl::type_unsigned) return {static_cast<T>(field.bits), true};
      return {static_cast<T>(sign_extend(field.bits, w)), true};
    }
    case tdl::type_real: {
      if (w == 0) return {T{}, true};
      if (w != 3 && w != 4) return {};
      const field_read field = read_field(tag, end);
      if (!field.inside) return {};
      const double real = read_real(field.bits, w);
      if constexpr (std::is_floating_point_v<T>) {
        return {static_cast<T>(real), true};
      } else if constexpr (std::is_unsigned_v<T>) {
        // Through the unsigned conversion: the value truncated toward zero, taken modulo 2^64
        // (so negative values wrap); beyond 2^64 in size, infinities and NaN read as 0.
        if (!std::isfinite(real) || std::fabs(real) >= 18446744073709551616.0) return {T{}, true};
        const std::uint64_t magnitude = static_cast<std::uint64_t>(std::fabs(real));
        return {static_cast<T>(real < 0 ? 0 - magnitude : magnitude), true};
      } else {
        // Truncated toward zero; reals beyond the target's range saturate at its ends, and NaN
        // reads as its least value.
        const double limit = std::ldexp(1.0, std::numeric_limits<T>::digits);
        if (std::isnan(real) || real < -limit) return {std::numeric_limits<T>::min(), true};
        if (real >= limit) return {std::numeric_limits<T>::max(), true};
        return {static_cast<T>(real), true};
      }
    }
    case tdl::type_string:
    case tdl::type_table_ref: {
      const text_read text = format_value(tag, end, table);
      const char* chars = reinterpret_cast<const char*>(text.text.c_str());
      if constexpr (std::is_floating_point_v<T>) {
        return {static_cast<T>(leading_real(chars)), false};
      } else if constexpr (sizeof(T) == 8) {
        return {static_cast<T>(leading_integer(chars, std::numeric_limits<std::int64_t>::min(),
                                               std::numeric_limits<std::int64_t>::max())),
                false};
      } else {
        return {static_cast<T>(leading_integer(chars, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max())),
                false};
      }
    }
    default:
      return {};
  }
}

}  // namespace

value_read<std::uint32_t> value_length(const std::uint8_t* tag, const std::uint8_t* end, const string_table* table) {
  if (!readable(tag, end)) return {};
  const unsigned type = tdl::tag_type(*tag);
  if (type != tdl::type_string && type != tdl::type_binary) return read_number<std::uint32_t>(tag, end, table);
  const unsigned w = tdl::tag_width(*tag);
  if (w == 0) return {0, true};
  const field_read field = read_field(tag, end);
  if (!field.inside) return {};
  return {static_cast<std::uint32_t>(field.bits), true};
}

text_read format_value(const std::uint8_t* tag, const std::uint8_t* end, const string_table* table) {
  if (!readable(tag, end)) return {};
  const unsigned type = tdl::tag_type(*tag);
  const unsigned w = tdl::tag_width(*tag);
  switch (type) {
    case tdl::type_null: return {make_text("null"), true};
    case tdl::type_false: return {make_text("false"), true};
    case tdl::type_true: return {make_text("true"), true};
    case tdl::type_signed:
    case tdl::type_unsigned: {
      if (w == 0) return {make_text("0"), true};
      if (w > 4) return {};
      const field_read field = read_field(tag, end);
      const std::uint64_t bits = field.inside ? field.bits : 0;
      const std::string text = type == tdl::type_signed ? std::to_string(sign_extend(bits, w)) : std::to_string(bits);
      return {make_text(text), field.inside};
    }
    case tdl::type_real: {
      if (w == 0) return {make_text("0"), true};
      if (w != 3 && w != 4) return {};
      const field_read field = read_field(tag, end);
      return {make_text(real_text(field.inside ? read_real(field.bits, w) : 0.0)), field.inside};
    }
    case tdl::type_string: {
      const value_read<std::uint32_t> length = value_length(tag, end, table);
      const std::uint8_t* const text = tag + 1 + tdl::width_bytes(w);
      if (!length.ok || length.value > static_cast<std::size_t>(end - text)) return {};
      return {basic_string_t<char8_t>(reinterpret_cast<const char8_t*>(text), static_cast<int>(length.value)), true};
    }
    case tdl::type_array: return {make_text("(array?)"), false};
    case tdl::type_object: return {make_text("(object?)"), false};
    case tdl::type_binary: {
      const value_read<std::uint32_t> length = value_length(tag, end, table);
      return {make_text("binary(size:" + std::to_string(length.value) + ")"), false};
    }
    case tdl::type_table_ref: {
      if (w > 3) return {table && !table->empty() ? (*table)[0] : basic_string_t<char8_t>{}, false};
      std::uint64_t index = 0;
      if (w > 0) {
        const field_read field = read_field(tag, end);
        if (field.inside) index = field.bits;
      }
      if (!table || index >= table->size()) return {};
      return {(*table)[static_cast<std::size_t>(index)], true};
    }
    default: return {make_text("unknown"), false};
  }
}

value_read<bool> value_to_bool(const std::uint8_t* tag, const std::uint8_t* end, const string_table* table) {
  if (!readable(tag, end)) return {};
  const unsigned type = tdl::tag_type(*tag);
  const unsigned w = tdl::tag_width(*tag);
  switch (type) {
    case tdl::type_true: return {true, true};
    case tdl::type_false: return {false, true};
    case tdl::type_signed:
    case tdl::type_unsigned: {
      if (w == 0) return {false, true};
      if (w > 4) return {};
      const field_read field = read_field(tag, end);
      return {field.inside && field.bits != 0, field.inside};
    }
    case tdl::type_real: {
      const value_read<double> real = read_number<double>(tag, end, table);
      return {real.ok && real.value != 0.0, real.ok};
    }
    case tdl::type_string:
    case tdl::type_binary: return {w != 0, false};
    case tdl::type_table_ref: return {true, false};
    default: return {};
  }
}

value_read<std::int16_t> value_to_i16(const std::uint8_t* t, const std::uint8_t* e, const string_table* s) { return read_number<std::int16_t>(t, e, s); }
value_read<std::int32_t> value_to_i32(const std::uint8_t* t, const std::uint8_t* e, const string_table* s) { return read_number<std::int32_t>(t, e, s); }
value_read<std::uint32_t> value_to_u32(const std::uint8_t* t, const std::uint8_t* e, const string_table* s) { return read_number<std::uint32_t>(t, e, s); }
value_read<std::int64_t> value_to_i64(const std::uint8_t* t, const std::uint8_t* e, const string_table* s) { return read_number<std::int64_t>(t, e, s); }
value_read<std::uint64_t> value_to_u64(const std::uint8_t* t, const std::uint8_t* e, const string_table* s) { return read_number<std::uint64_t>(t, e, s); }
value_read<float> value_to_f32(const std::uint8_t* t, const std::uint8_t* e, const string_table* s) { return read_number<float>(t, e, s); }
value_read<double> value_to_f64(const std::uint8_t* t, const std::uint8_t* e, const string_table* s) { return read_number<double>(t, e, s); }

binary_range value_to_binary(const std::uint8_t* tag, const std::uint8_t* end, const string_table* table) {
  if (!readable(tag, end) || tdl::tag_type(*tag) != tdl::type_binary) return {};
  const std::uint8_t* const first = tag + 1 + tdl::width_bytes(tdl::tag_width(*tag));
  if (tdl::tag_width(*tag) == 0) return {first, first, true};
  const value_read<std::uint32_t> length = value_length(tag, end, table);
  if (!length.ok || length.value > static_cast<std::size_t>(end - first)) return {};
  return {first, first + length.value, true};
}

}  // namespace tovrane
