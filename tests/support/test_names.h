// Names for the cases of parameterised tests: GoogleTest accepts only [A-Za-z0-9_] in them,
// and a case named after what it checks reads better in a test list than an index.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace test_support {

// `text` as a test name: letters and digits kept, every run of anything else one '_', no '_'
// at either end; a leading '-' before a digit reads "minus_". Never empty.
inline std::string TestName(std::string_view text) {
  std::string name;
  if (text.size() > 1 && text[0] == '-' && text[1] >= '0' && text[1] <= '9') name = "minus_";
  bool gap = false;
  for (const char c : text) {
    const bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!word) {
      gap = true;
      continue;
    }
    if (gap && !name.empty() && name.back() != '_') name += '_';
    gap = false;
    name += c;
  }
  return name.empty() ? "empty" : name;
}

// The same for UTF-16 text; a character outside ASCII becomes its code unit, e.g. "U3000".
inline std::string TestName(std::u16string_view text) {
  std::string ascii;
  for (const char16_t c : text) {
    if (c < 0x80) {
      ascii += static_cast<char>(c);
    } else {
      char code[8];
      std::snprintf(code, sizeof code, " U%04X ", static_cast<unsigned>(c));
      ascii += code;
    }
  }
  return TestName(std::string_view(ascii));
}

// A whole number as a test name: "12", "minus_12".
inline std::string TestName(std::int64_t number) {
  const std::string digits = std::to_string(number);
  return number < 0 ? "minus_" + digits.substr(1) : digits;
}

// Name generator for cases that carry their own `name` field:
//   INSTANTIATE_TEST_SUITE_P(Cases, Suite, testing::Values(...), test_support::ByName());
struct ByName {
  template <class Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return TestName(info.param.name);
  }
};

}  // namespace test_support
