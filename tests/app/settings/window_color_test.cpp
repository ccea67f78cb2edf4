// The message window's colour in both directions.
#include "app/settings/window_color.h"

#include <gtest/gtest.h>

#include "support/test_names.h"

namespace {

// Converts between a hue, saturation, brightness and density record and a packed ARGB value, with
// one parameterised suite for each direction. Both suites use the same case record: the first
// feeds in hsv and expects argb, the second does the reverse. Hue is in degrees, the other three
// fields run up to 255, and density is the alpha byte, so 153 becomes 0x99.
struct ColorCase {
  const char* name;
  tovrane::WindowColorRecord hsv;
  std::uint32_t argb;
};

class HsvToArgb : public ::testing::TestWithParam<ColorCase> {};

TEST_P(HsvToArgb, PacksAlphaRedGreenBlue) {
  EXPECT_EQ(tovrane::HsvToArgb(GetParam().hsv), GetParam().argb);
}

// Hue 30 is halfway through the first 60 degree sector, so green is 255 x 0.5 = 127.5, cut down to
// 0x7F.
INSTANTIATE_TEST_SUITE_P(Cases, HsvToArgb,
                         testing::Values(ColorCase{"grey without saturation", {0, 0, 255, 153}, 0x99FFFFFF},
                                         ColorCase{"green", {120, 255, 255, 255}, 0xFF00FF00},
                                         ColorCase{"orange rounds down", {30, 255, 255, 255}, 0xFFFF7F00},
                                         ColorCase{"magenta sector five", {300, 255, 255, 128}, 0x80FF00FF},
                                         ColorCase{"half brightness blue", {240, 255, 128, 255}, 0xFF000080}),
                         test_support::ByName());

class ArgbToHsv : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ArgbToHsv, GivesHueSaturationBrightnessAndDensity) {
  const tovrane::WindowColorRecord hsv = tovrane::ArgbToHsv(GetParam().argb);
  EXPECT_EQ(hsv.hue, GetParam().hsv.hue);
  EXPECT_EQ(hsv.saturation, GetParam().hsv.saturation);
  EXPECT_EQ(hsv.brightness, GetParam().hsv.brightness);
  EXPECT_EQ(hsv.density, GetParam().hsv.density);
}

// Red 255, green 0 and blue 128 give 60 x (0 - 128) / 255, about -30, and adding 360 makes 330.
INSTANTIATE_TEST_SUITE_P(Cases, ArgbToHsv,
                         testing::Values(ColorCase{"negative hue wraps", {330, 255, 255, 255}, 0xFFFF0080},
                                         ColorCase{"grey has no hue", {0, 0, 255, 153}, 0x99FFFFFF},
                                         ColorCase{"green", {120, 255, 255, 255}, 0xFF00FF00},
                                         ColorCase{"red and green tie goes to red", {60, 255, 255, 0}, 0x00FFFF00},
                                         ColorCase{"blue", {240, 255, 128, 255}, 0xFF000080}),
                         test_support::ByName());

}  // namespace
