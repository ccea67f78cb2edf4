// Blocks of the reference-counted strings, their sampled hash, and the whole-string
// conversions between the three encodings (measure, allocate, convert, trim).
#include "tlib/text/basic_string.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "platform/kernel/codepage.h"
#include "platform/kernel/format.h"
#include "platform/kernel/locale.h"
#include "tlib/text/string_cast.h"
#include "tlib/text/string_format.h"

namespace tovrane {
namespace {

// Manages the shared blocks behind the strings and converts whole texts between encodings.
// Constructors copy text into a new block with one reference, copies of a string add a reference,
// and the last release frees the block. Most conversions go through ConvertWhole, while
// TStringWriter lets a text converter fill a wide string by reserving, then committing or
// resetting. Length changes are made in the block itself, so all strings that share it see them.
template <typename T>
int CountUnits(const T* text) {
  std::size_t n = 0;
  while (text[n] != 0) ++n;
  if (n > static_cast<std::size_t>(std::numeric_limits<int>::max())) throw std::length_error("string too long");
  return static_cast<int>(n);
}

template <typename T>
std::uint32_t SampleUnit(T c) {
  // One-byte units are sign-extended whether or not plain char is signed, so 0xE9 becomes
  // 0xFFFFFFE9 on every build. Wider units are zero-extended.
  if constexpr (sizeof(T) == 1) return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
  else return static_cast<std::uint32_t>(c);
}

// The whole-string conversion: measure, allocate, convert, keep the produced units.
template <typename To, typename From>
basic_string_t<To> ConvertWhole(const From* text, std::size_t length) {
  const string_cast_t<To, From> cast(text, length);
  const int measured = cast.work(nullptr, 0);
  // One unit more than measured, for the NUL: 5 measured units give n = 6, and at most 5 are kept
  // below. A failed measure leaves room for the NUL alone, so the result is empty.
  const int n = measured < 0 ? 1 : measured + 1;
  typename basic_string_t<To>::block_t* const block = basic_string_t<To>::allocate(n);
  if (block == nullptr) throw std::bad_alloc();
  // Gives CountUnits a NUL to stop at if the conversion fails without writing anything.
  block->chars[0] = 0;
  // The string owns the block from here on, so an exception or the early return below frees it.
  basic_string_t<To> result = basic_string_t<To>::adopt(block);
  int written = cast.work(block->chars, static_cast<std::size_t>(n));
  if (written < 0) written = CountUnits(block->chars);
  const int kept = std::min(written, n - 1);
  // Returning a fresh string drops the block and keeps the empty result a null pointer.
  if (kept <= 0) return {};
  block->length = kept;
  block->chars[kept] = 0;
  return result;
}

}  // namespace

template <typename T>
typename basic_string_t<T>::block_t* basic_string_t<T>::allocate(int n) {
  if (n <= 0) return nullptr;
  // block_t already contains one character, so the block holds n + 1 units and writing a NUL at
  // chars[n] stays inside it.
  const std::size_t bytes = sizeof(block_t) + sizeof(T) * static_cast<std::size_t>(n);
  void* const memory = std::malloc(bytes);
  if (memory == nullptr) throw std::bad_alloc();
  block_t* const block = static_cast<block_t*>(memory);
  // malloc gives raw memory, so the atomics have to be constructed in place before use. The
  // characters stay unset, and the caller must fill and terminate them.
  new (&block->refcount) std::atomic<std::int32_t>(1);
  block->length = n;
  new (&block->hash) std::atomic<std::uint32_t>(0);
  return block;
}

template <typename T>
basic_string_t<T>::basic_string_t(const T* text) : basic_string_t(text, text != nullptr ? -1 : 0) {}

template <typename T>
basic_string_t<T>::basic_string_t(const T* text, int length) {
  // Only -1 means counting to the NUL; other negative lengths give the null string. An explicit
  // length copies that many units, embedded NULs included.
  const int n = text == nullptr ? 0 : length == -1 ? CountUnits(text) : length;
  if (n <= 0) return;
  block_ = allocate(n);
  std::memcpy(block_->chars, text, sizeof(T) * static_cast<std::size_t>(n));
  block_->chars[n] = 0;
}

template <typename T>
basic_string_t<T>::basic_string_t(const basic_string_t& other) noexcept : block_(other.block_) {
  // Relaxed order is enough because the source string already holds a reference, so the block
  // cannot be freed meanwhile.
  if (block_ != nullptr) block_->refcount.fetch_add(1, std::memory_order_relaxed);
}

template <typename T>
basic_string_t<T> basic_string_t<T>::from_chars(const T* text, int count) {
  return basic_string_t(text, text == nullptr ? 0 : count);
}

template <typename T>
basic_string_t<T> basic_string_t<T>::adopt(block_t* block) noexcept {
  // The reference count is not raised: the caller's reference passes to the result, and the caller
  // must not release it again.
  basic_string_t result;
  result.block_ = block;
  return result;
}

template <typename T>
void basic_string_t<T>::release() noexcept {
  // fetch_sub returns the old count, so 1 means this was the last reference. The acquire-release
  // order makes the other holders' earlier accesses finish before the block is freed.
  if (block_ != nullptr && block_->refcount.fetch_sub(1, std::memory_order_acq_rel) == 1) std::free(block_);
  block_ = nullptr;
}

template <typename T>
const T* basic_string_t<T>::c_str() const noexcept {
  // Null strings share this static terminator, so callers get a valid pointer in either case.
  static const T empty[1] = {};
  return block_ != nullptr ? block_->chars : empty;
}

template <typename T>
int basic_string_t<T>::length() const noexcept {
  if (block_ == nullptr) return 0;
  if (block_->length >= 0) return block_->length;
  int n = 0;
  while (block_->chars[n] != 0) ++n;
  return n;
}

template <typename T>
std::uint32_t basic_string_t<T>::hash() const noexcept {
  constexpr std::uint32_t kBasis = 0x811C9DC5u;
  if (block_ == nullptr) return kBasis;
  const std::uint32_t cached = block_->hash.load(std::memory_order_relaxed);
  if (cached != 0) return cached;
  const std::int32_t n = block_->length;
  std::uint32_t h = kBasis;
  if (n > 0) {
    // At most ten units are sampled: a length of 25 gives step 3 and reads units 0, 3 and so on up
    // to 24. Texts that differ only in skipped units share a hash, so a match still needs a full
    // comparison.
    const std::uint32_t step = static_cast<std::uint32_t>(n) / 10 + 1;
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(n); i += step) h = (h * 16777619u) ^ SampleUnit(block_->chars[i]);
  }
  // Zero in the block means not computed yet, so a real zero is moved to 1.
  if (h == 0) h = 1;
  // Threads that race here compute the same value from the same text, so a relaxed store is
  // enough.
  block_->hash.store(h, std::memory_order_relaxed);
  return h;
}

// The member bodies above are visible only in this source file, so a further character type needs
// its own line here.
template class basic_string_t<char>;
template class basic_string_t<WCHAR>;
template class basic_string_t<char8_t>;

template <typename T>
static bool Equal(const basic_string_t<T>& a, const basic_string_t<T>& b) {
  const int n = a.length();
  // Lengths are compared first, so memcmp stays within both texts. A null string equals a block of
  // length 0.
  return n == b.length() && std::memcmp(a.c_str(), b.c_str(), sizeof(T) * static_cast<std::size_t>(n)) == 0;
}
bool operator==(const wstring_t& a, const wstring_t& b) noexcept { return Equal(a, b); }
bool operator==(const u8string_t& a, const u8string_t& b) noexcept { return Equal(a, b); }
bool operator==(const string_t& a, const string_t& b) noexcept { return Equal(a, b); }

string_t::block_t* basic_string_t_alloc(int n) { return string_t::allocate(n); }
wstring_t::block_t* refstring_allocate(int n) { return wstring_t::allocate(n); }

u8string_t make_u8string(const char* text, int length) {
  if (text == nullptr) return {};
  return u8string_t(reinterpret_cast<const char8_t*>(text), length);
}

void refstring_set_length(wstring_t& text, int n) {
  wstring_t::block_t* const block = text.block();
  if (block == nullptr) return;
  if (n == -1) {
    n = 0;
    while (block->chars[n] != 0) ++n;
  }
  // Only shortens, or fixes the length of an uncounted block: with length 10, n = 4 cuts the text
  // at chars[4], while n = 12 changes nothing.
  if (n < block->length || block->length < 0) {
    block->length = n;
    block->chars[n] = 0;
  }
  if (block->length == 0) text.release();
}

void basic_string_t_make_upper(string_t& text) {
  if (text.empty()) return;
  // The conversion makes a block of its own, so upper-casing in place does not reach other holders
  // of the original text. If it yields nothing, the text is left as it was.
  wstring_t wide = string_to_wstring(text);
  if (wide.empty()) return;
  CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.length()));
  string_t upper = ConvertWhole<char, WCHAR>(wide.c_str(), static_cast<std::size_t>(wide.length()));
  text = std::move(upper);
}

wstring_t string_to_wstring(const string_t& text) {
  return ConvertWhole<WCHAR, char>(text.c_str(), static_cast<std::size_t>(text.length()));
}

wstring_t to_wide_ansi(const string_t& text) {
  wstring_t result;
  string_detail::TStringWriter<WCHAR> writer(&result);
  // A failure has already emptied the result through the writer.
  TRANS_CODE::ConvertTextToWriter(TRANS_CODE::FromCodePage{CP_ACP, text.c_str(), text.length(), 0}, writer, false);
  return result;
}

wstring_t u8string_to_wstring(const u8string_t& text) {
  return ConvertWhole<WCHAR, char8_t>(text.c_str(), static_cast<std::size_t>(text.length()));
}

string_t u8string_to_narrow(const u8string_t& text) {
  return ConvertWhole<char, char8_t>(text.c_str(), static_cast<std::size_t>(text.length()));
}

u8string_t wstring_to_u8string(const WCHAR* text, std::size_t length) {
  return ConvertWhole<char8_t, WCHAR>(text, length);
}

u8string_t wstring_to_u8string(const wstring_t& text) {
  return wstring_to_u8string(text.c_str(), static_cast<std::size_t>(text.length()));
}

u8string_t ansi_to_u8string(const string_t& text) {
  return ConvertWhole<char8_t, char>(text.c_str(), static_cast<std::size_t>(text.length()));
}

wstring_t to_basic_string_t(std::u16string_view text) {
  // Checked before the cast, since a larger size would not fit the int length.
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) throw std::length_error("to_basic_string_t");
  return wstring_t(text.data(), static_cast<int>(text.size()));
}

int swprintf64(WCHAR (&buffer)[64], const WCHAR* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  const int written = format_into_buffer(buffer, std::size(buffer), pattern, args);
  va_end(args);
  return written;
}

u8string_t format_u8string(const char* pattern, ...) {
  va_list args;
  va_start(args, pattern);
  const std::string text = pattern != nullptr ? platform::FormatV(pattern, args) : std::string();
  va_end(args);
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) throw std::length_error("format_u8string");
  return make_u8string(text.c_str(), static_cast<int>(text.size()));
}

wstring_t string_cast_from_cstr(const char* text) {
  // A null pointer is treated as empty text, because strlen needs a valid string.
  const char* const source = text != nullptr ? text : "";
  return ConvertWhole<WCHAR, char>(source, std::strlen(source));
}

namespace string_detail {

TRANS_CODE::Reservation<WCHAR> TStringWriter<WCHAR>::Reserve(int n) {
  const int room = std::max(n, 0);
  // allocate returns null for zero units, so at least one is requested even when the room is 0.
  wstring_t::block_t* const block = wstring_t::allocate(std::max(room, 1));
  block->length = 0;
  block->chars[0] = 0;
  *target_ = wstring_t::adopt(block);
  room_ = room;
  return {block->chars, n};
}

void TStringWriter<WCHAR>::Commit(int n) {
  wstring_t::block_t* const block = target_->block();
  if (block == nullptr) return;
  int length = 0;
  // The scan stops at the room as well, since a converter that fills it completely may leave no
  // zero unit.
  if (n == -1) {
    while (length < room_ && block->chars[length] != 0) ++length;
  } else {
    // With room 8, a commit of 12 keeps 8 units, and the NUL goes to chars[8], the extra unit that
    // allocate provides.
    length = std::clamp(n, 0, room_);
  }
  if (length == 0) {
    Reset();
    return;
  }
  block->length = length;
  block->chars[length] = 0;
}

void TStringWriter<WCHAR>::Reset() {
  target_->release();
  room_ = 0;
}

}  // namespace string_detail
}  // namespace tovrane
