// The staff roll's data file as bytes: 265-byte records of a type, a value, an alignment letter
// and a 256-byte text field. Shared by the tests and the build's staff roll tool.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace staff_roll_writer {

inline constexpr std::size_t kRecordSize = 265;
inline constexpr std::size_t kTextSize = 256;

// Record types.
inline constexpr std::int32_t kStart = 0;      // value: the music time the roll begins at (ms)
inline constexpr std::int32_t kDuration = 1;   // value: the time the roll takes (ms)
inline constexpr std::int32_t kFirstLine = 10;  // 10 to 14: a line in size 0 to 4
inline constexpr std::int32_t kScrollingCentre = 20, kScrollingLeft = 21, kScrollingRight = 22;
inline constexpr std::int32_t kFixedCentre = 23, kFixedLeft = 24, kFixedRight = 25;  // value: fade-in (ms)
inline constexpr std::int32_t kFixedEnd = 26;  // text: the fixed picture; value: fade-out (ms)
inline constexpr std::int32_t kSpace = 100;    // value: unscaled pixels
inline constexpr std::int32_t kLastSpace = 101;

struct Record {
  std::int32_t type = 0;
  std::int32_t value = 0;
  char align = 0;
  std::string text;  // a text of 256 bytes fills its field without terminator
};

// The records one after another; a text longer than its field throws std::invalid_argument.
std::vector<std::uint8_t> WriteRecords(const std::vector<Record>& records);

}  // namespace staff_roll_writer
