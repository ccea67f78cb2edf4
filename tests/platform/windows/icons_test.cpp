// The program's icon resource, the message icons, and the GDI+ picture of an icon.
#include <gtest/gtest.h>

#include "platform/gdi/gdiplus.h"
#include "platform/windows/icons.h"
#include "platform/windows/window.h"
#include "support/golden_picture.h"

TEST(Icons, TheProgramIconIsSharedAtItsStandardSize) {
  const HICON icon = LoadIconW(nullptr, MAKEINTRESOURCEW(kProgramIconId));
  ASSERT_NE(icon, nullptr);
  // Getting the same handle again shows that the icon is shared and not loaded anew.
  EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(kProgramIconId)), icon);
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(platform::IconPixels(icon, width, height, pixels));
  EXPECT_EQ(width, 32);
  EXPECT_EQ(height, 32);
  // Pixels lie row by row with alpha in the top byte, so index 16 * 32 + 16 = 528 is the pixel at
  // (16, 16).
  EXPECT_EQ(pixels[16 * 32 + 16] >> 24, 0xFFu) << "opaque in the middle";
  EXPECT_LT(pixels[0] >> 24, 0x80u) << "rounded corners";
  // Destroying a shared icon reports success but does nothing, which reading its pixels again
  // proves.
  EXPECT_TRUE(DestroyIcon(icon)) << "a shared icon stays";
  EXPECT_TRUE(platform::IconPixels(icon, width, height, pixels));
}

TEST(Icons, AnIconOfOtherSizesIsItsOwnAndGoes) {
  // Counting from the value at the start keeps icons that are already alive out of the result.
  const int before = platform::test::LiveIconCount();
  // Without LR_SHARED the caller owns the icon and has to destroy it.
  const auto icon = static_cast<HICON>(LoadImageW(nullptr, MAKEINTRESOURCEW(kProgramIconId), IMAGE_ICON, 16, 16, 0));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(platform::test::LiveIconCount(), before + 1);
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(platform::IconPixels(icon, width, height, pixels));
  EXPECT_EQ(width, 16);
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_EQ(platform::test::LiveIconCount(), before);
  // The handle is dead after the first call, so a second destroy must fail.
  EXPECT_FALSE(DestroyIcon(icon));
}

// The disguise mark at its own 16 x 16 and at the standard size: the window's white pane in the
// middle, its slate title bar above it, clear corners.
TEST(Icons, TheDisguiseMarkIsAPlainWindow) {
  // The width holds both icons and three gaps of 4 pixels, the height the larger icon with 4 above
  // and below.
  test_support::Picture strip{16 + 32 + 12, 32 + 8, {}};
  strip.pixels.assign(static_cast<std::size_t>(strip.width) * strip.height, 0xFFF0F0F0);
  int left = 4;
  for (const int size : {16, 32}) {
    const auto icon = static_cast<HICON>(
        LoadImageW(nullptr, MAKEINTRESOURCEW(kDisguiseIconId), IMAGE_ICON, size, size, LR_SHARED));
    ASSERT_NE(icon, nullptr);
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    ASSERT_TRUE(platform::IconPixels(icon, width, height, pixels));
    ASSERT_EQ(width, size);
    EXPECT_EQ(pixels[0] >> 24, 0u) << "clear corners";
    // The row is 9 of 16 or 19 of 32, a little below the middle and so clear of the title bar.
    EXPECT_EQ(pixels[static_cast<std::size_t>(size * 6 / 10) * size + size / 2], 0xFFFFFFFFu) << "the pane";
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const std::uint32_t c = pixels[static_cast<std::size_t>(y) * size + x];
        // Nothing is blended here: a pixel at least half opaque is copied as fully opaque, and a
        // fainter one leaves the background as it is.
        if ((c >> 24) >= 0x80) strip.pixels[static_cast<std::size_t>(y + 4) * strip.width + left + x] = c | 0xFF000000u;
      }
    // The icons start at 4 and 24, and the last step ends at 60, the strip's width.
    left += size + 4;
  }
  EXPECT_NE(LoadIconW(nullptr, MAKEINTRESOURCEW(kDisguiseIconId)), nullptr) << "a resource of LoadIconW too";
  EXPECT_TRUE(test_support::MatchesGolden(strip, "disguise_icon.png", 2, 0.0));
}

TEST(Icons, OtherResourcesAreNotThere) {
  EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(101)), nullptr);
  // Read straight after the failed load, before another call can replace the error.
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  // The number alone is not enough: the program's icon is not found when asked for as a bitmap.
  EXPECT_EQ(LoadImageW(nullptr, MAKEINTRESOURCEW(kProgramIconId), IMAGE_BITMAP, 0, 0, 0), nullptr);
}

// The four message icons side by side on the dialog face, blended as the dialogs draw them.
TEST(Icons, TheMessageIconsAreDrawnInCode) {
  constexpr int kSize = 32, kGap = 4;
  // Four steps of 36 and a closing gap make the strip 148 pixels wide and 40 high.
  test_support::Picture strip{4 * (kSize + kGap) + kGap, kSize + 2 * kGap, {}};
  strip.pixels.assign(static_cast<std::size_t>(strip.width) * strip.height, 0xFFF0F0F0);
  int left = kGap;
  for (LPCWSTR name : {IDI_ERROR, IDI_WARNING, IDI_INFORMATION, IDI_QUESTION}) {
    const HICON icon = LoadIconW(nullptr, name);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIconW(nullptr, name), icon) << "shared";
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    ASSERT_TRUE(platform::IconPixels(icon, width, height, pixels));
    ASSERT_EQ(width, kSize);
    ASSERT_EQ(height, kSize);
    EXPECT_EQ(pixels[0] >> 24, 0u) << "the corners are clear";
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const std::uint32_t c = pixels[static_cast<std::size_t>(y) * kSize + x];
        std::uint32_t& out = strip.pixels[static_cast<std::size_t>(y + kGap) * strip.width + left + x];
        const unsigned a = c >> 24;
        std::uint32_t mixed = 0xFF000000u;
        for (int shift : {16, 8, 0}) {
          // The icon's channel is weighted by its alpha and the background by the rest, and 127
          // rounds to the nearest value. White at alpha 128 over 240 gives 63247 / 255 = 248,
          // while alpha 0 keeps 240.
          const unsigned channel = (((c >> shift) & 0xFF) * a + ((out >> shift) & 0xFF) * (255 - a) + 127) / 255;
          mixed |= channel << shift;
        }
        // Stored after the loop over the channels, because until then it still supplies the
        // background for the next channel.
        out = mixed;
      }
    left += kSize + kGap;
  }
  EXPECT_TRUE(test_support::MatchesGolden(strip, "message_icons.png", 2, 0.0));
}

TEST(Icons, GdiPlusMakesABitmapOfTheIcon) {
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  ASSERT_EQ(GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
  const HICON icon = LoadIconW(nullptr, MAKEINTRESOURCEW(kProgramIconId));
  GpBitmap* bitmap = nullptr;
  ASSERT_EQ(GdipCreateBitmapFromHICON(icon, &bitmap), Gdiplus::Ok);
  UINT width = 0;
  GdipGetImageWidth(bitmap, &width);
  EXPECT_EQ(width, 32u);
  Gdiplus::ARGB centre = 0;
  GdipBitmapGetPixel(bitmap, 16, 16, &centre);
  int w = 0, h = 0;
  std::vector<std::uint32_t> pixels;
  platform::IconPixels(icon, w, h, pixels);
  // The bitmap must carry the icon's own ARGB value at the same place.
  EXPECT_EQ(centre, pixels[16 * 32 + 16]);
  // The bitmap has to go before GDI+ is shut down.
  GdipDisposeImage(bitmap);
  EXPECT_EQ(GdipCreateBitmapFromHICON(nullptr, &bitmap), Gdiplus::InvalidParameter);
  GdiplusShutdown(token);
}
