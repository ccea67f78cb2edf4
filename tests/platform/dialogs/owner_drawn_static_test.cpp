// An owner-drawn static is painted by its dialog: WM_DRAWITEM with the control's DC and client
// rectangle, and what GDI+ draws on that DC shows in the dialog's picture, inside the control.
#include <gtest/gtest.h>

#include <vector>

#include "dialog_fixture.h"
#include "platform/gdi/gdiplus.h"

namespace owner_drawn_static_test {

using namespace dialog_test;

namespace {
constexpr int kPicture = 40;

// Shared between the test and PictureProc: the test owns the image and supplies it, the procedure
// counts its calls and keeps what it was asked to draw. The dialog holds only a pointer, so this
// must outlive it.
struct Drawn {
  int calls = 0;
  DRAWITEMSTRUCT item{};
  GpBitmap* image = nullptr;
};

INT_PTR PictureProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  // Only stores the pointer; the next line still returns FALSE for this message. WM_DRAWITEM
  // relies on it having been stored, as the pointer is used there without a null check.
  if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, GWLP_USERDATA, lParam);
  if (message != WM_DRAWITEM) return FALSE;
  auto* drawn = reinterpret_cast<Drawn*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
  const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  ++drawn->calls;
  // Copied, because the structure behind lParam belongs to the sender and need not last beyond
  // this message. The hDC in the copy must not be drawn on later.
  drawn->item = item;
  GpGraphics* graphics = nullptr;
  if (GdipCreateFromHDC(item.hDC, &graphics) == Gdiplus::Ok) {
    // Stretches the one-pixel image over the whole item rectangle, so every pixel of the control
    // should take the image's colour.
    GdipDrawImageRectI(graphics, drawn->image, item.rcItem.left, item.rcItem.top, item.rcItem.right - item.rcItem.left,
                       item.rcItem.bottom - item.rcItem.top);
    GdipDeleteGraphics(graphics);
  }
  return TRUE;
}

TEST_F(DialogTest, AnOwnerDrawnStaticIsPaintedByItsDialogInsideItsPlace) {
  ULONG_PTR token = 0;
  const Gdiplus::GdiplusStartupInput input;
  ASSERT_EQ(GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
  Drawn drawn;
  // The null pixel pointer makes GDI+ allocate the memory itself, which is why the colour has to
  // be written through a lock below.
  ASSERT_EQ(GdipCreateBitmapFromScan0(1, 1, 0, Gdiplus::PixelFormat32bppARGB, nullptr, &drawn.image), Gdiplus::Ok);
  Gdiplus::BitmapData data{};
  GdipBitmapLockBits(drawn.image, nullptr, Gdiplus::ImageLockModeWrite, Gdiplus::PixelFormat32bppARGB, &data);
  *static_cast<Gdiplus::ARGB*>(data.Scan0) = 0xFFFF0000;
  // The written pixel, opaque red in ARGB order, is only sure to be in the bitmap once it is
  // unlocked, so this comes before any painting.
  GdipBitmapUnlockBits(drawn.image, &data);

  const DialogItemTemplate items[] = {{WC_STATIC, kPicture, u"", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, 10, 10, 20, 20}};
  const DialogTemplate dialog_template{902, u"Picture", u"DejaVu Sans", 9, WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0,
                                       60, 40, items};
  const HWND dialog =
      CreateDialogIndirectParamW(nullptr, &dialog_template, nullptr, PictureProc, reinterpret_cast<LPARAM>(&drawn));
  ASSERT_NE(dialog, nullptr);
  std::vector<std::uint32_t> pixels;
  int width = 0, height = 0;
  // Painting the picture is what sends WM_DRAWITEM; the single call expected below is this one.
  ASSERT_TRUE(platform::test::PaintWindowPicture(dialog, pixels, width, height));

  RECT place{};
  GetWindowRect(GetDlgItem(dialog, kPicture), &place);
  POINT at{place.left, place.top};
  // The window rectangle is in screen coordinates while the picture is indexed from the dialog's
  // client corner, so the control's corner is converted before any pixel is read.
  ScreenToClient(dialog, &at);
  const int w = place.right - place.left, h = place.bottom - place.top;
  EXPECT_EQ(drawn.calls, 1);
  EXPECT_EQ(drawn.item.CtlType, ODT_STATIC);
  EXPECT_EQ(drawn.item.CtlID, static_cast<UINT>(kPicture));
  EXPECT_EQ(drawn.item.itemAction, ODA_DRAWENTIRE);
  EXPECT_EQ(drawn.item.hwndItem, GetDlgItem(dialog, kPicture));
  EXPECT_EQ(drawn.item.rcItem.left, 0);
  EXPECT_EQ(drawn.item.rcItem.right, w);
  EXPECT_EQ(drawn.item.rcItem.bottom, h);
  // Masks off the alpha byte, so 0xFFFF0000 compares as 0xFF0000.
  const auto pixel = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF; };
  EXPECT_EQ(pixel(at.x, at.y), 0xFF0000u);
  // The control covers at.x up to at.x + w - 1. Red in both opposite corners shows that the image
  // was stretched to the full size, and the pixels one step beyond them must not be red.
  EXPECT_EQ(pixel(at.x + w - 1, at.y + h - 1), 0xFF0000u);
  EXPECT_NE(pixel(at.x - 1, at.y), 0xFF0000u) << "nothing outside the control";
  EXPECT_NE(pixel(at.x + w, at.y + h), 0xFF0000u);

  // The order matters: the dialog still points at the image, so it goes first, and the image must
  // be disposed of before GDI+ is shut down.
  DestroyWindow(dialog);
  GdipDisposeImage(drawn.image);
  GdiplusShutdown(token);
}

}  // namespace

}  // namespace owner_drawn_static_test
