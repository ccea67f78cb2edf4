// The picture of an icon for GDI+ drawing: the holder takes the icon, makes the GDI+ bitmap
// on first use (null when GDI+ runs out of memory) and destroys both when it goes.
#pragma once

#include "platform/gdi/gdiplus.h"
#include "platform/kernel/types.h"

namespace GdiPlus {

class ImageHolderFromIconResource {
 public:
  explicit ImageHolderFromIconResource(HICON icon) : icon_(icon) {}
  ~ImageHolderFromIconResource();
  ImageHolderFromIconResource(const ImageHolderFromIconResource&) = delete;
  ImageHolderFromIconResource& operator=(const ImageHolderFromIconResource&) = delete;

  GpBitmap* Image();

 private:
  HICON icon_;
  GpBitmap* bitmap_ = nullptr;
  bool made_ = false;
};

}  // namespace GdiPlus
