// Numbers on the tools' command lines, the whole text: integers decimal or hexadecimal after
// "0x", reals as decimals ("nan" and "inf" too), a list of exactly so many numbers separated by
// commas ("1,2,3,4"), and the four words "X,Y,Z,W" of a 128-bit xorshift seed. Anything else is
// refused.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

#include "tlib/sys/random.h"

namespace number_arguments {

template <class Number>
bool parse_number(std::string_view text, Number& value) {
  if constexpr (std::is_floating_point_v<Number>) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
  } else {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
      text.remove_prefix(2);
      base = 16;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
  }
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

inline bool parse_seed(std::string_view text, xorshift128_t& seed) {
  std::vector<std::uint32_t> words;
  if (!parse_list(text, words, 4)) return false;
  seed = xorshift128_t{words[0], words[1], words[2], words[3]};
  return true;
}

}  // namespace number_arguments
