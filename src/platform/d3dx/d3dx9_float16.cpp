// D3DX 16-bit floats: IEEE half precision with rounding to nearest even, subnormals, infinities
// and NaN, as the 16-bit float texture formats store them.
#include "platform/d3dx/d3dx9_math.h"

#include <cstring>

namespace {

WORD ToHalf(FLOAT f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  const WORD sign = static_cast<WORD>((bits >> 16) & 0x8000);
  const std::uint32_t exponent = (bits >> 23) & 0xFF;
  std::uint32_t mantissa = bits & 0x7FFFFF;
  if (exponent == 0xFF) return static_cast<WORD>(sign | 0x7C00 | (mantissa ? 0x200 : 0));  // inf, NaN
  const int e = static_cast<int>(exponent) - 127 + 15;
  if (e >= 0x1F) return static_cast<WORD>(sign | 0x7C00);  // overflow
  if (e <= 0) {
    if (e < -10) return sign;  // below half the smallest subnormal
    mantissa |= 0x800000;      // the implicit leading bit
    const int shift = 14 - e;
    const std::uint32_t half = mantissa >> shift;
    const std::uint32_t rest = mantissa & ((1u << shift) - 1);
    const std::uint32_t midpoint = 1u << (shift - 1);
    const std::uint32_t rounded = half + ((rest > midpoint || (rest == midpoint && (half & 1))) ? 1 : 0);
    return static_cast<WORD>(sign | rounded);
  }
  const std::uint32_t half = (static_cast<std::uint32_t>(e) << 10) | (mantissa >> 13);
  const std::uint32_t rest = mantissa & 0x1FFF;
  // A carry out of the mantissa steps the exponent, up to infinity, as it should.
  const std::uint32_t rounded = half + ((rest > 0x1000 || (rest == 0x1000 && (half & 1))) ? 1 : 0);
  return static_cast<WORD>(sign | rounded);
}

FLOAT FromHalf(WORD h) {
  const std::uint32_t sign = static_cast<std::uint32_t>(h & 0x8000) << 16;
  const std::uint32_t exponent = (h >> 10) & 0x1F;
  std::uint32_t mantissa = h & 0x3FF;
  std::uint32_t bits;
  if (exponent == 0x1F) {
    bits = sign | 0x7F800000 | (mantissa << 13);
  } else if (exponent != 0) {
    bits = sign | ((exponent - 15 + 127) << 23) | (mantissa << 13);
  } else if (mantissa == 0) {
    bits = sign;
  } else {
    // A subnormal half is a normal float: shift the leading bit into place.
    int e = -14;
    while (!(mantissa & 0x400)) {
      mantissa <<= 1;
      --e;
    }
    bits = sign | (static_cast<std::uint32_t>(e + 127) << 23) | ((mantissa & 0x3FF) << 13);
  }
  FLOAT f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

}  // namespace

D3DXFLOAT16::D3DXFLOAT16(FLOAT f) : value(ToHalf(f)) {}

D3DXFLOAT16::operator FLOAT() const { return FromHalf(value); }

bool D3DXFLOAT16::operator==(const D3DXFLOAT16& o) const {
  // As floats: +0 equals -0 and NaN equals nothing.
  return static_cast<FLOAT>(*this) == static_cast<FLOAT>(o);
}

D3DXFLOAT16* D3DXFloat32To16Array(D3DXFLOAT16* pOut, const FLOAT* pIn, UINT n) {
  for (UINT i = 0; i < n; ++i) pOut[i].value = ToHalf(pIn[i]);
  return pOut;
}

FLOAT* D3DXFloat16To32Array(FLOAT* pOut, const D3DXFLOAT16* pIn, UINT n) {
  for (UINT i = 0; i < n; ++i) pOut[i] = FromHalf(pIn[i].value);
  return pOut;
}
