// Reading saved positional arrays element by element.
#include "battle/logic/registry/saved_values.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace tovrane::battle::logic {
namespace {

bool is_space_char(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The whole text as a number (white space around it, an optional sign), truncated toward zero
// into `out`; false when the text is not one number or its value leaves the int32 range.
bool saved_text_to_int(const char* text, std::int32_t& out) {
  if (text == nullptr) return false;
  while (is_space_char(*text)) ++text;
  const bool negative = *text == '-';
  if (*text == '+' || *text == '-') ++text;
  const char* const last = text + std::strlen(text);
  double value = 0.0;
  const auto [rest, error] = std::from_chars(text, last, value);
  if (error != std::errc{} || rest == text) return false;
  for (const char* p = rest; p != last; ++p) {
    if (!is_space_char(*p)) return false;
  }
  const double whole = std::trunc(negative ? -value : value);
  if (!std::isfinite(whole) || whole < -2147483648.0 || whole > 2147483647.0) return false;
  out = static_cast<std::int32_t>(whole);
  return true;
}

}  // namespace

std::int32_t value_get_int_or(const value_node& element, std::int32_t fallback) {
  if (!element.is_scalar()) return fallback;
  const value_node::scalar_view view = element.scalar();
  const value_read<std::int32_t> read = value_to_i32(view.tag, view.end, element.table().get());
  return read.ok ? read.value : fallback;
}

float value_get_number_or(const value_node& element, float fallback) {
  if (!element.is_scalar()) return fallback;
  const value_node::scalar_view view = element.scalar();
  const value_read<float> read = value_to_f32(view.tag, view.end, element.table().get());
  return read.ok ? read.value : fallback;
}

std::int32_t read_next_int_or(const value_node*& cursor, const value_node* end, std::int32_t fallback) {
  if (cursor == nullptr || cursor >= end) return fallback;
  const value_node& element = *cursor++;
  if (!element.is_scalar()) return fallback;
  const value_node::scalar_view view = element.scalar();
  const value_read<std::int32_t> read = value_to_i32(view.tag, view.end, element.table().get());
  if (read.ok) return read.value;
  std::int32_t number = 0;
  if (value_is_string(element) && saved_text_to_int(value_to_narrow(element).text.c_str(), number)) return number;
  return fallback;
}

}  // namespace tovrane::battle::logic
