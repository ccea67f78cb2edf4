// Inside the platform layer: solid brushes, bitmaps and the colours a DC keeps, for the dialog
// layer's painting and the window layer's bitmap resources. Not for engine code.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/kernel/types.h"

namespace platform::gdi {

// The colour of a solid brush; false for an unknown handle.
bool BrushColor(HBRUSH brush, COLORREF& colour);

// A bitmap object owning width x height A8R8G8B8 pixels (straight alpha).
HBITMAP NewBitmap(int width, int height, std::vector<std::uint32_t> pixels);
// Its pixels; false for an unknown handle.
bool BitmapPixels(HBITMAP bitmap, int& width, int& height, std::vector<std::uint32_t>& pixels);

// DeleteObject's part: 1 a brush or bitmap was deleted, 0 the object is neither.
int DeletePaintObject(HGDIOBJ object);

// What a DC was told to paint text with.
struct DcColours {
  COLORREF text = RGB(0, 0, 0);
  COLORREF background = RGB(255, 255, 255);
  int mode = OPAQUE;
};
// False for an invalid DC.
bool ColoursOf(HDC dc, DcColours& colours);

}  // namespace platform::gdi
