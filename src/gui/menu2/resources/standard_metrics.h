// The standard metrics record: the 64 bytes of "mainFrame.dat" (sixteen little-endian i32)
// that size the standard frame's corners and insets and place the menu's scroll bars and
// scroll buttons. Read once per process; a missing or wrong-sized file gives all zeros.
#pragma once

#include <cstddef>
#include <cstdint>

namespace menu2 {

struct standard_metrics_t {
  std::int32_t corner_width;   // 0: half the corner picture's width
  std::int32_t corner_height;  // 0: half the corner picture's height
  std::int32_t left, top, right, bottom;  // insets
  std::int32_t bar_across, bar_along;     // scroll bar offsets
  std::int32_t up_x, up_y;
  std::int32_t down_x, down_y;
  std::int32_t left_x, left_y;
  std::int32_t right_x, right_y;
};

inline constexpr std::size_t kStandardMetricsSize = 64;

// The record from a file's bytes; false (and zeros) unless there are exactly 64 of them.
bool ParseStandardMetrics(const std::uint8_t* bytes, std::size_t size, standard_metrics_t& out);

const standard_metrics_t& GetStandardMetrics();

}  // namespace menu2
