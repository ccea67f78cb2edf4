// Numbers on a tool's command line: one number, decimal or with "0x" hexadecimal, and a list of
// exactly so many numbers separated by commas ("1,2,3,4"). Anything else is refused.
#pragma once

#include <charconv>
#include <cstddef>
#include <string_view>
#include <system_error>
#include <vector>

namespace number_arguments {

template <class Number>
bool parse_number(std::string_view text, Number& value) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

template <class Number>
bool parse_list(std::string_view text, std::vector<Number>& values, const std::size_t count) {
  values.clear();
  while (values.size() < count) {
    const std::size_t comma = values.size() + 1 < count ? text.find(',') : text.size();
    Number value{};
    if (comma == std::string_view::npos || !parse_number(text.substr(0, comma), value)) return false;
    values.push_back(value);
    text.remove_prefix(values.size() < count ? comma + 1 : comma);
  }
  return true;
}

}  // namespace number_arguments
