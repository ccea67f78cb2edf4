// The message window's colour: the stored record of hue, saturation, brightness and density
// ("WndColorHSV") and the ARGB word derived from it ("WndColor").
#pragma once

#include <cstdint>

namespace tovrane {

// Four signed 32-bit little-endian integers, as stored.
struct WindowColorRecord {
  std::int32_t hue;         // 0..359 degrees
  std::int32_t saturation;  // 0..255
  std::int32_t brightness;  // 0..255
  std::int32_t density;     // 0..255, the background's alpha
};
static_assert(sizeof(WindowColorRecord) == 16, "the stored colour record has 16 bytes");

// The record as ARGB (integer arithmetic, divisions truncating toward zero).
std::uint32_t HsvToArgb(const WindowColorRecord& color);
// The record of an ARGB word: ties in the largest channel go to red, then green, then blue.
WindowColorRecord ArgbToHsv(std::uint32_t argb);

}  // namespace tovrane
