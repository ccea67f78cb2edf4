// The field objects' shared conversions.
#include "field/objects/object_values.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/kernel/format.h"

namespace tovrane::dunsoke {

float WrapAngle(const float angle, const float period) {
  if (!std::isfinite(angle)) return 0.0f;
  // fmod keeps the sign of its first argument, so -30 over a period of 360 stays -30 here and
  // becomes 330 once the period is added below.
  const float wrapped = std::fmod(angle, period);
  if (wrapped >= 0.0f) return wrapped;
  // A tiny negative angle would round up to the period itself.
  const float lifted = wrapped + period;
  return lifted < period ? lifted : 0.0f;
}

int WholeDegrees(const float degrees) {
  if (std::isnan(degrees)) return 0;
  // Converting a float outside int's range is undefined, so infinities and huge values are clamped
  // before the cast; INT_MAX itself would round up to 2^31 as a float and overflow.
  constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
  return static_cast<int>(std::trunc(std::clamp(degrees, -kLimit, kLimit)));
}

std::uint8_t ChannelByte(const float channel) {
  if (channel >= 1.0f) return 255;
  // The negated comparison is also true for NaN, which therefore never reaches the cast.
  if (!(channel > 0.0f)) return 0;
  return static_cast<std::uint8_t>(std::trunc(channel * 255.0f + 0.5f));
}

std::uint32_t PackColor(const D3DXCOLOR& color) {
  return std::uint32_t{ChannelByte(color.a)} << 24 | std::uint32_t{ChannelByte(color.r)} << 16 |
         std::uint32_t{ChannelByte(color.g)} << 8 | ChannelByte(color.b);
}

char AsciiUpper(const char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool EqualNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](const char x, const char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

std::string BoundedMotionName(const std::string& name) { return name.substr(0, kMotionNameLength); }

std::string FormatMotionName(const std::string& pattern, const int variant) {
  // The pattern is checked before it serves as a format string: a name with "%s" would make Format
  // read an argument that is not passed.
  if (platform::FormatArgumentKinds(pattern.c_str()) != "i") return BoundedMotionName(pattern);
  return BoundedMotionName(platform::Format(pattern.c_str(), variant));
}

}  // namespace tovrane::dunsoke
