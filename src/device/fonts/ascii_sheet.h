// Building a font's ASCII sheet: measuring the printable characters into rows, and drawing
// them into a texture pair of the final size.
#pragma once

#include "device/fonts/d3d_font.h"
#include "platform/gdi/gdiplus.h"

namespace device_fonts {

// Lays out (and with a brush draws) characters 32 to 126 into width x height; D3DERR_MOREDATA
// when they do not fit, E_FAIL on a GDI+ failure.
HRESULT BuildAsciiSheet(D3DFont::SSharedObject& object, int width, int height, GpGraphics* graphics, GpFont* font,
                        GpStringFormat* format, GpSolidFill* brush);
// The whole sheet: size found by doubling from 128, textures made, drawn and uploaded. On any
// failure the font has no ASCII texture.
HRESULT BuildAsciiTextures(D3DFont::SSharedObject& object, GpGraphics* measuring, GpFont* font,
                           GpStringFormat* format);

}  // namespace device_fonts
