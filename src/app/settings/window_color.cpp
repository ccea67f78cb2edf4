// Colour conversions of the message window.
#include "app/settings/window_color.h"

#include <algorithm>

namespace tovrane {

// Converts the message window colour between its two forms in whole numbers. Hue is split into six
// sectors of 60 degrees, and density passes straight through as alpha. Divisions drop fractions,
// so a colour sent through both functions can come back slightly changed.
std::uint32_t HsvToArgb(const WindowColorRecord& color) {
  const std::int32_t h = color.hue, s = color.saturation, v = color.brightness;
  std::int32_t r = v, g = v, b = v;
  if (s != 0) {
    const std::int32_t f = h % 60;
    const std::int32_t p = (255 - s) * v / 255;
    // 15300 is 255 x 60, the full range of saturation times sector position. Hue 90 with
    // saturation and brightness 255 has f = 30 and q = 127, giving red 127, green 255, blue 0.
    const std::int32_t q = (15300 - f * s) * v / 15300;
    const std::int32_t t = ((f - 60) * s + 15300) * v / 15300;
    switch ((h / 60) % 6) {
      case 0: r = v, g = t, b = p; break;
      case 1: r = q, g = v, b = p; break;
      case 2: r = p, g = v, b = t; break;
      case 3: r = p, g = q, b = v; break;
      case 4: r = t, g = p, b = v; break;
      default: r = v, g = p, b = q; break;
    }
  }
  const auto byte = [](const std::int32_t value) { return static_cast<std::uint32_t>(value) & 0xFFu; };
  return byte(color.density) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

WindowColorRecord ArgbToHsv(const std::uint32_t argb) {
  const std::int32_t a = static_cast<std::int32_t>(argb >> 24 & 0xFF);
  const std::int32_t r = static_cast<std::int32_t>(argb >> 16 & 0xFF);
  const std::int32_t g = static_cast<std::int32_t>(argb >> 8 & 0xFF);
  const std::int32_t b = static_cast<std::int32_t>(argb & 0xFF);
  const std::int32_t max = std::max({r, g, b});
  const std::int32_t min = std::min({r, g, b});
  WindowColorRecord hsv{0, 0, max, a};
  // Greys have no hue, and leaving here keeps both divisors below, range and max, above zero.
  if (max == min) return hsv;
  const std::int32_t range = max - min;
  if (max == r) hsv.hue = 60 * (g - b) / range;
  else if (max == g) hsv.hue = 60 * (b - r) / range + 120;
  else hsv.hue = 60 * (r - g) / range + 240;
  // Only the red case can go negative: red 255, green 0, blue 128 gives -30, which becomes 330.
  if (hsv.hue < 0) hsv.hue += 360;
  hsv.saturation = range * 255 / max;
  return hsv;
}

}  // namespace tovrane
