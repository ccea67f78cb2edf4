// The icon holder.
#include "app/dialogs/icon_image.h"

#include "platform/windows/icons.h"

namespace GdiPlus {

ImageHolderFromIconResource::~ImageHolderFromIconResource() {
  if (bitmap_) GdipDisposeImage(bitmap_);
  if (icon_) DestroyIcon(icon_);
}

GpBitmap* ImageHolderFromIconResource::Image() {
  if (!made_) {
    // Set before the attempt, so a failed conversion is not tried again. The caller gets the
    // holder's own bitmap and must not dispose it.
    made_ = true;
    if (GdipCreateBitmapFromHICON(icon_, &bitmap_) != Gdiplus::Ok) bitmap_ = nullptr;
  }
  return bitmap_;
}

}  // namespace GdiPlus
