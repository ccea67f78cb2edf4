// The gamma a font gets and how coverage turns into texels of each glyph-texture format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "device/fonts/glyph_coverage.h"
#include "support/test_names.h"

namespace glyph_coverage_test {

using namespace device_fonts;

namespace {

// Pins down the arithmetic of glyph rendering with tables of numbers and needs no device.
// FontGamma picks a gamma from height, weight and quality, and CoverageTexel and ShapeCoverage use
// it to shape a coverage of 0 to 63, with 0 meaning no shaping. ConvertCoverage does this for a
// whole RGB565 bitmap, taking coverage from green, and CoverageBounds finds the covered rectangle
// in the same kind of pixels.
struct GammaCase {
  LONG height, weight;
  BYTE quality;
  std::int32_t gamma;
};
class FontGammaTest : public ::testing::TestWithParam<GammaCase> {};

TEST_P(FontGammaTest, FollowsHeightWeightAndQuality) {
  const GammaCase& c = GetParam();
  EXPECT_EQ(FontGamma(c.height, c.weight, c.quality), c.gamma);
}

// Up to height 25 the gamma is 60, then it grows by 4 for each unit, so height 30 gives 60 + 5 * 4
// = 80 and height 34 gives 96. Height 35 drops to 0, as do weight 700 and quality 3.
INSTANTIATE_TEST_SUITE_P(Table, FontGammaTest,
                         ::testing::Values(GammaCase{16, 400, 4, 60}, GammaCase{25, 400, 4, 60},
                                           GammaCase{26, 400, 4, 64}, GammaCase{30, 400, 4, 80},
                                           GammaCase{34, 400, 4, 96}, GammaCase{27, 400, 4, 68},
                                           GammaCase{35, 400, 4, 0},
                                           GammaCase{40, 400, 4, 0}, GammaCase{30, 700, 4, 0},
                                           GammaCase{30, 599, 4, 80}, GammaCase{16, 400, 3, 0}),
                         [](const ::testing::TestParamInfo<GammaCase>& info) {
                           const GammaCase& c = info.param;
                           // The three inputs together make each name unique, which the test
                           // library requires.
                           return "height_" + test_support::TestName(c.height) + "_weight_" +
                                  test_support::TestName(c.weight) + "_quality_" + test_support::TestName(c.quality);
                         });

struct TexelCase {
  const char* name;
  D3DFORMAT format;
  std::uint32_t c6;
  std::int32_t gamma;
  // Held in 32 bits for every format; the narrower ones use the low bits.
  std::uint32_t texel;
};
class CoverageTexelTest : public ::testing::TestWithParam<TexelCase> {};

TEST_P(CoverageTexelTest, MatchesTheFormatsLayout) {
  const TexelCase& c = GetParam();
  EXPECT_EQ(CoverageTexel(c.format, c.c6, c.gamma), c.texel);
}

// Eight alpha bits come from 4 * level + 3, with zero coverage staying 0. Coverage 16 with gamma
// 60 gives 0.25 to the power 0.6, about 0.435, times 64, cut to 27, and so 111. Formats with fewer
// alpha bits keep the top bits of the coverage: 32 becomes 8 in A4L4. Colour and luminance bits
// are all ones.
INSTANTIATE_TEST_SUITE_P(
    Table, CoverageTexelTest,
    ::testing::Values(TexelCase{"A8_full_with_gamma", D3DFMT_A8, 63, 60, 255},
                      TexelCase{"A8_quarter_with_gamma", D3DFMT_A8, 16, 60, 111},
                      TexelCase{"A8_faintest_without_gamma", D3DFMT_A8, 1, 0, 7},
                      TexelCase{"A8_none_with_gamma", D3DFMT_A8, 0, 60, 0},
                      TexelCase{"A4L4_half", D3DFMT_A4L4, 32, 0, 0x8F},
                      TexelCase{"A8L8_full", D3DFMT_A8L8, 63, 0, 0xFFFF},
                      TexelCase{"A8R8G8B8_full", D3DFMT_A8R8G8B8, 63, 0, 0xFFFFFFFF},
                      TexelCase{"A8R8G8B8_faintest", D3DFMT_A8R8G8B8, 1, 0, 0x07FFFFFF},
                      TexelCase{"A4R4G4B4_full", D3DFMT_A4R4G4B4, 63, 0, 0xFFFF},
                      TexelCase{"A1R5G5B5_just_under_half", D3DFMT_A1R5G5B5, 31, 0, 0x7FFF},
                      TexelCase{"A1R5G5B5_half", D3DFMT_A1R5G5B5, 32, 0, 0xFFFF},
                      TexelCase{"A2B10G10R10_full", D3DFMT_A2B10G10R10, 63, 0, 0xFFFFFFFF},
                      TexelCase{"A8R3G3B2_full", D3DFMT_A8R3G3B2, 63, 0, 0xFFFF}),
    test_support::ByName());

TEST(ConvertCoverage, ReadsGreenOfRgb565RowsWithTheirOwnPitches) {
  // Two rows of two pixels; the source has a padded pitch.
  const std::uint16_t source[2][3] = {{0x07E0, 0x0000, 0xBEEF}, {0xF81F, 0x0400, 0xBEEF}};
  std::uint8_t texels[2][4] = {};
  // The pitches are in bytes: 6 covers three source pixels, of which two are converted. The third
  // has some green, so reading it would show up as a wrong texel.
  ASSERT_EQ(ConvertCoverage(texels, 4, D3DFMT_A8, source, 6, 2, 2, 0), S_OK);
  EXPECT_EQ(texels[0][0], 255);  // full green
  EXPECT_EQ(texels[0][1], 0);
  EXPECT_EQ(texels[1][0], 0);    // red and blue carry no coverage
  EXPECT_EQ(texels[1][1], 131);  // green 32: 4 * 32 + 3
  EXPECT_EQ(texels[0][2], 0);    // past the width is untouched
}

// The shaped levels come from a table; they must be the power rule's for every gamma a font
// can get and every coverage.
TEST(ShapeCoverage, TableGivesThePowerRule) {
  // Gammas 60 to 96 in steps of 4 are the nonzero ones in the font table above.
  for (std::int32_t gamma = 60; gamma <= 96; gamma += 4)
    for (const int bits : {1, 2, 4, 6})
      for (std::uint32_t c6 = 0; c6 < 64; ++c6) {
        // Coverage is cut to the format's alpha width before shaping, so 16 at four bits becomes 4
        // of 16 levels.
        const std::uint32_t q = c6 >> (6 - bits);
        const float levels = static_cast<float>(1u << bits);
        // The power is narrowed to float before it is multiplied and cut to a whole number.
        // Another order of rounding could land one level away. For 4 of 16 at gamma 60 it gives
        // 6.96, so 6.
        const auto shaped = static_cast<std::uint32_t>(static_cast<float>(std::pow(q / levels, gamma / 100.0)) * levels);
        ASSERT_EQ(ShapeCoverage(c6, bits, gamma), std::min(shaped, (1u << bits) - 1))
            << "gamma " << gamma << " bits " << bits << " coverage " << c6;
      }
}

// The ink of a cell: the pixels of any green (coverage), inside the area asked about; red and
// blue do not count.
TEST(CoverageBounds, HoldsEveryCoveredPixelOfTheArea) {
  constexpr int kW = 12, kH = 8, kPitch = kW * 2 + 6;
  std::vector<std::uint8_t> pixels(kPitch * kH, 0);
  const auto put = [&](int x, int y, std::uint16_t v) { std::memcpy(&pixels[y * kPitch + 2 * x], &v, 2); };
  const RECT whole{0, 0, kW, kH};
  EXPECT_EQ(CoverageBounds(pixels.data(), kPitch, whole).right, 0) << "nothing covered: empty";
  put(1, 6, 0xF81F);  // red and blue only
  const RECT none = CoverageBounds(pixels.data(), kPitch, {2, 1, 9, 7});
  // An empty result sits at the top left corner of the area, not at zero.
  EXPECT_EQ(std::vector<LONG>({none.left, none.top, none.right, none.bottom}), std::vector<LONG>({2, 1, 2, 1}));
  // Green 1, the faintest coverage there is, already counts.
  put(3, 2, 0x0020);
  put(8, 5, 0x07E0);
  put(11, 7, 0x07E0);  // outside the area below
  const RECT ink = CoverageBounds(pixels.data(), kPitch, {2, 1, 10, 7});
  // Right and bottom are exclusive, so the pixel at (8, 5) gives 9 and 6.
  EXPECT_EQ(std::vector<LONG>({ink.left, ink.top, ink.right, ink.bottom}), std::vector<LONG>({3, 2, 9, 6}));
  const RECT all = CoverageBounds(pixels.data(), kPitch, whole);
  // Left stays 3 although the red and blue pixel lies at x 1.
  EXPECT_EQ(std::vector<LONG>({all.left, all.top, all.right, all.bottom}), std::vector<LONG>({3, 2, 12, 8}));
}

TEST(ConvertCoverage, RefusesAFormatWithoutAlpha) {
  std::uint16_t pixel = 0x07E0;
  std::uint32_t texel = 0;
  EXPECT_EQ(ConvertCoverage(&texel, 4, D3DFMT_X8R8G8B8, &pixel, 2, 1, 1, 0), E_FAIL);
}

}  // namespace

}  // namespace glyph_coverage_test
