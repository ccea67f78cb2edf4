// Owning holders for the GDI+ objects that engine code keeps in shared pointers: a font made
// from a logical font and a memory bitmap. Each deletes its object when it goes; callers use
// the flat calls of platform/gdi/gdiplus.h on native().
#pragma once

#include "platform/gdi/gdiplus.h"

namespace Gdiplus {

class Font {
 public:
  Font(HDC dc, const LOGFONTW* logfont) : status_(GdipCreateFontFromLogfontW(dc, logfont, &native_)) {}
  ~Font() {
    if (native_) GdipDeleteFont(native_);
  }
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  Status GetLastStatus() const { return status_; }
  GpFont* native() const { return native_; }

 private:
  GpFont* native_ = nullptr;
  Status status_;
};

class Bitmap {
 public:
  Bitmap(INT width, INT height, PixelFormat format)
      : status_(GdipCreateBitmapFromScan0(width, height, 0, format, nullptr, &native_)) {}
  ~Bitmap() {
    if (native_) GdipDisposeImage(native_);
  }
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;

  Status GetLastStatus() const { return status_; }
  GpBitmap* native() const { return native_; }

 private:
  GpBitmap* native_ = nullptr;
  Status status_;
};

}  // namespace Gdiplus
