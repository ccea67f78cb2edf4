// Small conversions the field objects share: angles wrapped into a period and made whole
// degrees, channel colours made bytes, and motion names bounded to what the objects keep.
#pragma once

#include <cstdint>
#include <string>

#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::dunsoke {

// Motion names hold at most this many characters.
inline constexpr std::size_t kMotionNameLength = 31;

// The angle moved into [0, period) by whole periods; an angle that is not finite gives 0.
float WrapAngle(float angle, float period);
// Whole degrees toward zero, within the 32-bit range; NaN gives 0.
int WholeDegrees(float degrees);
// A channel in 0..1 as a byte: 255 from 1 up, 0 from 0 down (NaN too), else rounded.
std::uint8_t ChannelByte(float channel);
// 0xAARRGGBB of the four channels.
std::uint32_t PackColor(const D3DXCOLOR& color);

char AsciiUpper(char c);
bool EqualNoCase(const std::string& a, const std::string& b);
// The name cut to kMotionNameLength characters.
std::string BoundedMotionName(const std::string& name);
// The name's "%d" pattern filled with the variant (as printf would), cut to kMotionNameLength
// characters. A name whose pattern asks for anything but the one integer is kept as it stands.
std::string FormatMotionName(const std::string& pattern, int variant);

}  // namespace tovrane::dunsoke
