// Little-endian fields of stored records, read and written byte by byte whatever the host.
#pragma once

#include <cstdint>

#include "platform/kernel/types.h"

namespace stored {

// Converts between byte sequences and unsigned integers with shifts, the 64-bit forms working on
// two 32-bit halves, so pointers need no alignment but must cover the full width, which is not
// checked.
inline std::uint16_t GetU16(const BYTE* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t GetU32(const BYTE* p) {
  // Widening before the shift keeps a top byte of 0x80 or more out of an int's sign bit.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t GetU64(const BYTE* p) {
  return static_cast<std::uint64_t>(GetU32(p)) | (static_cast<std::uint64_t>(GetU32(p + 4)) << 32);
}
inline void PutU16(BYTE* p, std::uint16_t v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}
inline void PutU32(BYTE* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}
inline void PutU64(BYTE* p, std::uint64_t v) {
  PutU32(p, static_cast<std::uint32_t>(v));
  PutU32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

}  // namespace stored
