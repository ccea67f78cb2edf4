// The image record's attaching and drawing.
#include "frontend/image_record.h"

namespace tovrane::frontend {

// An image reaches the record only through a holder that already carries one, and each draw
// request is answered with a temporary GDI+ graphics made over the item's device context and
// deleted again.
bool AttachImageHolder(image_record_t& record, std::unique_ptr<GdiPlus::ImageHolderFromIconResource> holder) {
  if (!record.window || !holder || !holder->Image()) return false;
  record.holder = std::move(holder);
  return true;
}

bool DrawAttachedImage(const image_record_t& record, const DRAWITEMSTRUCT& item) {
  if (!record.window || item.hwndItem != record.window) return false;
  GpBitmap* const image = record.holder ? record.holder->Image() : nullptr;
  GpGraphics* graphics = nullptr;
  // Without an image or a graphics nothing is drawn, yet the answer stays true, because the item
  // did belong to this record.
  if (!image || GdipCreateFromHDC(item.hDC, &graphics) != Gdiplus::Ok) return true;
  const RECT& rect = item.rcItem;
  GdipDrawImageRectI(graphics, image, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  GdipDeleteGraphics(graphics);
  return true;
}

}  // namespace tovrane::frontend
