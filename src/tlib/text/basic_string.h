// The engine's reference-counted strings: one pointer to a shared block {count, length,
// cached hash, characters, NUL}. The null pointer is the empty string; a block of length 0 is
// rare (a writer's block holds the empty text from its reservation until the conversion
// commits; `concat_refstring` of two empty texts) and equals the null string.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/kernel/types.h"
#include "tlib/text/trans_code.h"

namespace tovrane {

template <typename T>
class basic_string_t {
 public:
  struct block_t {
    std::atomic<std::int32_t> refcount;
    std::int32_t length;  // -1: not counted, readers count up to the NUL
    std::atomic<std::uint32_t> hash;
    T chars[1];
  };

  basic_string_t() = default;
  explicit basic_string_t(const T* text);                   // up to the NUL; null or "" gives null
  basic_string_t(const T* text, int length);                // -1: up to the NUL; copies exactly
  basic_string_t(const basic_string_t& other) noexcept;
  basic_string_t(basic_string_t&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
  basic_string_t& operator=(basic_string_t other) noexcept {
    std::swap(block_, other.block_);
    return *this;
  }
  ~basic_string_t() { release(); }

  // A copy of count characters (-1: up to the NUL; a null pointer counts as 0).
  static basic_string_t from_chars(const T* text, int count);
  // Takes over a block whose one reference the caller holds.
  static basic_string_t adopt(block_t* block) noexcept;
  // A new block for n units: count 1, hash 0, length n, contents unset; null for n = 0.
  static block_t* allocate(int n);

  // printf-style text (the program's formatter, Microsoft meanings) in place of the string's,
  // for wide and narrow strings: an empty result, a null pattern or a failed allocation leaves
  // the string null (the old block released). string_format.h has the other formatters.
  basic_string_t& format(const T* pattern, ...);
  basic_string_t& vformat(const T* pattern, va_list args);
  // The formatted text after the string's own: a null string formats as `vformat`; a result
  // of no characters, a null pattern or a failed allocation leaves the string as it was.
  basic_string_t& append_format(const T* pattern, ...);
  basic_string_t& append_vformat(const T* pattern, va_list args);

  const T* c_str() const noexcept;
  int length() const noexcept;  // counts the characters when the block says -1
  bool empty() const noexcept { return block_ == nullptr; }
  block_t* block() const noexcept { return block_; }
  T* data() noexcept { return block_ != nullptr ? block_->chars : nullptr; }
  // FNV-1 over every (length / 10 + 1)-th unit, cached in the block; 0 is stored as 1.
  std::uint32_t hash() const noexcept;
  void release() noexcept;

 private:
  block_t* block_ = nullptr;
};

using string_t = basic_string_t<char>;
using wstring_t = basic_string_t<WCHAR>;
using u8string_t = basic_string_t<char8_t>;

// The bodies of the member formatters (string_format.cpp); UTF-8 strings format as narrow text.
void string_vformat(string_t& text, const char* pattern, va_list args);
void string_vformat(wstring_t& text, const WCHAR* pattern, va_list args);
void string_vformat(u8string_t& text, const char8_t* pattern, va_list args);
void string_append_vformat(string_t& text, const char* pattern, va_list args);
void string_append_vformat(wstring_t& text, const WCHAR* pattern, va_list args);
void string_append_vformat(u8string_t& text, const char8_t* pattern, va_list args);

template <typename T>
basic_string_t<T>& basic_string_t<T>::format(const T* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  string_vformat(*this, pattern, args);
  va_end(args);
  return *this;
}

template <typename T>
basic_string_t<T>& basic_string_t<T>::vformat(const T* pattern, va_list args) {
  string_vformat(*this, pattern, args);
  return *this;
}

template <typename T>
basic_string_t<T>& basic_string_t<T>::append_format(const T* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  string_append_vformat(*this, pattern, args);
  va_end(args);
  return *this;
}

template <typename T>
basic_string_t<T>& basic_string_t<T>::append_vformat(const T* pattern, va_list args) {
  string_append_vformat(*this, pattern, args);
  return *this;
}

bool operator==(const wstring_t& a, const wstring_t& b) noexcept;
bool operator==(const u8string_t& a, const u8string_t& b) noexcept;
bool operator==(const string_t& a, const string_t& b) noexcept;

string_t::block_t* basic_string_t_alloc(int n);
wstring_t::block_t* refstring_allocate(int n);
// Narrow or UTF-8 bytes as a UTF-8 string (-1: up to the NUL); null for a null pointer.
u8string_t make_u8string(const char* text, int length);
// Shortens the length to n (-1: up to the first NUL) and writes a NUL there; 0 releases.
void refstring_set_length(wstring_t& text, int n);
// Replaces the string with an upper-cased copy in the thread's code page.
void basic_string_t_make_upper(string_t& text);

wstring_t string_to_wstring(const string_t& text);
// Text in the ANSI code page (the language's) as a wide string; empty when it does not convert.
wstring_t to_wide_ansi(const string_t& text);
wstring_t u8string_to_wstring(const u8string_t& text);
string_t u8string_to_narrow(const u8string_t& text);
u8string_t wstring_to_u8string(const WCHAR* text, std::size_t length);
u8string_t wstring_to_u8string(const wstring_t& text);
// Text in the thread's code page as UTF-8.
u8string_t ansi_to_u8string(const string_t& text);
// A standard wide string as an engine string (null when empty).
wstring_t to_basic_string_t(std::u16string_view text);
// printf-style wide text (the program's formatter, Microsoft meanings) into a 64-character
// buffer, cut to fit and ended with a NUL; the length written.
int swprintf64(WCHAR (&buffer)[64], const WCHAR* pattern, ...);
// printf-style text (the program's formatter, Microsoft meanings) as a UTF-8 string; null
// when the result is empty.
u8string_t format_u8string(const char* pattern, ...);
// The text of a narrow C string in the thread's code page as a wide string.
wstring_t string_cast_from_cstr(const char* text);

namespace string_detail {

// Fills a reference-counted wide string from a conversion. Reserve makes a fresh block holding an
// empty text and remembers its room, which the block itself does not record; Commit reads and
// writes only inside that room.
template <typename T>
class TStringWriter;

template <>
class TStringWriter<WCHAR> final : public TRANS_CODE::Writer<WCHAR> {
 public:
  explicit TStringWriter(wstring_t* target) : target_(target) {}
  TRANS_CODE::Reservation<WCHAR> Reserve(int n) override;
  // n: the units kept, or -1 for up to the first zero unit; never more than the room.
  void Commit(int n) override;
  void Reset() override;

 private:
  wstring_t* target_;
  int room_ = 0;
};

}  // namespace string_detail
}  // namespace tovrane
