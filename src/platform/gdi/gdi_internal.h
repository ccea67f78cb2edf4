// What GDI and GDI+ share inside the platform layer: the object behind an HFONT, the font a DC
// has selected, and how a logical font's height becomes an em size.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/gdi/font_engine.h"
#include "platform/gdi/gdi.h"

namespace platform::gdi {

struct FontObject {
  LOGFONTW logfont{};
  std::shared_ptr<const fonts::Typeface> face;  // null when no font exists at all
  int selections = 0;                           // DCs that have it selected
  bool stock = false;                           // the system font; never deleted
};

// The font selected into a DC, or null for an invalid DC.
const FontObject* SelectedFont(HDC dc);
// The object behind a font handle (the system font for null), or null for an unknown handle.
const FontObject* FontOf(HFONT font);
// GDI's text metrics of a font object and its em in pixels; false when it has no face.
bool MetricsOfFont(const FontObject& font, TEXTMETRICW* metrics, float* em);
// Width in pixels of text in a font object (grid-fitted advances).
int TextWidth(const FontObject& font, std::u16string_view text);
// The window a DC draws on (null for the screen and memory DCs); nothing for an invalid DC.
std::optional<HWND> WindowOf(HDC dc);

std::u16string FaceName(const LOGFONTW& logfont);
std::shared_ptr<const fonts::Typeface> TypefaceFor(const LOGFONTW& logfont);

// Negative heights are the em height, positive ones the cell height (ascent + descent);
// 0 asks for the default size.
float EmForHeight(const fonts::FaceMetrics& metrics, LONG height);

}  // namespace platform::gdi
