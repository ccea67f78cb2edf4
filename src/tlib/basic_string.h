// PROVISIONAL stand-in until the text-cast branch lands: the engine's reference-counted string.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tovrane {

// Holds immutable text in one heap block: a header with count, length and cached hash, followed
// directly by the characters. Copies share the block and raise its count, and the last owner frees
// it. The characters are written only during construction, which is what keeps both the sharing
// and the cached hash valid. A null block is the empty string. The functions after the class copy
// text between the character types.
template <class CharT>
class basic_string_t {
 public:
  basic_string_t() = default;
  basic_string_t(const CharT* text, std::ptrdiff_t length) {
    if (!text) return;
    // A negative length means zero-terminated text that is measured here. Null text and length 0
    // allocate nothing, so empty() can be a plain pointer test.
    if (length < 0) length = static_cast<std::ptrdiff_t>(std::char_traits<CharT>::length(text));
    if (length == 0) return;
    block_ = allocate(static_cast<std::size_t>(length));
    std::memcpy(block_->chars(), text, sizeof(CharT) * static_cast<std::size_t>(length));
  }
  basic_string_t(const basic_string_t& other) : block_(other.block_) {
    // Relaxed order is enough, because the source's own reference keeps the block alive during the
    // copy.
    if (block_) block_->count.fetch_add(1, std::memory_order_relaxed);
  }
  basic_string_t(basic_string_t&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
  // Taking the argument by value serves copy, move and self-assignment alike; the old block is
  // released when `other` goes out of scope.
  basic_string_t& operator=(basic_string_t other) noexcept {
    std::swap(block_, other.block_);
    return *this;
  }
  ~basic_string_t() { release(); }

  const CharT* c_str() const {
    // Gives the empty string a terminated text to point at, so callers never get null.
    static const CharT empty{};
    return block_ ? block_->chars() : &empty;
  }
  std::size_t length() const { return block_ ? block_->length : 0; }
  bool empty() const { return block_ == nullptr; }
  std::basic_string_view<CharT> view() const { return {c_str(), length()}; }

  // Sampled FNV-1: every (length / 10 + 1)-th unit, narrow bytes sign-extended; 0 is kept as 1.
  std::uint32_t hash() const {
    if (!block_) return 2166136261u;
    // 0 marks a hash not yet computed, which is why a computed 0 is stored as 1.
    if (block_->hash != 0) return block_->hash;
    std::uint32_t h = 2166136261u;
    // Length 25 gives step 3, so units 0, 3, ... 24 are read; below 10 every unit counts. Longer
    // texts that differ only in skipped units share a hash, so a match still needs operator==.
    const std::size_t step = block_->length / 10 + 1;
    const CharT* chars = block_->chars();
    for (std::size_t i = 0; i < block_->length; i += step) {
      h *= 16777619u;
      h ^= static_cast<std::uint32_t>(static_cast<std::int32_t>(sign_extend(chars[i])));
    }
    if (h == 0) h = 1;
    block_->hash = h;
    return h;
  }

  friend bool operator==(const basic_string_t& a, const basic_string_t& b) { return a.view() == b.view(); }

 private:
  struct block {
    std::atomic<std::int32_t> count{1};
    std::uint32_t length = 0;
    std::uint32_t hash = 0;
    CharT* chars() { return reinterpret_cast<CharT*>(this + 1); }
  };
  static std::int64_t sign_extend(CharT c) {
    if constexpr (sizeof(CharT) == 1) return static_cast<std::int8_t>(c);
    return static_cast<std::int64_t>(c);
  }
  static block* allocate(std::size_t length) {
    // One unit more than the length, for the terminator: three char16_t take 8 bytes after the
    // header.
    void* memory = ::operator new(sizeof(block) + sizeof(CharT) * (length + 1));
    block* b = new (memory) block;
    b->length = static_cast<std::uint32_t>(length);
    b->chars()[length] = CharT{};
    return b;
  }
  void release() {
    // fetch_sub returns the count before the subtraction, so 1 means the last owner.
    // Acquire-release order makes the other owners' use finish before the block is destroyed.
    if (block_ && block_->count.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      block_->~block();
      ::operator delete(block_);
    }
    block_ = nullptr;
  }
  block* block_ = nullptr;
};

}  // namespace tovrane

namespace tovrane {
// PROVISIONAL: UTF-8 to the thread code page and to UTF-16 (identity / naive until the
// code-page branch lands).
inline basic_string_t<char> u8string_to_narrow(const basic_string_t<char8_t>& text) {
  return basic_string_t<char>(reinterpret_cast<const char*>(text.c_str()), static_cast<std::ptrdiff_t>(text.length()));
}
inline basic_string_t<char16_t> u8string_to_wstring(const basic_string_t<char8_t>& text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.length(); ++i) out.push_back(static_cast<char16_t>(text.c_str()[i]));
  return basic_string_t<char16_t>(out.data(), static_cast<std::ptrdiff_t>(out.size()));
}
}  // namespace tovrane
namespace tovrane {
inline basic_string_t<char8_t> narrow_to_u8string(const basic_string_t<char>& text) {
  return basic_string_t<char8_t>(reinterpret_cast<const char8_t*>(text.c_str()), static_cast<std::ptrdiff_t>(text.length()));
}
}  // namespace tovrane
