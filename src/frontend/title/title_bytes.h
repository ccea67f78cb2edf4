// Little-endian fields of the title data files, read within their record.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace tovrane::frontend::title_bytes {

inline std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline std::int32_t I32(const std::uint8_t* p) { return static_cast<std::int32_t>(U32(p)); }
inline float F32(const std::uint8_t* p) { return std::bit_cast<float>(U32(p)); }

inline void PutU32(std::uint8_t* p, const std::uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The bytes of a field up to its first NUL, at most `limit` of them.
inline std::string Text(const std::uint8_t* p, const std::size_t limit) {
  const void* end = std::memchr(p, 0, limit);
  const std::size_t length = end ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - p) : limit;
  return std::string(reinterpret_cast<const char*>(p), length);
}

// UTF-16LE units up to the first 0, at most `limit` of them.
inline std::u16string WideText(const std::uint8_t* p, const std::size_t limit) {
  std::u16string text;
  for (std::size_t i = 0; i < limit; ++i) {
    const char16_t unit = static_cast<char16_t>(p[2 * i] | p[2 * i + 1] << 8);
    if (unit == 0) break;
    text += unit;
  }
  return text;
}

}  // namespace tovrane::frontend::title_bytes
