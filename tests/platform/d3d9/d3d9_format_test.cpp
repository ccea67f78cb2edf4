/*
 * Checks how texels are packed from, and unpacked to, colours, depth and stencil. Tables of cases
 * drive parameterised tests: stored bits must survive a read and a write back, and known colours
 * must pack to literal bit patterns, which catches a reader and writer that agree on a wrong
 * layout. Texels sit in zeroed four-byte buffers and are compared as a DWORD, so the bytes above a
 * narrow format stay zero.
 */
#include "platform/d3d9/format.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/test_names.h"

namespace d3d9_format_test {

using namespace platform::d3d9;

namespace {

struct FormatCase {
  const char* name;
  D3DFORMAT format;
  UINT bytes;
};

class ColorFormat : public ::testing::TestWithParam<FormatCase> {};

// Every stored value of the format, or a spread of them for wide formats.
std::vector<DWORD> SampleValues(UINT bytes) {
  std::vector<DWORD> values;
  if (bytes <= 2) {
    // One byte gives 256 values and two give 65536. Four bytes must not come here, as shifting 1u
    // by 32 is undefined.
    for (DWORD v = 0; v < (1u << (8 * bytes)); ++v) values.push_back(v);
  } else {
    DWORD x = 12345;
    for (int i = 0; i < 5000; ++i) {
      // Unsigned arithmetic wraps, and the fixed seed gives the same values on each run, so a
      // failure can be repeated.
      x = x * 1664525u + 1013904223u;
      values.push_back(x);
    }
    values.push_back(0);
    values.push_back(0xFFFFFFFFu);
  }
  return values;
}

// Applied to both the stored and the read-back value, so the ignored bits need only end up equal.
// For X1R5G5B5, 0x8001 and 0x0001 both become 0x0001.
DWORD Canonical(D3DFORMAT f, DWORD v) {
  // Bits that carry nothing (X channels) read back as set or clear; compare the rest.
  switch (f) {
    case D3DFMT_X8R8G8B8: return v | 0xFF000000u;
    case D3DFMT_X1R5G5B5: return v & 0x7FFF;
    case D3DFMT_X4R4G4B4: return v & 0x0FFF;
    case D3DFMT_R8G8B8: return v & 0xFFFFFF;
    default: return v;
  }
}

}  // namespace

TEST_P(ColorFormat, RoundTripsThroughFloatsAndArgb) {
  const FormatCase c = GetParam();
  // Stops the test on a mismatch, since c.bytes sets the length of the copies below.
  ASSERT_EQ(BytesPerPixel(c.format), c.bytes);
  for (DWORD v : SampleValues(c.bytes)) {
    BYTE texel[4] = {}, back[4] = {};
    std::memcpy(texel, &v, c.bytes);
    // Taken from the texel, not from v, because a three-byte format keeps only the low bytes:
    // 0xFFFFFFFF is stored as 0x00FFFFFF.
    const DWORD stored = [&] {
      DWORD s = 0;
      std::memcpy(&s, texel, c.bytes);
      return Canonical(c.format, s);
    }();
    WriteTexel(c.format, back, ReadTexel(c.format, texel));
    DWORD got = 0;
    std::memcpy(&got, back, c.bytes);
    ASSERT_EQ(Canonical(c.format, got), stored) << "float path, value " << std::hex << v;
    if (c.format == D3DFMT_A2B10G10R10 || c.format == D3DFMT_A2R10G10B10) continue;  // 10-bit: wider than ARGB
    // Clears the float path's result, which would otherwise let a WriteArgb that writes nothing
    // pass.
    std::memset(back, 0, sizeof back);
    WriteArgb(c.format, back, ReadArgb(c.format, texel));
    got = 0;
    std::memcpy(&got, back, c.bytes);
    ASSERT_EQ(Canonical(c.format, got), stored) << "argb path, value " << std::hex << v;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ColorFormat,
    ::testing::Values(FormatCase{"A8R8G8B8", D3DFMT_A8R8G8B8, 4}, FormatCase{"X8R8G8B8", D3DFMT_X8R8G8B8, 4},
                      FormatCase{"R5G6B5", D3DFMT_R5G6B5, 2}, FormatCase{"X1R5G5B5", D3DFMT_X1R5G5B5, 2},
                      FormatCase{"A1R5G5B5", D3DFMT_A1R5G5B5, 2}, FormatCase{"A4R4G4B4", D3DFMT_A4R4G4B4, 2},
                      FormatCase{"X4R4G4B4", D3DFMT_X4R4G4B4, 2}, FormatCase{"A8", D3DFMT_A8, 1},
                      FormatCase{"A8L8", D3DFMT_A8L8, 2}, FormatCase{"A4L4", D3DFMT_A4L4, 1},
                      FormatCase{"L8", D3DFMT_L8, 1}, FormatCase{"A8R3G3B2", D3DFMT_A8R3G3B2, 2},
                      FormatCase{"R3G3B2", D3DFMT_R3G3B2, 1}, FormatCase{"A2B10G10R10", D3DFMT_A2B10G10R10, 4},
                      FormatCase{"A2R10G10B10", D3DFMT_A2R10G10B10, 4}, FormatCase{"A8B8G8R8", D3DFMT_A8B8G8R8, 4},
                      FormatCase{"R8G8B8", D3DFMT_R8G8B8, 3}),
    test_support::ByName());

struct ArgbCase {
  const char* name;
  D3DFORMAT format;
  D3DCOLOR in;
  DWORD packed;
};

class KnownPacking : public ::testing::TestWithParam<ArgbCase> {};

TEST_P(KnownPacking, PacksDocumentedBitLayout) {
  const ArgbCase c = GetParam();
  BYTE texel[4] = {};
  WriteArgb(c.format, texel, c.in);
  DWORD got = 0;
  std::memcpy(&got, texel, BytesPerPixel(c.format));
  EXPECT_EQ(got, c.packed) << std::hex << got;
}

// Full red in R5G6B5 is 31 << 11 = 0xF800. In A4L4, alpha 0x80 becomes 8 and white becomes 15,
// giving 0x8F. Opaque blue in A2B10G10R10 is 3 << 30 plus 1023 << 20, or 0xFFF00000. Alphas 0x80
// and 0x7F lie on either side of the one-bit threshold.
INSTANTIATE_TEST_SUITE_P(
    Layouts, KnownPacking,
    ::testing::Values(ArgbCase{"A8R8G8B8_as_is", D3DFMT_A8R8G8B8, 0x80FF4020u, 0x80FF4020u},
                      ArgbCase{"X8R8G8B8_fills_the_unused_byte", D3DFMT_X8R8G8B8, 0x00123456u, 0xFF123456u},
                      ArgbCase{"R5G6B5_red", D3DFMT_R5G6B5, 0xFFFF0000u, 0xF800u},
                      ArgbCase{"R5G6B5_green", D3DFMT_R5G6B5, 0xFF00FF00u, 0x07E0u},
                      ArgbCase{"A1R5G5B5_half_alpha_sets_the_bit", D3DFMT_A1R5G5B5, 0x800000FFu, 0x801Fu},
                      ArgbCase{"A1R5G5B5_less_alpha_clears_the_bit", D3DFMT_A1R5G5B5, 0x7F0000FFu, 0x001Fu},
                      ArgbCase{"A4R4G4B4_cyan", D3DFMT_A4R4G4B4, 0xFF00FFFFu, 0xF0FFu},
                      ArgbCase{"A8_keeps_alpha_only", D3DFMT_A8, 0x7F123456u, 0x7Fu},
                      ArgbCase{"A8L8_white", D3DFMT_A8L8, 0x80FFFFFFu, 0x80FFu},
                      ArgbCase{"A4L4_white", D3DFMT_A4L4, 0x80FFFFFFu, 0x8Fu},
                      ArgbCase{"A8R3G3B2_red", D3DFMT_A8R3G3B2, 0xFFFF0000u, 0xFFE0u},
                      ArgbCase{"A2B10G10R10_opaque_blue", D3DFMT_A2B10G10R10, 0xFF0000FFu, 0xFFF00000u},
                      ArgbCase{"A2B10G10R10_transparent_red", D3DFMT_A2B10G10R10, 0x00FF0000u, 0x000003FFu}),
    test_support::ByName());

// The alpha-only format reads red as 0, whereas the channels R16F lacks read as 1.
TEST(Format, A8ReadsAlphaOnlyAndMissingChannelsReadAsOne) {
  const BYTE a8 = 0x80;
  const Color4 c = ReadTexel(D3DFMT_A8, &a8);
  EXPECT_EQ(c.r, 0.0f);
  EXPECT_NEAR(c.a, 128.0f / 255.0f, 1e-6);
  const WORD r16f = FloatToHalf(0.5f);
  const Color4 r = ReadTexel(D3DFMT_R16F, reinterpret_cast<const BYTE*>(&r16f));
  EXPECT_EQ(r.r, 0.5f);
  EXPECT_EQ(r.g, 1.0f);
  EXPECT_EQ(r.a, 1.0f);
}

TEST(Format, FloatRenderTargetsKeepValues) {
  BYTE texel[4] = {};
  // Exactly representable as halves, so == is fair; 65504 is the largest finite half.
  for (float v : {0.0f, 1.0f, -2.5f, 65504.0f, 0.333251953125f}) {
    WriteTexel(D3DFMT_R16F, texel, {v, 0, 0, 0});
    EXPECT_EQ(ReadTexel(D3DFMT_R16F, texel).r, v);
    // At 65504 the scaled value is beyond the range of a half, so a 32-bit path that went through
    // half precision would fail.
    WriteTexel(D3DFMT_R32F, texel, {v * 1.1f, 0, 0, 0});
    EXPECT_EQ(ReadTexel(D3DFMT_R32F, texel).r, v * 1.1f);
  }
  for (DWORD h = 0; h < 0x7C00; ++h) {  // every finite positive half survives a trip through float
    EXPECT_EQ(FloatToHalf(HalfToFloat(static_cast<WORD>(h))), h);
  }
}

struct DepthCase {
  const char* name;
  D3DFORMAT format;
  UINT bytes;
  UINT stencil_bits;
  DWORD depth_one;  // the stored value of depth 1.0 with stencil 0
};

class DepthFormat : public ::testing::TestWithParam<DepthCase> {};

// Writes depth, stencil, then depth again. After the second and third writes the other part is
// read back, so a write that replaced the whole texel would fail for formats with stencil.
TEST_P(DepthFormat, PacksDepthAndStencilApart) {
  const DepthCase c = GetParam();
  EXPECT_EQ(BytesPerPixel(c.format), c.bytes);
  EXPECT_EQ(StencilBits(c.format), c.stencil_bits);
  BYTE texel[4] = {};
  WriteDepth(c.format, texel, 1.0f);
  DWORD got = 0;
  std::memcpy(&got, texel, c.bytes);
  EXPECT_EQ(got, c.depth_one);
  // The largest stencil value: 255 for 8 bits, and 0 for formats without stencil, which must then
  // read back 0.
  const UINT stencil = (1u << c.stencil_bits) - 1;
  WriteStencil(c.format, texel, stencil);
  EXPECT_EQ(ReadStencil(c.format, texel), stencil);
  EXPECT_EQ(ReadDepth(c.format, texel), 1.0f);
  WriteDepth(c.format, texel, 0.25f);
  // 0.25 falls between steps: with 15 bits it is 8191.75 of 32767. A step is about 0.00003, well
  // inside the tolerance.
  EXPECT_NEAR(ReadDepth(c.format, texel), 0.25f, 1e-4);
  EXPECT_EQ(ReadStencil(c.format, texel), stencil);
}

// Depth fills the high bits: D15S1 stores 0x7FFF << 1 = 0xFFFE, and the 24-bit formats store
// 0xFFFFFF << 8.
INSTANTIATE_TEST_SUITE_P(Depths, DepthFormat,
                         ::testing::Values(DepthCase{"D16", D3DFMT_D16, 2, 0, 0xFFFF},
                                           DepthCase{"D15S1", D3DFMT_D15S1, 2, 1, 0xFFFE},
                                           DepthCase{"D24S8", D3DFMT_D24S8, 4, 8, 0xFFFFFF00u},
                                           DepthCase{"D24X4S4", D3DFMT_D24X4S4, 4, 4, 0xFFFFFF00u},
                                           DepthCase{"D24X8", D3DFMT_D24X8, 4, 0, 0xFFFFFF00u}),
                         test_support::ByName());

}  // namespace d3d9_format_test
