// Rendered frames as 32-bit pictures (0xAARRGGBB rows) saved to and read from PNG files, and
// their comparison with the reference pictures kept under tests/data/golden/.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // width * height, rows top to bottom
};

bool SavePicturePng(const std::string& path, const Picture& picture);
bool LoadPicturePng(const std::string& path, Picture& picture);

// Writes `drawn` to the test output folder as `name` and compares it with the reference
// picture of that name: it matches when at most `allowed_fraction` of its colour channels
// differ by more than `channel_tolerance`. With ZERIN_UPDATE_GOLDEN=1 the drawn picture
// becomes the reference first. With ZERIN_DEVICE=gl the picture comes from the GL device: it is
// written with "_gl" before its extension and compared by MatchesGoldenNearby with the GL
// device's tolerance below, and never becomes the reference (the software device draws those).
testing::AssertionResult MatchesGolden(const Picture& drawn, const std::string& name, int channel_tolerance,
                                       double allowed_fraction);

// How far the GL device's pictures may lie from the software device's: every colour channel
// within 8 for at least 99.5% of the pixels, polygon edges allowed one pixel aside.
inline constexpr int kGlChannelTolerance = 8;
inline constexpr double kGlAllowedPixels = 0.005;

// Compares a picture another device drew with the reference picture `name` (never replacing
// it) and writes it to the test output folder as `written_as`: a pixel matches when each colour
// channel is within `channel_tolerance` of the reference pixel or of one of its eight neighbours
// (a polygon edge may fall one pixel aside); at most `allowed_fraction` of the pixels may not.
testing::AssertionResult MatchesGoldenNearby(const Picture& drawn, const std::string& name, const std::string& written_as,
                                             int channel_tolerance, double allowed_fraction);

}  // namespace test_support
