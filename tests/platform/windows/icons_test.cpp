// The program's icon resource and its GDI+ picture.
#include <gtest/gtest.h>

#include "platform/gdi/gdiplus.h"
#include "platform/windows/icons.h"
#include "platform/windows/window.h"

TEST(Icons, TheProgramIconIsSharedAtItsStandardSize) {
  const HICON icon = LoadIconW(nullptr, MAKEINTRESOURCEW(kProgramIconId));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(kProgramIconId)), icon);
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(platform::IconPixels(icon, width, height, pixels));
  EXPECT_EQ(width, 32);
  EXPECT_EQ(height, 32);
  EXPECT_EQ(pixels[16 * 32 + 16] >> 24, 0xFFu) << "opaque in the middle";
  EXPECT_LT(pixels[0] >> 24, 0x80u) << "rounded corners";
  EXPECT_TRUE(DestroyIcon(icon)) << "a shared icon stays";
  EXPECT_TRUE(platform::IconPixels(icon, width, height, pixels));
}

TEST(Icons, AnIconOfOtherSizesIsItsOwnAndGoes) {
  const int before = platform::test::LiveIconCount();
  const auto icon = static_cast<HICON>(LoadImageW(nullptr, MAKEINTRESOURCEW(kProgramIconId), IMAGE_ICON, 16, 16, 0));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(platform::test::LiveIconCount(), before + 1);
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  ASSERT_TRUE(platform::IconPixels(icon, width, height, pixels));
  EXPECT_EQ(width, 16);
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_EQ(platform::test::LiveIconCount(), before);
  EXPECT_FALSE(DestroyIcon(icon));
}

TEST(Icons, OtherResourcesAreNotThere) {
  EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(101)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_EQ(LoadImageW(nullptr, MAKEINTRESOURCEW(kProgramIconId), IMAGE_BITMAP, 0, 0, 0), nullptr);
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
  EXPECT_EQ(centre, pixels[16 * 32 + 16]);
  GdipDisposeImage(bitmap);
  EXPECT_EQ(GdipCreateBitmapFromHICON(nullptr, &bitmap), Gdiplus::InvalidParameter);
  GdiplusShutdown(token);
}
