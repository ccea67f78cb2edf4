// Formatting into engine strings and fixed wide buffers, the checked form for patterns taken
// from data, and the small text and number helpers the menus share. Every formatter here is
// the program's one printf (platform::FormatV, Microsoft meanings, %n never honoured).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "tlib/text/basic_string.h"

namespace tovrane {

// The narrow string's `vformat`, under the name its callers use.
string_t& narrow_format(string_t& text, const char* pattern, ...);

// printf-style wide text into a caller's buffer of `size` units (at least 1), cut to fit (never
// inside a surrogate pair) and ended with a NUL; the length written. A null pattern writes "".
int format_into_buffer(WCHAR* buffer, std::size_t size, const WCHAR* pattern, va_list args);
int format_wstring256(WCHAR (&buffer)[256], const WCHAR* pattern, ...);
int format_wstring4096(WCHAR (&buffer)[4096], const WCHAR* pattern, ...);

// A pattern taken from data (a battle text, an option text) formatted with the caller's
// arguments only when what it reads (platform::FormatArgumentKinds) is a leading part of
// `kinds`, the kinds the caller passes in order ("iW": an integer, then wide text). Otherwise
// the pattern stands as it is, its conversions shown literally, and the mismatch is logged once
// per pattern. A null pattern gives null.
wstring_t format_text(const WCHAR* pattern, const char* kinds, ...);

// The string replaced by a copy of `length` units of `text` (-1: up to the NUL); a null text or
// a length of 0 (or below, but -1) gives null. Throws std::bad_alloc when no block is had.
wstring_t& refstring_from_wide(wstring_t& out, const WCHAR* text, int length);
// A new string of the first text followed by the second. A length of -1, and the length of a
// null text, is the text's own length (0 for null); any other negative length counts as 0; no
// unit past a given length is read. Two empty texts give a block of length 0. Null when the
// block cannot be had.
wstring_t concat_refstring(const WCHAR* first, int first_length, const WCHAR* second, int second_length);
// The same code units (null equals empty).
bool wstring_t_equal(const wstring_t& a, const wstring_t& b) noexcept;

// The number of decimal digits of v: 1 for 0, else floor(log10 v) + 1.
constexpr int decimal_digits(std::uint32_t v) {
  int digits = 1;
  while (v >= 10) {
    v /= 10;
    ++digits;
  }
  return digits;
}

}  // namespace tovrane
