// The GDI+ picture of an icon, made on first use; the holder destroys the icon.
#include "app/dialogs/icon_image.h"

#include <gtest/gtest.h>

#include "platform/windows/icons.h"
#include "platform/windows/window.h"

// Hands a 48-pixel icon to a holder and checks that its bitmap is made once, has the icon's width,
// and that the live icon count returns to its start when the holder's scope ends. A holder of a
// null icon returns a null image. GDI+ is started before the bitmap is made and shut down after
// that scope.
TEST(IconImage, TheHolderMakesTheBitmapOnceAndDestroysTheIcon) {
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  ASSERT_EQ(GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
  const int icons = platform::test::LiveIconCount();
  {
    const auto icon = static_cast<HICON>(LoadImageW(nullptr, MAKEINTRESOURCEW(kProgramIconId), IMAGE_ICON, 48, 48, 0));
    GdiPlus::ImageHolderFromIconResource holder(icon);
    GpBitmap* const image = holder.Image();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(holder.Image(), image);
    UINT width = 0;
    GdipGetImageWidth(image, &width);
    EXPECT_EQ(width, 48u);
  }
  EXPECT_EQ(platform::test::LiveIconCount(), icons);
  GdiPlus::ImageHolderFromIconResource empty(nullptr);
  EXPECT_EQ(empty.Image(), nullptr);
  GdiplusShutdown(token);
}
