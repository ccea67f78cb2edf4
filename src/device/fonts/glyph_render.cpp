// Rendering graphemes into glyph-cache cells.
#include "device/fonts/glyph_render.h"

#include <cmath>

#include "device/fonts/gdiplus_shared.h"
#include "device/fonts/glyph_coverage.h"
#include "device/fonts/text_draw_scope.h"
#include "tlib/language/localize.h"

namespace device_fonts {

namespace {

// Frees the GDI+ handles on every way out of RenderGlyph, skipping those still null. RenderGlyph
// declares it after the bitmap pointer, so reverse destruction deletes the graphics object before
// that pointer lets go of the bitmap.
struct RenderContext {
  GpGraphics* graphics = nullptr;
  GpStringFormat* format = nullptr;
  ~RenderContext() {
    if (format) GdipDeleteStringFormat(format);
    if (graphics) GdipDeleteGraphics(graphics);
  }
};

// True for one UTF-16 unit or one high and low surrogate pair. A letter with a separate combining
// mark is also two units but fails the range test, so Measure adds no padding to its advance.
bool IsOneCharacter(const std::u16string& text) {
  return text.size() == 1 ||
         (text.size() == 2 && text[0] >= 0xD800 && text[0] <= 0xDBFF && text[1] >= 0xDC00 && text[1] <= 0xDFFF);
}

bool IsSpaceUnit(char16_t unit) {
  return unit == 0x20 || (unit >= 0x09 && unit <= 0x0D) || unit == 0x3000 || unit == 0xA0 ||
         (unit >= 0x2000 && unit <= 0x200A);
}

// Layout size and advance of the grapheme (steps of measuring before drawing).
void Measure(const D3DFont::SSharedObject& o, const RenderContext& c, GpFont* font, const GlyphKey& key, float pad,
             float* advance, float* width, float* height) {
  const GpRectF none{0, 0, 0, 0};
  GpRectF box{};
  const auto measure = [&] {
    return GdipMeasureString(c.graphics, key.text.c_str(), static_cast<INT>(key.text.size()), font, &none, c.format,
                             &box, nullptr, nullptr) == Gdiplus::Ok;
  };
  *advance = static_cast<float>(o.advance);
  *width = *advance;
  *height = static_cast<float>(o.line_height);
  // Only the first unit is tested, so the text must not be empty; RenderGlyph returns before
  // measuring when it is.
  if (IsSpaceUnit(key.text[0])) {
    if ((o.description.flags & kFontProportional) && measure()) {
      *advance = std::min(std::floor(box.Width), *advance);
      *width = box.Width;
      *height = box.Height;
      return;
    }
    // Reached by fixed-width fonts and when measuring fails. With an advance of 20, U+0020 gets 10
    // while U+3000 keeps the full 20.
    if (key.text == u" ") *advance *= 0.5f;
    *width = *advance;
    return;
  }
  if (measure()) {
    // A single character's advance includes the padding on both sides: pad 2 and a measured 17.6
    // give floor(21.6) = 21, then capped at the font's advance. The layout width stays unpadded,
    // because the caller shifts the layout by pad instead.
    const float w = IsOneCharacter(key.text) ? std::floor(2 * pad + box.Width) : box.Width;
    *advance = std::min(w, *advance);
    *width = box.Width;
    *height = box.Height;
  }
}

// Copies the drawn bitmap into the cell at `at`. Both rectangles are filled in before the texture
// is locked, so they mean something to the caller only when this returns true.
bool Upload(D3DFont::SSharedObject& o, GpBitmap* bitmap, POINT at, RECT* cell, RECT* ink) {
  const GpRect area{0, 0, o.cell_width, o.cell_height};
  Gdiplus::BitmapData data{};
  if (GdipBitmapLockBits(bitmap, &area, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat16bppRGB565, &data) !=
      Gdiplus::Ok)
    return false;
  *cell = {at.x, at.y, at.x + static_cast<LONG>(data.Width), at.y + static_cast<LONG>(data.Height)};
  // The bounds are relative to the bitmap and are shifted into texture coordinates: with at.x 64,
  // ink from 3 to 12 becomes 67 to 76.
  const RECT bounds = CoverageBounds(data.Scan0, data.Stride,
                                     {0, 0, static_cast<LONG>(data.Width), static_cast<LONG>(data.Height)});
  *ink = {at.x + bounds.left, at.y + bounds.top, at.x + bounds.right, at.y + bounds.bottom};
  IDirect3DTexture9* target = o.glyph_staging ? o.glyph_staging : o.glyph_texture;
  D3DSURFACE_DESC desc{};
  D3DLOCKED_RECT locked{};
  // Only the cell is locked, so pBits already points at its top left texel and neighbouring glyphs
  // are not touched.
  bool ok = SUCCEEDED(target->GetLevelDesc(0, &desc)) && SUCCEEDED(target->LockRect(0, &locked, cell, 0));
  if (ok) {
    ok = SUCCEEDED(ConvertCoverage(locked.pBits, locked.Pitch, desc.Format, data.Scan0, data.Stride, data.Width,
                                   data.Height, o.gamma));
    target->UnlockRect(0);
  }
  GdipBitmapUnlockBits(bitmap, &data);
  // With a staging copy the drawn texture is now behind it; glyph_dirty makes DrawGlyph copy the
  // change over before the next glyph quad is added. Without one, the lock above wrote the drawn
  // texture directly.
  if (ok && o.glyph_staging) {
    ok = SUCCEEDED(o.glyph_staging->AddDirtyRect(cell));
    if (ok) o.glyph_dirty = true;
  }
  return ok;
}

}  // namespace

std::size_t RenderGlyph(D3DFont::SSharedObject& o, const GlyphKey& key) {
  // The cell it takes may hold a glyph that quads pending in an open scope show; without a
  // staging copy the texture itself changes now.
  TextDrawScope::SubmitOpenScopes();
  const std::size_t index = TakeGlyphCell(o.cells);
  if (index >= o.cells.size() || key.text.empty() || !o.glyph_texture) return index;
  D3DSURFACE_DESC desc{};
  o.glyph_texture->GetLevelDesc(0, &desc);
  const POINT at = GlyphCellOrigin(index, static_cast<LONG>(desc.Width), o.cell_width, o.cell_height);
  const SharedGdiplusFont font = GetGdiplusFont(o.description.logfont, &o.vertical_offset, nullptr);
  const std::shared_ptr<GpBitmap> bitmap = GetScratchBitmap(o.cell_width, o.cell_height);
  if (!font || !bitmap) return index;
  RenderContext c;
  GdipGetImageGraphicsContext(bitmap.get(), &c.graphics);
  GdipSetTextRenderingHint(c.graphics, static_cast<Gdiplus::TextRenderingHint>(o.rendering_hint));
  GdipSetPageUnit(c.graphics, Gdiplus::UnitPixel);
  GdipSetPageScale(c.graphics, 1.0f);
  GdipCreateStringFormat(0, get_localize_info().langid, &c.format);
  // A negative lfHeight gives a pad of the same sign as the locale's space factor: height -20 and
  // factor 0.1 give 2.
  const float pad = -static_cast<float>(o.description.logfont.lfHeight) * get_localize_info().space;
  float advance = 0, width = 0, height = 0;
  Measure(o, c, font.get(), key, pad, &advance, &width, &height);
  GpRectF layout{pad, 0, width, height};
  // A negative pad moves the left edge out of the bitmap, so the width grows to keep the right
  // edge in place: pad -2 and width 20 give a layout from -2 to 20.
  if (pad < 0) layout.Width -= pad;
  RECT cell{}, ink{};
  // The black fill must come first, as the scratch bitmap may still hold another glyph. The
  // synchronous flush finishes the drawing before Upload locks the pixels.
  const bool drawn =
      GdipFillRectangleI(c.graphics, GdiplusBlackBrush(), 0, 0, o.cell_width, o.cell_height) == Gdiplus::Ok &&
      GdipDrawString(c.graphics, key.text.c_str(), static_cast<INT>(key.text.size()), font.get(), &layout, c.format,
                     GdiplusWhiteBrush()) == Gdiplus::Ok &&
      GdipFlush(c.graphics, Gdiplus::FlushIntentionSync) == Gdiplus::Ok;
  if (drawn && Upload(o, bitmap.get(), at, &cell, &ink)) {
    RecordGlyph(o.cells[index], key, cell, advance);
    o.cells[index].ink = ink;
  }
  return index;
}

std::size_t FindOrRenderGlyph(D3DFont::SSharedObject& object, const GlyphKey& key) {
  const std::size_t found = FindGlyph(object.cells, key);
  if (found < object.cells.size()) return found;
  return RenderGlyph(object, key);
}

}  // namespace device_fonts
