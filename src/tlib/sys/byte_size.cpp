// Byte counts as the reports show them: "1023byte", "1KB", "1.50MB" (units of 1024).
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/kernel/format.h"
#include "tlib/sys/environment_report.h"
#include "tlib/text/work_buffers.h"

namespace tovrane {

// Divides the count by 1024 until it is below 1024 or the last unit is reached, and keeps the
// remainder of the last division for the decimals. These are cut, not rounded, and appear from MB
// on: 1536 gives "1KB", while 1572864 passes 1536 KB, leaves 1 with remainder 512 and gives
// "1.50MB". The text is held to 255 characters so that its terminator fits the work buffer, whose
// pointer is returned.
const char* format_byte_size(bool negative, std::uint64_t bytes) {
  static const char* const kUnits[] = {"byte", "KB", "MB", "GB", "TB", "PB", "EB"};
  constexpr int kLast = 6;
  const work_buffer_t<char> buffer = char_buffer_alloc(256);
  std::string text = negative ? "-" : "";
  int unit = 0;
  std::uint64_t remainder = 0;
  while (bytes >= 1024 && unit < kLast) {
    remainder = bytes % 1024;
    bytes >>= 10;
    ++unit;
  }
  if (unit <= 1) text += platform::Format("%llu%s", static_cast<unsigned long long>(bytes), kUnits[unit]);
  else
    text += platform::Format("%llu.%02llu%s", static_cast<unsigned long long>(bytes),
                             static_cast<unsigned long long>(remainder * 100 / 1024), kUnits[unit]);
  const std::size_t count = std::min<std::size_t>(text.size(), 255);
  std::memcpy(buffer.pointer, text.data(), count);
  buffer.pointer[count] = 0;
  return buffer.pointer;
}

const char* format_byte_size_unsigned(std::uint64_t bytes) { return format_byte_size(false, bytes); }

const char* format_byte_size_signed(std::int64_t bytes) {
  const bool negative = bytes < 0;
  // Negating after the cast to unsigned keeps the smallest int64 defined: its magnitude is 2^63,
  // shown as "-8.00EB".
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(bytes) : static_cast<std::uint64_t>(bytes);
  return format_byte_size(negative, magnitude);
}

}  // namespace tovrane
