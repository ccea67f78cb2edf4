// The process-wide GDI+ state of the text renderer: start-up with its two solid brushes, the
// cache of GDI+ fonts by logical font, the one scratch bitmap glyphs are drawn into, and the
// cache of outline metrics. All but start-up belong to the rendering thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdiplus.h"

// True when this call started GDI+ and made both brushes.
bool GdiplusStartupShared();
// Deletes the brushes, empties the GDI+ caches and stops GDI+.
void GdiplusShutdownShared();
bool IsGdiplusStarted();
GpSolidFill* GdiplusWhiteBrush();
GpSolidFill* GdiplusBlackBrush();
// The name of a GDI+ status value ("Unknown Status" for others).
const char* GdiplusStatusName(INT status);

namespace device_fonts {

// Equal face names (exact) and equal lfHeight .. lfPitchAndFamily.
bool SameLogicalFont(const LOGFONTW& a, const LOGFONTW& b);
std::uint32_t LogicalFontHash(const LOGFONTW& font);

using SharedGdiplusFont = std::shared_ptr<GpFont>;
// The cached GDI+ font for a logical font (created on first use), its vertical offset and,
// when asked, its widest character. More than 32 entries evict the least recently used.
SharedGdiplusFont GetGdiplusFont(const LOGFONTW& font, std::int32_t* offset, std::int32_t* widest);
std::size_t GdiplusFontCacheSize();

// The scratch RGB565 bitmap of at least w x h; it only grows.
std::shared_ptr<GpBitmap> GetScratchBitmap(INT width, INT height);
void GetScratchBitmapSize(INT* width, INT* height);

// The face's OUTLINETEXTMETRICA bytes, from a two-slot cache; empty when GDI has none.
std::shared_ptr<const std::vector<std::uint8_t>> GetOutlineMetrics(const LOGFONTW& font);

}  // namespace device_fonts
