// Texel packing and unpacking for every format the software device stores. Integer channels
// map n-bit values v to v / (2^n - 1) and back with rounding to nearest, which makes every
// format round-trip exactly through both the float and the 8-bit paths.
#include "platform/d3d9/format.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::d3d9 {
namespace {

// Converts single texels between their stored bytes and three working forms: float colours, 8-bit
// ARGB, and depth or stencil values. Two tables drive most of it: PackedLayout gives the shifts
// and widths of packed colour formats, DepthLayoutOf those of depth formats, and formats in
// neither are handled case by case. ReadArgb and WriteArgb stay in integers for packed and small
// luminance formats and go through the float path of ReadTexel and WriteTexel for the rest. No
// state is kept between calls; the caller's pointer must cover as many bytes as BytesPerPixel
// reports.
template <class T>
T Load(const BYTE* p) {
  T v;
  // Copying bytes lets a texel sit at any address, even a WORD at an odd one, and breaks no
  // aliasing rule.
  std::memcpy(&v, p, sizeof v);
  return v;
}
// Callers name T explicitly, because it decides how many bytes are written: a deduced type could
// be wider than the texel and spill into its neighbour.
template <class T>
void Store(BYTE* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// The lowest byte comes first: bytes 0x11, 0x22, 0x33 give 0x332211.
DWORD Load24(const BYTE* p) { return p[0] | (p[1] << 8) | (static_cast<DWORD>(p[2]) << 16); }
// Writes exactly three bytes, so the next pixel stays intact; the top byte of v is dropped.
void Store24(BYTE* p, DWORD v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
  p[2] = static_cast<BYTE>(v >> 16);
}

// n-bit field at shift of v, as 0..1.
float Unorm(DWORD v, int shift, int bits) {
  // Shifting a 32-bit value by 32 is undefined, hence the separate mask for that width. The
  // division runs in double because a float cannot hold every 32-bit integer. bits must not be 0,
  // as max would then be 0 too; callers deal with absent channels first.
  const DWORD max = (bits == 32) ? 0xFFFFFFFFu : ((1u << bits) - 1);
  return static_cast<float>(static_cast<double>((v >> shift) & max) / max);
}
// Inverse of Unorm for widths below 32, with the field already moved into place: Pack(0.5f, 11, 5)
// rounds 15.5 to 16 and returns 16 << 11 = 32768.
DWORD Pack(float c, int shift, int bits) {
  const DWORD max = (1u << bits) - 1;
  // NaN becomes 0 first, since clamp would let it through and lround has no defined result for it.
  const float clamped = std::clamp(std::isnan(c) ? 0.0f : c, 0.0f, 1.0f);
  return static_cast<DWORD>(std::lround(static_cast<double>(clamped) * max)) << shift;
}

// 8-bit expansion and compression of an n-bit field, exact inverses on n-bit values.
DWORD Expand(DWORD v, int bits) {
  // Adding max / 2 before the division rounds to nearest: the 5-bit value 16 gives (4080 + 15) /
  // 31 = 132. Wider fields shrink by the same formula, so the 10-bit value 512 gives 128.
  const DWORD max = (1u << bits) - 1;
  return (v * 255 + max / 2) / max;
}
DWORD Compress(DWORD c8, int bits) {
  // Rounds to nearest like Expand: 132 at 5 bits gives (4092 + 127) / 255 = 16, the value Expand
  // started from.
  const DWORD max = (1u << bits) - 1;
  return (c8 * max + 127) / 255;
}

// The weights add up to 1, so white keeps a luminance of 1 and a grey its own level, up to float
// rounding.
float Luminance(const Color4& c) { return 0.2125f * c.r + 0.7154f * c.g + 0.0721f * c.b; }

struct Channels {  // bit layout of a packed integer colour format; bits 0 = channel absent
  int r_shift, r_bits, g_shift, g_bits, b_shift, b_bits, a_shift, a_bits;
};

// Also serves as the test for a packed colour format; c is left unset on false. Luminance formats
// are not listed, because one stored field feeds three channels there.
bool PackedLayout(D3DFORMAT f, Channels& c) {
  switch (f) {
    case D3DFMT_A8R8G8B8: c = {16, 8, 8, 8, 0, 8, 24, 8}; return true;
    case D3DFMT_X8R8G8B8: c = {16, 8, 8, 8, 0, 8, 0, 0}; return true;
    case D3DFMT_R8G8B8: c = {16, 8, 8, 8, 0, 8, 0, 0}; return true;
    case D3DFMT_A8B8G8R8: c = {0, 8, 8, 8, 16, 8, 24, 8}; return true;
    case D3DFMT_X8B8G8R8: c = {0, 8, 8, 8, 16, 8, 0, 0}; return true;
    case D3DFMT_R5G6B5: c = {11, 5, 5, 6, 0, 5, 0, 0}; return true;
    case D3DFMT_X1R5G5B5: c = {10, 5, 5, 5, 0, 5, 0, 0}; return true;
    case D3DFMT_A1R5G5B5: c = {10, 5, 5, 5, 0, 5, 15, 1}; return true;
    case D3DFMT_A4R4G4B4: c = {8, 4, 4, 4, 0, 4, 12, 4}; return true;
    case D3DFMT_X4R4G4B4: c = {8, 4, 4, 4, 0, 4, 0, 0}; return true;
    case D3DFMT_R3G3B2: c = {5, 3, 2, 3, 0, 2, 0, 0}; return true;
    case D3DFMT_A8R3G3B2: c = {5, 3, 2, 3, 0, 2, 8, 8}; return true;
    case D3DFMT_A2B10G10R10: c = {0, 10, 10, 10, 20, 10, 30, 2}; return true;
    case D3DFMT_A2R10G10B10: c = {20, 10, 10, 10, 0, 10, 30, 2}; return true;
    case D3DFMT_A8: c = {0, 0, 0, 0, 0, 0, 0, 8}; return true;
    default: return false;
  }
}

// Callers first find the format in PackedLayout or DepthLayoutOf, whose entries take 1 to 4 bytes,
// so the default case means 4.
DWORD LoadPacked(D3DFORMAT f, const BYTE* p) {
  switch (BytesPerPixel(f)) {
    case 1: return p[0];
    case 2: return Load<WORD>(p);
    case 3: return Load24(p);
    default: return Load<DWORD>(p);
  }
}
void StorePacked(D3DFORMAT f, BYTE* p, DWORD v) {
  switch (BytesPerPixel(f)) {
    case 1: p[0] = static_cast<BYTE>(v); break;
    case 2: Store<WORD>(p, static_cast<WORD>(v)); break;
    case 3: Store24(p, v); break;
    default: Store<DWORD>(p, v); break;
  }
}

// Depth layouts: depth bits at depth_shift, stencil bits at 0.
struct FormatDepthLayout {
  int depth_shift, depth_bits, stencil_bits;
};
// D32F_LOCKABLE is listed so that it counts as a depth format, but ReadDepth and WriteDepth handle
// its float before they use the shift and width. D24X4S4 leaves bits 4 to 7 unused.
bool DepthLayoutOf(D3DFORMAT f, FormatDepthLayout& d) {
  switch (f) {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE: d = {0, 16, 0}; return true;
    case D3DFMT_D15S1: d = {1, 15, 1}; return true;
    case D3DFMT_D24S8: d = {8, 24, 8}; return true;
    case D3DFMT_D24X8: d = {8, 24, 0}; return true;
    case D3DFMT_D24X4S4: d = {8, 24, 4}; return true;
    case D3DFMT_D32:
    case D3DFMT_D32_LOCKABLE: d = {0, 32, 0}; return true;
    case D3DFMT_D32F_LOCKABLE: d = {0, 32, 0}; return true;
    default: return false;
  }
}

}  // namespace

// Returns 0 for formats not stored here, among them block-compressed ones, which have no size per
// texel. TranslateTexture and Bind take 0 as a refusal, so a format added to the tables above
// needs its size here as well.
UINT BytesPerPixel(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8:
    case D3DFMT_L8:
    case D3DFMT_A4L4:
    case D3DFMT_R3G3B2:
    case D3DFMT_P8:
      return 1;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8R3G3B2:
    case D3DFMT_A8L8:
    case D3DFMT_L16:
    case D3DFMT_R16F:
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1:
    case D3DFMT_INDEX16:
      return 2;
    case D3DFMT_R8G8B8:
      return 3;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
    case D3DFMT_A2B10G10R10:
    case D3DFMT_A2R10G10B10:
    case D3DFMT_G16R16:
    case D3DFMT_G16R16F:
    case D3DFMT_R32F:
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D32:
    case D3DFMT_D32_LOCKABLE:
    case D3DFMT_D32F_LOCKABLE:
    case D3DFMT_INDEX32:
      return 4;
    case D3DFMT_A16B16G16R16:
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_G32R32F:
      return 8;
    case D3DFMT_A32B32G32R32F:
      return 16;
    default:
      return 0;
  }
}

// P8 and the index formats have a size but are not colours, so a nonzero BytesPerPixel alone does
// not make a format readable as one.
bool IsColorFormat(D3DFORMAT format) {
  Channels c;
  if (PackedLayout(format, c)) return true;
  switch (format) {
    case D3DFMT_L8:
    case D3DFMT_A8L8:
    case D3DFMT_A4L4:
    case D3DFMT_L16:
    case D3DFMT_G16R16:
    case D3DFMT_A16B16G16R16:
    case D3DFMT_R16F:
    case D3DFMT_G16R16F:
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_R32F:
    case D3DFMT_G32R32F:
    case D3DFMT_A32B32G32R32F:
      return true;
    default:
      return false;
  }
}

bool IsDepthFormat(D3DFORMAT format) {
  FormatDepthLayout d;
  return DepthLayoutOf(format, d);
}

// A hand-written subset of the formats in DepthLayoutOf; a lockable format added there must be
// added here too.
bool IsLockableDepthFormat(D3DFORMAT format) {
  return format == D3DFMT_D16_LOCKABLE || format == D3DFMT_D32F_LOCKABLE || format == D3DFMT_D32_LOCKABLE;
}

// Gives 0 for formats that are not depth formats as well as for those without stencil.
UINT StencilBits(D3DFORMAT format) {
  FormatDepthLayout d;
  return DepthLayoutOf(format, d) ? static_cast<UINT>(d.stencil_bits) : 0;
}

// For packed formats the answer follows from the alpha width, so the X formats report false and A8
// true.
bool HasAlpha(D3DFORMAT format) {
  Channels c;
  if (PackedLayout(format, c)) return c.a_bits != 0;
  switch (format) {
    case D3DFMT_A8L8:
    case D3DFMT_A4L4:
    case D3DFMT_A16B16G16R16:
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_A32B32G32R32F:
      return true;
    default:
      return false;
  }
}

float HalfToFloat(WORD h) {
  const int sign = (h >> 15) & 1;
  const int exponent = (h >> 10) & 0x1F;
  const int mantissa = h & 0x3FF;
  float value;
  if (exponent == 0) {
    // Zero and subnormals have no implicit leading bit and count in steps of 2^-24, so 0x0001 is
    // 2^-24.
    value = std::ldexp(static_cast<float>(mantissa), -24);
  } else if (exponent == 31) {
    // Infinity keeps its sign below; the payload of a NaN is not carried over.
    value = mantissa ? NAN : INFINITY;
  } else {
    // Puts back the implicit leading bit and scales the 11-bit integer: 0x3C00 has exponent 15 and
    // mantissa 0, giving 1024 * 2^-10 = 1.
    value = std::ldexp(static_cast<float>(mantissa | 0x400), exponent - 25);
  }
  return sign ? -value : value;
}

// Rounds to nearest with ties to even, and keeps the sign even for zero, infinity and NaN.
WORD FloatToHalf(float f) {
  DWORD bits;
  std::memcpy(&bits, &f, 4);
  const WORD sign = static_cast<WORD>((bits >> 16) & 0x8000);
  const int exponent = static_cast<int>((bits >> 23) & 0xFF);
  DWORD mantissa = bits & 0x7FFFFF;
  // The extra bit 0x200 keeps a NaN from turning into infinity, which has an empty mantissa.
  if (exponent == 0xFF) return static_cast<WORD>(sign | 0x7C00 | (mantissa ? 0x200 : 0));
  // Moves the exponent from a bias of 127 to one of 15: 1.0f has 127, so e is 15 and the result
  // 0x3C00. From 31 on the value is too large and becomes infinity, as 65536.0f does.
  const int e = exponent - 127 + 15;
  if (e >= 31) return static_cast<WORD>(sign | 0x7C00);
  if (e <= 0) {
    // Below 2^-25, half the smallest subnormal, everything rounds to a signed zero. Float zeros
    // and subnormals end here too, with e at -112.
    if (e < -10) return sign;
    mantissa |= 0x800000;
    // With the implicit bit restored, the shift grows from 14 to 24 as the value shrinks: 2^-24
    // has e = -9, so 0x800000 >> 23 gives 0x0001. Rounding up past 0x3FF yields 0x400, which is
    // the smallest normal half.
    const int shift = 14 - e;
    DWORD half = mantissa >> shift;
    const DWORD rest = mantissa & ((1u << shift) - 1);
    const DWORD halfway = 1u << (shift - 1);
    if (rest > halfway || (rest == halfway && (half & 1))) ++half;
    return static_cast<WORD>(sign | half);
  }
  DWORD half = (static_cast<DWORD>(e) << 10) | (mantissa >> 13);
  // The 13 bits cut off decide the rounding. 65520.0f gives 0x7BFF with a rest of exactly 0x1000;
  // as 0x7BFF is odd it goes up to 0x7C00, infinity.
  const DWORD rest = mantissa & 0x1FFF;
  if (rest > 0x1000 || (rest == 0x1000 && (half & 1))) ++half;  // may carry into the exponent
  return static_cast<WORD>(sign | half);
}

// Colour channels the format lacks read as 1, except in A8, whose colour is black; missing alpha
// reads as opaque. Float formats come back unclamped.
Color4 ReadTexel(D3DFORMAT format, const BYTE* p) {
  Channels c;
  if (PackedLayout(format, c)) {
    const DWORD v = LoadPacked(format, p);
    // Has to come before the general case, where the zero colour widths would make Unorm divide 0
    // by 0.
    if (format == D3DFMT_A8) return {0.0f, 0.0f, 0.0f, Unorm(v, 0, 8)};
    return {Unorm(v, c.r_shift, c.r_bits), Unorm(v, c.g_shift, c.g_bits), Unorm(v, c.b_shift, c.b_bits),
            c.a_bits ? Unorm(v, c.a_shift, c.a_bits) : 1.0f};
  }
  switch (format) {
    case D3DFMT_L8: {
      const float l = Unorm(p[0], 0, 8);
      return {l, l, l, 1.0f};
    }
    case D3DFMT_A8L8: {
      const WORD v = Load<WORD>(p);
      const float l = Unorm(v, 0, 8);
      return {l, l, l, Unorm(v, 8, 8)};
    }
    case D3DFMT_A4L4: {
      const float l = Unorm(p[0], 0, 4);
      return {l, l, l, Unorm(p[0], 4, 4)};
    }
    case D3DFMT_L16: {
      const float l = Unorm(Load<WORD>(p), 0, 16);
      return {l, l, l, 1.0f};
    }
    case D3DFMT_G16R16: {
      const DWORD v = Load<DWORD>(p);
      return {Unorm(v, 0, 16), Unorm(v, 16, 16), 1.0f, 1.0f};
    }
    case D3DFMT_A16B16G16R16:
      return {Unorm(Load<WORD>(p), 0, 16), Unorm(Load<WORD>(p + 2), 0, 16), Unorm(Load<WORD>(p + 4), 0, 16),
              Unorm(Load<WORD>(p + 6), 0, 16)};
    case D3DFMT_R16F: return {HalfToFloat(Load<WORD>(p)), 1.0f, 1.0f, 1.0f};
    case D3DFMT_G16R16F: return {HalfToFloat(Load<WORD>(p)), HalfToFloat(Load<WORD>(p + 2)), 1.0f, 1.0f};
    case D3DFMT_A16B16G16R16F:
      return {HalfToFloat(Load<WORD>(p)), HalfToFloat(Load<WORD>(p + 2)), HalfToFloat(Load<WORD>(p + 4)),
              HalfToFloat(Load<WORD>(p + 6))};
    case D3DFMT_R32F: return {Load<float>(p), 1.0f, 1.0f, 1.0f};
    case D3DFMT_G32R32F: return {Load<float>(p), Load<float>(p + 4), 1.0f, 1.0f};
    case D3DFMT_A32B32G32R32F: return {Load<float>(p), Load<float>(p + 4), Load<float>(p + 8), Load<float>(p + 12)};
    default: {
      // Depth formats read as an opaque grey of their depth. Unknown formats give all zeros
      // without touching p.
      if (IsDepthFormat(format)) {
        const float d = ReadDepth(format, p);
        return {d, d, d, 1.0f};
      }
      return {0.0f, 0.0f, 0.0f, 0.0f};
    }
  }
}

// Integer channels are clamped and rounded by Pack, while float formats store the value as it is.
// Luminance formats keep only the weighted sum of the colour, and channels the format lacks are
// lost.
void WriteTexel(D3DFORMAT format, BYTE* p, const Color4& col) {
  Channels c;
  if (PackedLayout(format, c)) {
    DWORD v = 0;
    // An absent channel is skipped; the bits it would have used stay 0, apart from the X byte set
    // below.
    if (c.r_bits) v |= Pack(col.r, c.r_shift, c.r_bits);
    if (c.g_bits) v |= Pack(col.g, c.g_shift, c.g_bits);
    if (c.b_bits) v |= Pack(col.b, c.b_shift, c.b_bits);
    if (c.a_bits) v |= Pack(col.a, c.a_shift, c.a_bits);
    else if (format == D3DFMT_X8R8G8B8 || format == D3DFMT_X8B8G8R8) v |= 0xFF000000u;  // X reads back opaque
    StorePacked(format, p, v);
    return;
  }
  switch (format) {
    case D3DFMT_L8: p[0] = static_cast<BYTE>(Pack(Luminance(col), 0, 8)); break;
    case D3DFMT_A8L8: Store<WORD>(p, static_cast<WORD>(Pack(Luminance(col), 0, 8) | Pack(col.a, 8, 8))); break;
    case D3DFMT_A4L4: p[0] = static_cast<BYTE>(Pack(Luminance(col), 0, 4) | Pack(col.a, 4, 4)); break;
    case D3DFMT_L16: Store<WORD>(p, static_cast<WORD>(Pack(Luminance(col), 0, 16))); break;
    case D3DFMT_G16R16: Store<DWORD>(p, Pack(col.r, 0, 16) | Pack(col.g, 16, 16)); break;
    case D3DFMT_A16B16G16R16:
      Store<WORD>(p, static_cast<WORD>(Pack(col.r, 0, 16)));
      Store<WORD>(p + 2, static_cast<WORD>(Pack(col.g, 0, 16)));
      Store<WORD>(p + 4, static_cast<WORD>(Pack(col.b, 0, 16)));
      Store<WORD>(p + 6, static_cast<WORD>(Pack(col.a, 0, 16)));
      break;
    case D3DFMT_R16F: Store<WORD>(p, FloatToHalf(col.r)); break;
    case D3DFMT_G16R16F:
      Store<WORD>(p, FloatToHalf(col.r));
      Store<WORD>(p + 2, FloatToHalf(col.g));
      break;
    case D3DFMT_A16B16G16R16F:
      Store<WORD>(p, FloatToHalf(col.r));
      Store<WORD>(p + 2, FloatToHalf(col.g));
      Store<WORD>(p + 4, FloatToHalf(col.b));
      Store<WORD>(p + 6, FloatToHalf(col.a));
      break;
    case D3DFMT_R32F: Store<float>(p, col.r); break;
    case D3DFMT_G32R32F:
      Store<float>(p, col.r);
      Store<float>(p + 4, col.g);
      break;
    case D3DFMT_A32B32G32R32F:
      Store<float>(p, col.r);
      Store<float>(p + 4, col.g);
      Store<float>(p + 8, col.b);
      Store<float>(p + 12, col.a);
      break;
    default:
      // The red channel carries the depth, matching the grey that ReadTexel returns. Unknown
      // formats write nothing.
      if (IsDepthFormat(format)) WriteDepth(format, p, col.r);
      break;
  }
}

D3DCOLOR ReadArgb(D3DFORMAT format, const BYTE* p) {
  Channels c;
  if (PackedLayout(format, c)) {
    const DWORD v = LoadPacked(format, p);
    // Isolates one field and scales it to 8 bits without passing through floats.
    auto field = [v](int shift, int bits) { return Expand((v >> shift) & ((1u << bits) - 1), bits); };
    const DWORD a = c.a_bits ? field(c.a_shift, c.a_bits) : 0xFF;
    // Returns before the colour fields are evaluated: their width is 0, and Expand would divide by
    // zero.
    if (format == D3DFMT_A8) return a << 24;
    return (a << 24) | (field(c.r_shift, c.r_bits) << 16) | (field(c.g_shift, c.g_bits) << 8) |
           field(c.b_shift, c.b_bits);
  }
  switch (format) {
    // Multiplying by 0x010101 repeats the grey in all three channels: 0x80 becomes 0x808080.
    case D3DFMT_L8: return 0xFF000000u | p[0] * 0x010101u;
    case D3DFMT_A8L8: return (static_cast<DWORD>(p[1]) << 24) | p[0] * 0x010101u;
    case D3DFMT_A4L4: return (Expand(p[0] >> 4, 4) << 24) | Expand(p[0] & 0xF, 4) * 0x010101u;
    // The 16-bit-per-channel, float and depth formats go through floats, and ColorToArgb clamps
    // them to 0..1.
    default: return ColorToArgb(ReadTexel(format, p));
  }
}

// Counterpart of ReadArgb, with the same split between integer and float paths.
void WriteArgb(D3DFORMAT format, BYTE* p, D3DCOLOR color) {
  Channels c;
  const DWORD a8 = color >> 24, r8 = (color >> 16) & 0xFF, g8 = (color >> 8) & 0xFF, b8 = color & 0xFF;
  if (PackedLayout(format, c)) {
    DWORD v = 0;
    if (c.r_bits) v |= Compress(r8, c.r_bits) << c.r_shift;
    if (c.g_bits) v |= Compress(g8, c.g_bits) << c.g_shift;
    if (c.b_bits) v |= Compress(b8, c.b_bits) << c.b_shift;
    if (c.a_bits) v |= Compress(a8, c.a_bits) << c.a_shift;
    else if (format == D3DFMT_X8R8G8B8 || format == D3DFMT_X8B8G8R8) v |= 0xFF000000u;
    StorePacked(format, p, v);
    return;
  }
  switch (format) {
    case D3DFMT_L8:
    case D3DFMT_A8L8:
    case D3DFMT_A4L4: {
      // Grey stays exact; colours take their luminance.
      const DWORD l = (r8 == g8 && g8 == b8) ? r8 : static_cast<DWORD>(std::lround(0.2125 * r8 + 0.7154 * g8 + 0.0721 * b8));
      if (format == D3DFMT_L8) p[0] = static_cast<BYTE>(l);
      else if (format == D3DFMT_A8L8) Store<WORD>(p, static_cast<WORD>(l | (a8 << 8)));
      else p[0] = static_cast<BYTE>(Compress(l, 4) | (Compress(a8, 4) << 4));
      break;
    }
    // The formats left over are written through floats, so L16 takes its luminance in WriteTexel.
    default: WriteTexel(format, p, ArgbToColor(color)); break;
  }
}

Color4 ArgbToColor(D3DCOLOR c) {
  return {((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, (c >> 24) / 255.0f};
}

D3DCOLOR ColorToArgb(const Color4& c) {
  return Pack(c.a, 24, 8) | Pack(c.r, 16, 8) | Pack(c.g, 8, 8) | Pack(c.b, 0, 8);
}

// Returns 0 for formats without depth. Integer formats give 0..1, so D15S1 reads 0xFFFF as 32767 /
// 32767 = 1, whereas D32F_LOCKABLE returns its float as stored.
float ReadDepth(D3DFORMAT format, const BYTE* p) {
  FormatDepthLayout d;
  if (!DepthLayoutOf(format, d)) return 0.0f;
  if (format == D3DFMT_D32F_LOCKABLE) return Load<float>(p);
  const DWORD v = LoadPacked(format, p);
  return Unorm(v, d.depth_shift, d.depth_bits);
}

// Changes only the depth bits: the word is read first so that stencil and unused bits survive. In
// D24S8, writing 0.5 over 0x00000005 rounds to 0x800000 and leaves 0x80000005.
void WriteDepth(D3DFORMAT format, BYTE* p, float depth) {
  FormatDepthLayout d;
  if (!DepthLayoutOf(format, d)) return;
  // The float is the whole texel, so it is stored unclamped and there are no other bits to keep.
  if (format == D3DFMT_D32F_LOCKABLE) {
    Store<float>(p, depth);
    return;
  }
  DWORD v = LoadPacked(format, p);
  const DWORD depth_mask = (d.depth_bits == 32 ? 0xFFFFFFFFu : ((1u << d.depth_bits) - 1)) << d.depth_shift;
  DWORD packed;
  // Pack cannot take 32 bits: its shift would be undefined, and lround returns a long, which has
  // 32 bits on Windows and cannot hold 4294967295.
  if (d.depth_bits == 32) {
    packed = static_cast<DWORD>(std::llround(static_cast<double>(std::clamp(depth, 0.0f, 1.0f)) * 4294967295.0));
  } else {
    packed = Pack(depth, d.depth_shift, d.depth_bits);
  }
  v = (v & ~depth_mask) | (packed & depth_mask);
  StorePacked(format, p, v);
}

// Stencil sits in the lowest bits of each layout that has one, so a mask is enough; other formats
// read as 0.
UINT ReadStencil(D3DFORMAT format, const BYTE* p) {
  FormatDepthLayout d;
  if (!DepthLayoutOf(format, d) || d.stencil_bits == 0) return 0;
  return LoadPacked(format, p) & ((1u << d.stencil_bits) - 1);
}

// Bits of stencil beyond the format's width are dropped: 0x12 is stored as 2 in the 4 bits of
// D24X4S4. The rest of the word, depth included, is written back unchanged.
void WriteStencil(D3DFORMAT format, BYTE* p, UINT stencil) {
  FormatDepthLayout d;
  if (!DepthLayoutOf(format, d) || d.stencil_bits == 0) return;
  const DWORD mask = (1u << d.stencil_bits) - 1;
  StorePacked(format, p, (LoadPacked(format, p) & ~mask) | (stencil & mask));
}

}  // namespace platform::d3d9
