// GDI+ font families (installed families only, by exact name) and fonts (from a family, from a
// logical font with GDI's substitution, or from a DC's selected font) with their metrics.
#include <algorithm>
#include <cmath>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/gdiplus_internal.h"

using namespace Gdiplus;
using platform::gdiplus::Ready;

namespace {

// Resolves font families and logical fonts to typefaces and converts between em sizes, pixels and
// design units. A family handle holds just a name, which is resolved again for each style query,
// while a font holds a shared reference to the face found when it was created. Fonts made from a
// LOGFONTW or a DC go through NewFontFromLogfont and are sized in world units; GdipCreateFont
// keeps the caller's size and unit. The height functions and GdipGetLogFontW turn that size into
// pixels and scale the face's metrics or fill a LOGFONTW from it. Objects returned here belong to
// the caller, who frees them with the matching delete function.
float UnitToPixels(Unit unit, float dpi) {
  switch (unit) {
    // A point is 1/72 inch, so 12 points at 96 dpi are 12 * 96 / 72 = 16 pixels.
    case UnitPoint: return dpi / 72.0f;
    case UnitInch: return dpi;
    case UnitDocument: return dpi / 300.0f;
    case UnitMillimeter: return dpi / 25.4f;
    // World, display and pixel sizes pass through unchanged whatever the dpi; EmPixels handles
    // world units itself before calling.
    default: return 1.0f;
  }
}

// Just the bold and italic bits choose a face; underline and strikeout have no effect. Callers
// treat a null result as a missing style.
std::shared_ptr<const platform::fonts::Typeface> FamilyFace(const GpFontFamily& family, INT style) {
  return platform::fonts::ResolveInstalledFamily(family.name, (style & FontStyleBold) != 0,
                                                 (style & FontStyleItalic) != 0);
}

// Design metrics of a family's style; InvalidParameter without a family.
Status FamilyMetric(const GpFontFamily* family, INT style, UINT16* out,
                    int (*pick)(const platform::fonts::FaceMetrics&)) {
  if (!family || !out) return InvalidParameter;
  const auto face = FamilyFace(*family, style);
  // The metrics are in the face's design units, so they mean something only relative to
  // units_per_em. They are clamped to 0..65535 below because the result is 16 bits wide.
  if (!face) return FontStyleNotFound;
  *out = static_cast<UINT16>(std::clamp(pick(platform::fonts::MetricsOf(*face)), 0, 0xFFFF));
  return Ok;
}

// Returns null when no typeface is found, which both callers report as NotTrueTypeFont.
GpFont* NewFontFromLogfont(const LOGFONTW& logfont) {
  auto face = platform::gdi::TypefaceFor(logfont);
  if (!face) return nullptr;
  auto* font = new GpFont;
  // The em depends on the metrics of the face actually chosen, so the face has to be resolved
  // first.
  font->size = platform::gdi::EmForHeight(platform::fonts::MetricsOf(*face), logfont.lfHeight);
  font->unit = UnitWorld;
  // Weight shrinks to a single bold bit: 600 and above is bold, 500 is not.
  font->style = (logfont.lfWeight >= FW_SEMIBOLD ? FontStyleBold : 0) | (logfont.lfItalic ? FontStyleItalic : 0) |
                (logfont.lfUnderline ? FontStyleUnderline : 0) | (logfont.lfStrikeOut ? FontStyleStrikeout : 0);
  font->charset = logfont.lfCharSet;
  // Takes the name of the resolved face, not lfFaceName, so after a substitution GdipGetFamily
  // reports the font really in use.
  font->family = platform::fonts::MetricsOf(*face).family;
  // Moved last, because the lines above still read through face.
  font->face = std::move(face);
  return font;
}

}  // namespace

namespace platform::gdiplus {

float EmPixels(const GpFont& font, const GpGraphics* graphics) {
  // World sizes follow the graphics' scale. The other units assume 96 dpi and ignore the graphics,
  // so 12 points are 16 pixels on any of them.
  if (font.unit == UnitWorld) return font.size * DeviceScale(graphics);
  return font.size * UnitToPixels(font.unit, 96.0f);
}

}  // namespace platform::gdiplus

// ---- Families ----------------------------------------------------------------------------------
GpStatus GdipCreateFontFamilyFromName(const WCHAR* name, GpFontCollection* collection, GpFontFamily** family) {
  if (const Status ready = Ready(); ready != Ok) return ready;
  if (!name || !family) return InvalidParameter;
  if (collection) return NotImplemented;  // private collections are not supported
  for (const auto& font : platform::fonts::ListInstalledFonts()) {
    if (!platform::fonts::SameFaceName(font.family, name)) continue;
    auto* created = new GpFontFamily;
    // Stores the name as the installed list spells it, not as the caller typed it.
    created->name = font.family;
    *family = created;
    return Ok;
  }
  return FontFamilyNotFound;
}

GpStatus GdipDeleteFontFamily(GpFontFamily* family) {
  if (!family) return InvalidParameter;
  if (!family->permanent) delete family;
  return Ok;
}

GpStatus GdipGetFamilyName(const GpFontFamily* family, WCHAR name[LF_FACESIZE], LANGID) {
  if (!family || !name) return InvalidParameter;
  // Leaves room for the terminator: LF_FACESIZE is 32, so a 40-character name is cut to 31 and
  // name[31] ends it. The caller's buffer must hold LF_FACESIZE characters.
  const std::size_t n = std::min<std::size_t>(family->name.size(), LF_FACESIZE - 1);
  std::copy(family->name.begin(), family->name.begin() + n, name);
  name[n] = u'\0';
  return Ok;
}

GpStatus GdipIsStyleAvailable(const GpFontFamily* family, INT style, BOOL* available) {
  if (!family || !available) return InvalidParameter;
  *available = FamilyFace(*family, style) ? TRUE : FALSE;
  return Ok;
}

GpStatus GdipGetEmHeight(const GpFontFamily* family, INT style, UINT16* em) {
  return FamilyMetric(family, style, em, [](const platform::fonts::FaceMetrics& m) { return m.units_per_em; });
}

GpStatus GdipGetCellAscent(const GpFontFamily* family, INT style, UINT16* ascent) {
  return FamilyMetric(family, style, ascent, [](const platform::fonts::FaceMetrics& m) { return m.ascent; });
}

GpStatus GdipGetCellDescent(const GpFontFamily* family, INT style, UINT16* descent) {
  return FamilyMetric(family, style, descent, [](const platform::fonts::FaceMetrics& m) { return m.descent; });
}

GpStatus GdipGetLineSpacing(const GpFontFamily* family, INT style, UINT16* spacing) {
  return FamilyMetric(family, style, spacing, [](const platform::fonts::FaceMetrics& m) { return m.line_spacing; });
}

// ---- Fonts -------------------------------------------------------------------------------------
GpStatus GdipCreateFont(const GpFontFamily* family, REAL size, INT style, INT unit, GpFont** font) {
  if (const Status ready = Ready(); ready != Ok) return ready;
  // Writing the test as !(size > 0) also rejects NaN, which size <= 0 would let through. The unit
  // arrives as a plain INT, so its range is checked before the cast to Unit below.
  if (!family || !font || !(size > 0.0f) || unit == UnitDisplay || unit < UnitWorld || unit > UnitMillimeter)
    return InvalidParameter;
  auto face = FamilyFace(*family, style);
  if (!face) return FontStyleNotFound;
  auto* created = new GpFont;
  created->face = std::move(face);
  created->size = size;
  created->unit = static_cast<Unit>(unit);
  created->style = style;
  // The name is copied, so the font stays usable after the family handle is deleted.
  created->family = family->name;
  *font = created;
  return Ok;
}

// The DC is ignored; the logical font alone decides the result.
GpStatus GdipCreateFontFromLogfontW(HDC, const LOGFONTW* logfont, GpFont** font) {
  if (const Status ready = Ready(); ready != Ok) return ready;
  if (!logfont || !font) return InvalidParameter;
  GpFont* const created = NewFontFromLogfont(*logfont);
  if (!created) return NotTrueTypeFont;
  *font = created;
  return Ok;
}

GpStatus GdipCreateFontFromDC(HDC dc, GpFont** font) {
  if (const Status ready = Ready(); ready != Ok) return ready;
  const platform::gdi::FontObject* const selected = platform::gdi::SelectedFont(dc);
  if (!selected || !font) return InvalidParameter;
  // Works from the selected font's logical description, so the new font is independent of later
  // selections into the DC.
  GpFont* const created = NewFontFromLogfont(selected->logfont);
  if (!created) return NotTrueTypeFont;
  *font = created;
  return Ok;
}

// The copy shares the typeface through its shared_ptr, so either font can be deleted first.
GpStatus GdipCloneFont(GpFont* font, GpFont** clone) {
  if (!font || !clone) return InvalidParameter;
  *clone = new GpFont(*font);
  return Ok;
}

GpStatus GdipDeleteFont(GpFont* font) {
  if (!font) return InvalidParameter;
  delete font;
  return Ok;
}

GpStatus GdipGetFamily(GpFont* font, GpFontFamily** family) {
  if (!font || !family) return InvalidParameter;
  // Each call creates a new family that the caller must delete, separate from the one the font was
  // made from.
  auto* created = new GpFontFamily;
  created->name = font->family;
  *family = created;
  return Ok;
}

GpStatus GdipGetFontStyle(GpFont* font, INT* style) {
  if (!font || !style) return InvalidParameter;
  *style = font->style;
  return Ok;
}

GpStatus GdipGetFontSize(GpFont* font, REAL* size) {
  if (!font || !size) return InvalidParameter;
  *size = font->size;
  return Ok;
}

GpStatus GdipGetFontUnit(GpFont* font, GpUnit* unit) {
  if (!font || !unit) return InvalidParameter;
  *unit = font->unit;
  return Ok;
}

GpStatus GdipGetFontHeight(const GpFont* font, const GpGraphics* graphics, REAL* height) {
  if (!font || !height) return InvalidParameter;
  const auto& m = platform::fonts::MetricsOf(*font->face);
  // Goes through device pixels and back to world units. A world size of 10 at scale 2 has an em of
  // 20; with line spacing 1200 on 1000 units per em that is 24 pixels, returned as 12. A null
  // graphics counts as scale 1.
  const float em = platform::gdiplus::EmPixels(*font, graphics);
  *height = em * static_cast<float>(m.line_spacing) / static_cast<float>(m.units_per_em) /
            platform::gdiplus::DeviceScale(graphics);
  return Ok;
}

GpStatus GdipGetFontHeightGivenDPI(const GpFont* font, REAL dpi, REAL* height) {
  if (!font || !height) return InvalidParameter;
  const auto& m = platform::fonts::MetricsOf(*font->face);
  // World and pixel sizes do not depend on dpi. For 12 points at 144 dpi the em is 24, and a
  // spacing of 1200 per 1000 units gives 28.8.
  const float em = font->unit == UnitWorld || font->unit == UnitPixel ? font->size
                                                                       : font->size * UnitToPixels(font->unit, dpi);
  *height = em * static_cast<float>(m.line_spacing) / static_cast<float>(m.units_per_em);
  return Ok;
}

GpStatus GdipGetLogFontW(GpFont* font, GpGraphics* graphics, LOGFONTW* logfont) {
  if (!font || !graphics || !logfont) return InvalidParameter;
  *logfont = LOGFONTW{};
  // A negative lfHeight means em height, where a positive one would mean cell height including
  // internal leading. A 12-point font gives -16.
  logfont->lfHeight = -static_cast<LONG>(std::lround(platform::gdiplus::EmPixels(*font, graphics)));
  // Only two weights come back, so a font created from weight 600 is reported as FW_BOLD, 700.
  logfont->lfWeight = (font->style & FontStyleBold) ? FW_BOLD : FW_NORMAL;
  logfont->lfItalic = (font->style & FontStyleItalic) ? 1 : 0;
  logfont->lfUnderline = (font->style & FontStyleUnderline) ? 1 : 0;
  logfont->lfStrikeOut = (font->style & FontStyleStrikeout) ? 1 : 0;
  logfont->lfCharSet = font->charset;
  // At most 31 characters are copied, and the structure was zeroed above, so the face name stays
  // terminated.
  const std::size_t n = std::min<std::size_t>(font->family.size(), LF_FACESIZE - 1);
  std::copy(font->family.begin(), font->family.begin() + n, logfont->lfFaceName);
  return Ok;
}
