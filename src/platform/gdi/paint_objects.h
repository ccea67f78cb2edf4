// Inside the platform layer: bitmaps and the colours a DC keeps, for the dialog layer's painting
// and the window layer's bitmap resources (brushes are `brushes.h`'s). Not for engine code.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/kernel/types.h"

namespace platform::gdi {

// A bitmap object owning width x height A8R8G8B8 pixels (straight alpha).
HBITMAP NewBitmap(int width, int height, std::vector<std::uint32_t> pixels);
// Its pixels; false for an unknown handle.
bool BitmapPixels(HBITMAP bitmap, int& width, int& height, std::vector<std::uint32_t>& pixels);

// DeleteObject's part: true when the object was a bitmap and is gone.
bool DeleteBitmapObject(HGDIOBJ object);

// What a DC was told to paint text with.
struct DcColours {
  COLORREF text = RGB(0, 0, 0);
  COLORREF background = RGB(255, 255, 255);
  int mode = OPAQUE;
};
// False for an invalid DC.
bool ColoursOf(HDC dc, DcColours& colours);

// Where a DC made for painting a window draws: width x height A8R8G8B8 pixels (rows of
// `width`), the clip rectangle in them and the point of them that is the DC's (0, 0).
struct DcSurface {
  std::uint32_t* pixels = nullptr;
  int width = 0, height = 0;
  RECT clip{};
  POINT origin{};
};
// A DC of the window on that surface, released with ReleaseDC. GDI+ graphics made on it
// (GdipCreateFromHDC) draw images into the surface.
HDC NewSurfaceDc(HWND window, const DcSurface& surface);
// False for an invalid DC or one without a surface.
bool SurfaceOf(HDC dc, DcSurface& surface);

}  // namespace platform::gdi
