// Numbers on the tools' command lines, the whole text: integers decimal or hexadecimal after
// "0x", reals as decimals ("nan" and "inf" too); and the four words "X,Y,Z,W" of a 128-bit
// xorshift seed.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "tlib/sys/random.h"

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

inline bool parse_seed(std::string_view text, xorshift128_t& seed) {
  std::uint32_t* const words[4] = {&seed.x, &seed.y, &seed.z, &seed.w};
  for (int i = 0; i < 4; ++i) {
    const std::size_t comma = i < 3 ? text.find(',') : text.size();
    if (comma == std::string_view::npos || !parse_number(text.substr(0, comma), *words[i])) return false;
    text.remove_prefix(i < 3 ? comma + 1 : comma);
  }
  return true;
}
