// The font the text benchmarks draw with: 24-pixel DejaVu Sans of normal weight, Japanese
// character set, antialiased.
#pragma once

#include <string_view>

#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"

namespace bench_font {

// Starts GDI+ for the fonts and makes the shared font (on the device D3DFont was given).
inline HRESULT CreateTextFont(D3DFont** font) {
  GdiplusStartupShared();
  FontDescription d{};
  d.logfont.lfHeight = 24;
  d.logfont.lfWeight = 400;
  d.logfont.lfCharSet = 128;
  d.logfont.lfQuality = 4;
  std::u16string_view(u"DejaVu Sans").copy(d.logfont.lfFaceName, LF_FACESIZE - 1);
  return D3DFont::CreateShared(font, d, 0);
}

}  // namespace bench_font
