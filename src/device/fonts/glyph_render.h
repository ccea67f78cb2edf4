// Filling one glyph-cache cell: GDI+ draws the grapheme white on black into the scratch
// bitmap, and its green channel goes into the cell as alpha under the font's gamma.
#pragma once

#include "device/fonts/d3d_font.h"

namespace device_fonts {

// Index of the cell now holding the grapheme; the cell is recorded only when the drawing and
// the upload succeeded.
std::size_t RenderGlyph(D3DFont::SSharedObject& object, const GlyphKey& key);

// The cell holding the grapheme, rendering it on a miss; the cell count when the font has no
// glyph cache.
std::size_t FindOrRenderGlyph(D3DFont::SSharedObject& object, const GlyphKey& key);

}  // namespace device_fonts
