// Regular expressions over UTF-16 text, where the engine would use std::wregex on a 16-bit
// wchar_t. The ECMAScript grammar runs on a UTF-32 copy, so a character outside the basic plane
// is one character to the pattern.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace platform {

class WideRegex {
 public:
  // Throws std::regex_error when the pattern does not compile.
  explicit WideRegex(std::u16string_view pattern);
  WideRegex(WideRegex&&) noexcept;
  WideRegex& operator=(WideRegex&&) noexcept;
  ~WideRegex();

  // A copy of `text` in which every match is replaced by `format` ("$1" the first group, "$&"
  // the match, "$$" a dollar sign). Safe to call from several threads at once.
  std::u16string ReplaceAll(std::u16string_view text, std::u16string_view format) const;

 private:
  struct Compiled;
  std::unique_ptr<const Compiled> compiled_;
};

}  // namespace platform
