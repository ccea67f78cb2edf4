// The measures the message windows are laid out with. The scene metrics come from the shell's
// screen record: the scale, the base text height B, the line height P and pitch Q, the scene
// rectangle and the back buffer's size. Every length that follows from a font height, and every
// sum, product or scaled position of them, is worked out here once, exactly in 64 bits (or in
// doubles) and held within 32 bits (tlib/rounding.h), so that no font size, display scale,
// script position or column count overflows it. Main thread only.
#pragma once

#include <cstdint>

#include "platform/kernel/types.h"
#include "tlib/rounding.h"

namespace tovrane::script {

// The lengths that follow from a font height F.
struct MessageGeometry {
  std::int32_t line = 0;          // L = trunc(1.1 F): the height of a line
  std::int32_t pitch = 0;         // Q = trunc(1.45 L): from one line to the next
  std::int32_t reading = 0;       // e = trunc(4 L / 9): the reading font's height
  std::int32_t reading_room = 0;  // trunc(12483.65 e^0.001) - 12500: the room above a line for its readings
  std::int32_t plate_lift = 0;    // trunc(12483.65 (1.1 F)^0.001) - 12500: the rise of a placed name plate

  // The upper window's bottom below the visual area's top: top + 4Q + Q/2 - L/2 + 3L.
  std::int32_t upper_window_bottom(std::int32_t visual_top) const;
};
MessageGeometry message_geometry(std::int32_t font_height);

// A sum of whole pixels (positions, offsets), exact in 64 bits and held within 32.
template <typename... Terms>
std::int32_t pixel_sum(const Terms... terms) {
  return clamp_to_int32((std::int64_t{0} + ... + static_cast<std::int64_t>(terms)));
}
// n lengths (n lines, n columns, an offset in lines), held within 32 bits.
inline std::int32_t pixel_product(const std::int32_t n, const std::int32_t length) {
  return clamp_to_int32(std::int64_t{n} * length);
}
// A logical position at the display scale from an origin, truncated and held within 32 bits.
inline std::int32_t scaled_pixel(const double position, const double scale, const std::int32_t origin) {
  return saturate_to_int32(position * scale + origin);
}

struct MessageMetrics {
  double scale = 1.0;      // min(width / 1280, height / 720)
  std::int32_t base = 25;  // B = (int)(25 x scale)
  std::int32_t line = 27;  // P = (int)(B x 1.1)
  std::int32_t pitch = 39;  // Q = (int)(P x 1.45)
  RECT scene{};            // the 1280 x 720 screen scaled and centred in the back buffer
  std::int32_t width = 0;  // W, the back buffer's width
  std::int32_t height = 0;
};

// The metrics of the moment.
MessageMetrics message_metrics();

}  // namespace tovrane::script
