// Regular expressions over UTF-16 text, where the engine would use std::wregex on a 16-bit
// wchar_t. ICU's engine runs them (the patterns in use mean the same in its grammar as in
// ECMAScript's); it matches by code point, so a character outside the basic plane is one
// character to the pattern, and it backtracks on the heap, so text of any length is safe.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace platform {

class WideRegex {
 public:
  // Throws std::invalid_argument when the pattern does not compile.
  explicit WideRegex(std::u16string_view pattern);
  WideRegex(WideRegex&&) noexcept;
  WideRegex& operator=(WideRegex&&) noexcept;
  ~WideRegex();

  // A copy of `text` in which every match is replaced by `format` ("$1" the first group, "$&"
  // the match, "$$" a dollar sign). Safe to call from several threads at once. Throws
  // std::runtime_error when a match runs past the engine's memory or time limit.
  std::u16string ReplaceAll(std::u16string_view text, std::u16string_view format) const;

 private:
  struct Compiled;
  std::unique_ptr<const Compiled> compiled_;
};

}  // namespace platform
