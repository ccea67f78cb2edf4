// Regular expressions over UTF-16 text, where the engine would use std::wregex on a 16-bit
// wchar_t. ICU's engine runs them (the patterns in use mean the same in its grammar as in
// ECMAScript's); it matches by code point, so a character outside the basic plane is one
// character to the pattern, and it backtracks on the heap, so text of any length is safe.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

  // Whether the pattern matches anywhere in `text`. Same guarantees and errors as ReplaceAll.
  bool Search(std::u16string_view text) const;

  // Every match from left to right, as offset and length in UTF-16 units (an empty match is
  // reported once and the walk moves on). Same guarantees and errors as ReplaceAll.
  struct Match {
    std::size_t offset = 0;
    std::size_t length = 0;
  };
  std::vector<Match> FindAll(std::u16string_view text) const;

 private:
  struct Compiled;
  std::unique_ptr<const Compiled> compiled_;
};

}  // namespace platform
