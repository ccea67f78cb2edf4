// One drawn line of Latin and Japanese text compared with a stored picture. Set
// ZERIN_UPDATE_GOLDEN=1 to rewrite the stored picture after checking the new one by eye.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gdi/gdiplus.h"
#include "support/temp_home.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace gdiplus_golden_test {

using namespace Gdiplus;

namespace {

// The size also fixes the expected buffer of 360 x 40 x 3 = 43200 bytes and the tolerance at the
// end, and a stored picture of another size is rejected.
constexpr INT kWidth = 360;
constexpr INT kHeight = 40;

// Draws the line into an RGB565 bitmap and returns it as 8-bit RGB.
std::vector<unsigned char> DrawLine() {
  // The checks in this function are EXPECT because gtest's ASSERT macros return without a value
  // and do not compile in a function that returns one.
  std::vector<unsigned char> rgb;
  GpBitmap* bitmap = nullptr;
  GpGraphics* graphics = nullptr;
  GpFont* font = nullptr;
  GpSolidFill* white = nullptr;
  GpSolidFill* gold = nullptr;
  LOGFONTW lf{};
  lf.lfHeight = -20;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = ANTIALIASED_QUALITY;
  const std::u16string face = u"DejaVu Sans";
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  EXPECT_EQ(GdipCreateBitmapFromScan0(kWidth, kHeight, 0, PixelFormat16bppRGB565, nullptr, &bitmap), Ok);
  EXPECT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
  EXPECT_EQ(GdipSetPageUnit(graphics, UnitPixel), Ok);
  EXPECT_EQ(GdipSetTextRenderingHint(graphics, TextRenderingHintAntiAlias), Ok);
  EXPECT_EQ(GdipGraphicsClear(graphics, 0xFF202048), Ok);
  EXPECT_EQ(GdipCreateFontFromLogfontW(nullptr, &lf, &font), Ok);
  EXPECT_EQ(GdipCreateSolidFill(0xFFFFFFFF, &white), Ok);
  EXPECT_EQ(GdipCreateSolidFill(0xFFFFD040, &gold), Ok);

  const std::u16string latin = u"Hello, world! ";
  const std::u16string japanese = u"こんにちは、世界。";
  // A width and height of zero set no limit on the text, so just the starting point counts.
  RectF at{4, 6, 0, 0};
  EXPECT_EQ(GdipDrawString(graphics, latin.c_str(), -1, font, &at, nullptr, white), Ok);
  GpStringFormat* format = nullptr;
  // The Latin text ends in a space, which measuring leaves out by default. Without this flag the
  // Japanese text would start too far left.
  EXPECT_EQ(GdipCreateStringFormat(StringFormatFlagsMeasureTrailingSpaces, 0, &format), Ok);
  RectF box{};
  EXPECT_EQ(GdipMeasureString(graphics, latin.c_str(), -1, font, &at, format, &box, nullptr, nullptr), Ok);
  // GDI+ pads a measured box by about a sixth of the em at each end. With an em of 20 that makes
  // 20/3, about 6.67 pixels, taken off so that the second text follows the first without a gap.
  RectF next{at.X + box.Width - 20.0f / 3.0f, at.Y, 0, 0};
  EXPECT_EQ(GdipDrawString(graphics, japanese.c_str(), -1, font, &next, nullptr, gold), Ok);

  BitmapData data{};
  EXPECT_EQ(GdipBitmapLockBits(bitmap, nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data), Ok);
  for (INT y = 0; y < kHeight; ++y) {
    // The stride counts bytes, so it is applied to a byte pointer before the cast to pixels.
    const auto* row = reinterpret_cast<const ARGB*>(static_cast<const BYTE*>(data.Scan0) + y * data.Stride);
    for (INT x = 0; x < kWidth; ++x) {
      // An ARGB value holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The casts
      // keep the low byte, so 0xFFFFD040 would give FF, D0, 40, and alpha is dropped.
      rgb.push_back(static_cast<unsigned char>(row[x] >> 16));
      rgb.push_back(static_cast<unsigned char>(row[x] >> 8));
      rgb.push_back(static_cast<unsigned char>(row[x]));
    }
  }
  EXPECT_EQ(GdipBitmapUnlockBits(bitmap, &data), Ok);
  GdipDeleteStringFormat(format);
  GdipDeleteBrush(white);
  GdipDeleteBrush(gold);
  GdipDeleteFont(font);
  GdipDeleteGraphics(graphics);
  GdipDisposeImage(bitmap);
  return rgb;
}

TEST(GdiplusGolden, LatinAndJapaneseLineMatchesTheStoredPicture) {
  ULONG_PTR token = 0;
  const GdiplusStartupInput input;
  ASSERT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
  const std::vector<unsigned char> rgb = DrawLine();
  // DrawLine has deleted its GDI+ objects by now, and the pixels it returns are a plain copy that
  // outlives the shutdown.
  GdiplusShutdown(token);
  ASSERT_EQ(rgb.size(), static_cast<std::size_t>(kWidth * kHeight * 3));

  const std::string name = "gdiplus_text_line.png";
  // Written on each run, before the comparison, so a failure leaves a picture to look at.
  const std::filesystem::path written = test_support::TestOutputDir() / name;
  ASSERT_NE(stbi_write_png(written.string().c_str(), kWidth, kHeight, 3, rgb.data(), kWidth * 3), 0);
  const std::filesystem::path golden = std::filesystem::path(ZERIN_TEST_DATA) / "golden" / name;
  // The value has to be exactly "1". The comparison below then runs against the picture just
  // copied.
  if (const char* update = std::getenv("ZERIN_UPDATE_GOLDEN"); update && std::string(update) == "1")
    std::filesystem::copy_file(written, golden, std::filesystem::copy_options::overwrite_existing);

  int w = 0, h = 0, channels = 0;
  // Asking for three channels gives the layout of the drawn bytes. The size must be checked before
  // the loop, which uses one index for both buffers.
  unsigned char* expected = stbi_load(golden.string().c_str(), &w, &h, &channels, 3);
  ASSERT_NE(expected, nullptr) << "missing " << golden;
  ASSERT_EQ(w, kWidth);
  ASSERT_EQ(h, kHeight);
  // Small differences in anti-aliasing between FreeType versions are allowed; shapes are not.
  int off = 0;
  // Each colour byte that differs by more than 24 adds one, however large the difference.
  for (std::size_t i = 0; i < rgb.size(); ++i) off += std::abs(int(rgb[i]) - int(expected[i])) > 24;
  stbi_image_free(expected);
  // The limit is 43200 / 200 = 216 bytes, half a percent of the picture.
  EXPECT_LE(off, kWidth * kHeight * 3 / 200) << "compare " << written << " with " << golden;
}

}  // namespace

}  // namespace gdiplus_golden_test
