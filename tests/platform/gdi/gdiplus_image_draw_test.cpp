// Images drawn scaled into a rectangle: enlarged and reduced pixel for pixel, transparent
// pixels lending no colour, clipped to the target, and refused on a DC that paints nothing.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdiplus.h"

namespace gdiplus_image_draw_test {

using namespace Gdiplus;

namespace {

class GdiplusImageDraw : public testing::Test {
 protected:
  void SetUp() override {
    const GdiplusStartupInput input;
    ASSERT_EQ(GdiplusStartup(&token_, &input, nullptr), Ok);
  }
  void TearDown() override {
    for (GpBitmap* bitmap : bitmaps_) GdipDisposeImage(bitmap);
    GdiplusShutdown(token_);
  }
  // A bitmap of width x height pixels, row by row; the target starts opaque white.
  GpBitmap* Bitmap(INT width, INT height, const std::vector<ARGB>& pixels) {
    GpBitmap* bitmap = nullptr;
    EXPECT_EQ(GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &bitmap), Ok);
    BitmapData data{};
    EXPECT_EQ(GdipBitmapLockBits(bitmap, nullptr, ImageLockModeWrite, PixelFormat32bppARGB, &data), Ok);
    for (INT y = 0; y < height; ++y)
      for (INT x = 0; x < width; ++x)
        reinterpret_cast<ARGB*>(static_cast<BYTE*>(data.Scan0) + y * data.Stride)[x] = pixels[y * width + x];
    GdipBitmapUnlockBits(bitmap, &data);
    bitmaps_.push_back(bitmap);
    return bitmap;
  }
  std::vector<ARGB> Drawn(GpBitmap* target, const INT width, const INT height) {
    std::vector<ARGB> pixels;
    for (INT y = 0; y < height; ++y)
      for (INT x = 0; x < width; ++x) {
        ARGB colour = 0;
        GdipBitmapGetPixel(target, x, y, &colour);
        pixels.push_back(colour);
      }
    return pixels;
  }
  // Draws `image` at (x, y, w, h) on a fresh white target of target_width x target_height.
  std::vector<ARGB> Draw(GpBitmap* image, INT target_width, INT target_height, INT x, INT y, INT w, INT h) {
    GpBitmap* target = Bitmap(target_width, target_height, std::vector<ARGB>(target_width * target_height, kWhite));
    GpGraphics* graphics = nullptr;
    EXPECT_EQ(GdipGetImageGraphicsContext(target, &graphics), Ok);
    EXPECT_EQ(GdipDrawImageRectI(graphics, image, x, y, w, h), Ok);
    GdipDeleteGraphics(graphics);
    return Drawn(target, target_width, target_height);
  }
  static constexpr ARGB kWhite = 0xFFFFFFFF, kRed = 0xFFFF0000, kBlue = 0xFF0000FF;
  ULONG_PTR token_ = 0;
  std::vector<GpBitmap*> bitmaps_;
};

TEST_F(GdiplusImageDraw, AnEnlargedImageRepeatsEachPixel) {
  GpBitmap* image = Bitmap(2, 1, {kRed, kBlue});
  EXPECT_EQ(Draw(image, 4, 2, 0, 0, 4, 2), (std::vector<ARGB>{kRed, kRed, kBlue, kBlue, kRed, kRed, kBlue, kBlue}));
}

TEST_F(GdiplusImageDraw, AReducedImageAveragesWhatEachPixelCovers) {
  GpBitmap* image = Bitmap(4, 1, {kRed, kRed, kRed, kBlue});
  const std::vector<ARGB> drawn = Draw(image, 2, 1, 0, 0, 2, 1);
  EXPECT_EQ(drawn[0], kRed);
  EXPECT_EQ(drawn[1], 0xFF800080u) << "half red, half blue";
}

TEST_F(GdiplusImageDraw, TransparentPixelsLendNoColourAndTheRestIsClipped) {
  GpBitmap* image = Bitmap(2, 1, {kRed, 0x000000FF});
  // One pixel half covered by opaque red over white; the image reaches past the target's edge.
  const std::vector<ARGB> drawn = Draw(image, 2, 1, 1, 0, 1, 1);
  EXPECT_EQ(drawn[0], kWhite);
  const ARGB half = drawn[1];
  EXPECT_EQ(half >> 16, 0xFFFFu) << std::hex << half;
  EXPECT_EQ((half >> 8) & 0xFF, half & 0xFF) << "the transparent blue lends nothing: " << std::hex << half;
  EXPECT_NEAR(static_cast<int>(half & 0xFF), 128, 2);
  EXPECT_EQ(Draw(image, 2, 1, -4, 0, 4, 1), (std::vector<ARGB>{kWhite, kWhite})) << "nothing of it inside";
  EXPECT_EQ(Draw(image, 2, 1, 0, 0, 0, 1), (std::vector<ARGB>{kWhite, kWhite})) << "no area";
}

TEST_F(GdiplusImageDraw, ADcThatPaintsNothingRefusesImages) {
  GpBitmap* image = Bitmap(1, 1, {kRed});
  const HDC dc = GetDC(nullptr);
  GpGraphics* graphics = nullptr;
  ASSERT_EQ(GdipCreateFromHDC(dc, &graphics), Ok);
  EXPECT_EQ(GdipDrawImageRectI(graphics, image, 0, 0, 1, 1), NotImplemented);
  EXPECT_EQ(GdipDrawImageRectI(graphics, static_cast<GpBitmap*>(nullptr), 0, 0, 1, 1), InvalidParameter);
  GdipDeleteGraphics(graphics);
  ReleaseDC(nullptr, dc);
}

}  // namespace

}  // namespace gdiplus_image_draw_test
