// The formatters of the engine strings and of fixed wide buffers, the checked form for data
// patterns, and copies and joins of wide texts into engine strings.
#include "tlib/text/string_format.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <string>

#include "platform/kernel/format.h"
#include "tlib/sys/log.h"

namespace tovrane {
namespace {

// A block holding n units of `units`, or null for none. Throws std::bad_alloc or
// std::length_error (a text past the int32 range).
template <typename T, typename U>
basic_string_t<T> string_of_formatted(const U* units, const std::size_t n) {
  // The cast below only relabels units, as from char to char8_t, so both types must have the same
  // size.
  static_assert(sizeof(T) == sizeof(U));
  if (n > static_cast<std::size_t>(std::numeric_limits<int>::max())) throw std::length_error("formatted text");
  return basic_string_t<T>(reinterpret_cast<const T*>(units), static_cast<int>(n));
}

// Units of a text that may be read: the own length for -1 or a null text, 0 for any other
// negative length.
int readable_units(const WCHAR* text, const int length) {
  if (text == nullptr) return 0;
  if (length == -1) {
    const std::size_t n = std::char_traits<WCHAR>::length(text);
    if (n > static_cast<std::size_t>(std::numeric_limits<int>::max())) throw std::length_error("concat_refstring");
    return static_cast<int>(n);
  }
  return std::max(length, 0);
}

// Data patterns that did not fit their callers' arguments, each logged once.
std::mutex unfit_patterns_lock;
std::set<std::u16string>& unfit_patterns() {
  // Allocated once and never freed, so the set can still be used while other static objects are
  // being destroyed at exit.
  static auto* const patterns = new std::set<std::u16string>;
  return *patterns;
}

}  // namespace

// ---- Member formatters ---------------------------------------------------------------------------

namespace {

template <typename T, typename P>
void replace_with_formatted(basic_string_t<T>& text, const P* pattern, va_list args) {
  // The result is built apart from text, so an argument may point into the old characters of text
  // while they are being formatted. A null pattern or a caught failure leaves this empty, and text
  // then ends up empty rather than unchanged.
  basic_string_t<T> formatted;
  if (pattern != nullptr) {
    try {
      const auto units = platform::FormatV(pattern, args);
      formatted = string_of_formatted<T>(units.data(), units.size());
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
  }
  text = std::move(formatted);
}

template <typename T, typename P>
void append_formatted(basic_string_t<T>& text, const P* pattern, va_list args) {
  // With nothing to keep, the formatted text simply becomes the whole text and no joined block is
  // needed.
  if (text.empty()) return replace_with_formatted(text, pattern, args);
  if (pattern == nullptr) return;
  try {
    const auto added = platform::FormatV(pattern, args);
    const int own = text.length();
    // Subtracting from the limit avoids an overflowing sum: with 5 units in place, at most
    // 2147483642 more fit. A longer addition, or an empty one, leaves text as it was.
    if (added.empty() || added.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() - own)) return;
    const int total = own + static_cast<int>(added.size());
    // The join goes into a new block and text is replaced only at the end, so a failed allocation
    // leaves the old text whole.
    typename basic_string_t<T>::block_t* const block = basic_string_t<T>::allocate(total);
    std::memcpy(block->chars, text.c_str(), sizeof(T) * static_cast<std::size_t>(own));
    std::memcpy(block->chars + own, added.data(), sizeof(T) * added.size());
    block->chars[total] = 0;
    text = basic_string_t<T>::adopt(block);
  } catch (const std::bad_alloc&) {
  }
}

// Lets UTF-8 patterns run through the narrow formatter; both unit types are one byte wide.
const char* as_narrow_pattern(const char8_t* pattern) { return reinterpret_cast<const char*>(pattern); }

}  // namespace

void string_vformat(string_t& text, const char* pattern, va_list args) { replace_with_formatted(text, pattern, args); }
void string_vformat(wstring_t& text, const WCHAR* pattern, va_list args) { replace_with_formatted(text, pattern, args); }
void string_vformat(u8string_t& text, const char8_t* pattern, va_list args) {
  replace_with_formatted(text, as_narrow_pattern(pattern), args);
}
void string_append_vformat(string_t& text, const char* pattern, va_list args) { append_formatted(text, pattern, args); }
void string_append_vformat(wstring_t& text, const WCHAR* pattern, va_list args) {
  append_formatted(text, pattern, args);
}
void string_append_vformat(u8string_t& text, const char8_t* pattern, va_list args) {
  append_formatted(text, as_narrow_pattern(pattern), args);
}

string_t& narrow_format(string_t& text, const char* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  text.vformat(pattern, args);
  va_end(args);
  return text;
}

// ---- Fixed buffers -------------------------------------------------------------------------------

int format_into_buffer(WCHAR* const buffer, const std::size_t size, const WCHAR* const pattern, va_list args) {
  // Without room for a terminator nothing is written; a size of 0 would also make size - 1 below
  // wrap round.
  if (buffer == nullptr || size == 0) return 0;
  const std::u16string text = pattern != nullptr ? platform::FormatV(pattern, args) : std::u16string();
  // One unit is held back for the terminator: a buffer of 4 keeps 3 units of "abcdef". If the
  // third were a high surrogate, the step below would keep only 2.
  std::size_t kept = std::min(text.size(), size - 1);
  // A cut never leaves half of a surrogate pair.
  if (kept < text.size() && kept > 0 && text[kept - 1] >= 0xD800 && text[kept - 1] <= 0xDBFF) --kept;
  std::copy_n(text.data(), kept, buffer);
  buffer[kept] = 0;
  return static_cast<int>(kept);
}

// Taking the array by reference fixes its size at compile time, so at most 255 units and the
// terminator are written.
int format_wstring256(WCHAR (&buffer)[256], const WCHAR* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  const int written = format_into_buffer(buffer, std::size(buffer), pattern, args);
  va_end(args);
  return written;
}

int format_wstring4096(WCHAR (&buffer)[4096], const WCHAR* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  const int written = format_into_buffer(buffer, std::size(buffer), pattern, args);
  va_end(args);
  return written;
}

// ---- Data patterns -------------------------------------------------------------------------------

wstring_t format_text(const WCHAR* pattern, const char* kinds, ...) {
  if (pattern == nullptr) return {};
  const std::string reads = platform::FormatArgumentKinds(pattern);
  // The kinds the pattern reads must be a prefix of those the caller passed, since reading an
  // argument as the wrong type, or one that was not passed, is undefined. With kinds "ab", a
  // pattern reading "", "a" or "ab" is accepted, while "b" or "abc" is not. Arguments left over at
  // the end do no harm.
  if (std::string_view(kinds != nullptr ? kinds : "").substr(0, reads.size()) == reads) {
    va_list args;
    va_start(args, kinds);
    wstring_t text;
    text.vformat(pattern, args);
    va_end(args);
    return text;
  }
  bool first = false;
  {
    // The lock covers only the insertion and is released before the logging below. The insertion
    // reports true just once for each pattern, whichever thread comes first.
    const std::lock_guard<std::mutex> hold(unfit_patterns_lock);
    first = unfit_patterns().insert(pattern).second;
  }
  // The pattern is passed as an argument, not as the format, so its own percent signs are not
  // interpreted.
  if (first) LogPrintfW(u"Text does not fit its arguments: \"%s\"", pattern);
  return wstring_t(pattern);
}

// ---- Copies and joins ----------------------------------------------------------------------------

wstring_t& refstring_from_wide(wstring_t& out, const WCHAR* const text, const int length) {
  out = wstring_t(text, text == nullptr ? 0 : length);
  return out;
}

wstring_t concat_refstring(const WCHAR* const first, const int first_length, const WCHAR* const second,
                           const int second_length) {
  try {
    // Both lengths are settled before anything is allocated: "ab" with -1 counts as 2, and a null
    // text as 0 whatever its length says.
    const int a = readable_units(first, first_length);
    const int b = readable_units(second, second_length);
    // Written as a subtraction because a + b could overflow; b is never negative here, so the
    // right side stays in range.
    if (a > std::numeric_limits<int>::max() - b) return {};
    // At least one unit is requested, so joining two empty texts still yields a block; the true
    // length, 0 in that case, is set below.
    wstring_t::block_t* const block = wstring_t::allocate(std::max(a + b, 1));
    // The test also keeps a null pointer away from memcpy, since a null text always counts as 0
    // units.
    if (a > 0) std::memcpy(block->chars, first, sizeof(WCHAR) * static_cast<std::size_t>(a));
    if (b > 0) std::memcpy(block->chars + a, second, sizeof(WCHAR) * static_cast<std::size_t>(b));
    block->length = a + b;
    block->chars[a + b] = 0;
    // The string takes over the block here, after its length and terminator are in place.
    return wstring_t::adopt(block);
  } catch (const std::bad_alloc&) {
    return {};
  } catch (const std::length_error&) {
    return {};
  }
}

bool wstring_t_equal(const wstring_t& a, const wstring_t& b) noexcept { return a == b; }

}  // namespace tovrane
