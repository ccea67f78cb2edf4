// Text metrics of the font selected into a DC, in GDI's meanings: the cell is the Windows
// ascent plus descent of the face, the internal leading is what the cell adds to the em, and
// a non-zero lfWidth stretches the face horizontally to that average character width.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/gdi_internal.h"
#include "platform/kernel/codepage.h"

namespace {

using platform::fonts::FaceMetrics;
using platform::gdi::FontObject;

// Rounds to the nearest pixel, halves away from zero, so each metric is rounded on its own and
// sums of them can differ by a pixel from a rounded sum.
LONG Scaled(double design, double scale) { return static_cast<LONG>(std::lround(design * scale)); }

// A variable-pitch serif face gives 0x10 | 0x02 | 0x04 | 0x01 = 0x17. Fixed pitch is tested first,
// so a monospaced serif face reports FF_MODERN.
BYTE PitchAndFamily(const FaceMetrics& m) {
  const BYTE family = m.fixed_pitch ? FF_MODERN : m.serif ? FF_ROMAN : FF_SWISS;
  return static_cast<BYTE>(family | TMPF_VECTOR | TMPF_TRUETYPE | (m.fixed_pitch ? 0 : TMPF_FIXED_PITCH));
}

// The metrics of a font object at its logical height; false when it has no face.
bool ComputeMetrics(const FontObject& font, TEXTMETRICW* tm, float* em_out) {
  if (!font.face) return false;
  const FaceMetrics& m = platform::fonts::MetricsOf(*font.face);
  const LOGFONTW& lf = font.logfont;
  const float em = platform::gdi::EmForHeight(m, lf.lfHeight);
  // Pixels per design unit: an em of 16 over 2048 units is 0.0078125, so an ascent of 1900 units
  // becomes 14.84 and rounds to 15.
  const double scale = static_cast<double>(em) / m.units_per_em;
  *tm = TEXTMETRICW{};
  tm->tmAscent = Scaled(m.ascent, scale);
  // For a requested cell height the descent is the remainder after the rounded ascent, which makes
  // tmHeight equal lfHeight exactly: height 20 with ascent 16 leaves 4. Rounding both separately
  // could miss by a pixel.
  tm->tmDescent = lf.lfHeight > 0 ? lf.lfHeight - tm->tmAscent : Scaled(m.descent, scale);
  tm->tmHeight = tm->tmAscent + tm->tmDescent;
  tm->tmInternalLeading = std::max<LONG>(0, tm->tmHeight - static_cast<LONG>(std::lround(em)));
  // Line spacing is rounded separately from the cell height, so the difference could come out at
  // -1 for a face without external leading; the clamp keeps it at 0.
  tm->tmExternalLeading = std::max<LONG>(0, Scaled(m.line_spacing, scale) - tm->tmHeight);
  const double natural_average = m.avg_char_width * scale;
  // A requested width of 10 against a natural average of 8 stretches by 1.25, which widens
  // tmMaxCharWidth in proportion. The second test avoids dividing by zero for a face that reports
  // no average width.
  const double stretch = lf.lfWidth > 0 && natural_average > 0 ? lf.lfWidth / natural_average : 1.0;
  tm->tmAveCharWidth = lf.lfWidth > 0 ? lf.lfWidth : static_cast<LONG>(std::lround(natural_average));
  tm->tmMaxCharWidth = Scaled(m.max_advance, scale * stretch);
  // A weight the caller named is reported as requested; only FW_DONTCARE falls back to the weight
  // the face draws with.
  tm->tmWeight = lf.lfWeight == FW_DONTCARE ? platform::fonts::WeightOf(*font.face) : lf.lfWeight;
  tm->tmDigitizedAspectX = 96;
  tm->tmDigitizedAspectY = 96;
  tm->tmFirstChar = m.first_char;
  tm->tmLastChar = m.last_char;
  tm->tmDefaultChar = m.first_char;
  tm->tmBreakChar = u' ';
  tm->tmItalic = platform::fonts::ItalicOf(*font.face) ? 255 : 0;
  tm->tmUnderlined = lf.lfUnderline ? 255 : 0;
  tm->tmStruckOut = lf.lfStrikeOut ? 255 : 0;
  tm->tmPitchAndFamily = PitchAndFamily(m);
  tm->tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : lf.lfCharSet;
  if (em_out) *em_out = em;
  return true;
}

TEXTMETRICA Narrow(const TEXTMETRICW& w) {
  TEXTMETRICA a{};
  // The eleven LONG members before tmFirstChar have the same order and size in both structures, so
  // one copy of 44 bytes covers them. From there on the character members differ in width and must
  // be converted singly.
  std::memcpy(&a, &w, offsetof(TEXTMETRICW, tmFirstChar));
  // Clamps rather than truncates: a last character of 0xFFFF becomes 0xFF, while a plain cast
  // would turn 0x0120 into 0x20.
  a.tmFirstChar = static_cast<BYTE>(std::min<int>(w.tmFirstChar, 0xFF));
  a.tmLastChar = static_cast<BYTE>(std::min<int>(w.tmLastChar, 0xFF));
  a.tmDefaultChar = static_cast<BYTE>(std::min<int>(w.tmDefaultChar, 0xFF));
  a.tmBreakChar = static_cast<BYTE>(w.tmBreakChar);
  a.tmItalic = w.tmItalic;
  a.tmUnderlined = w.tmUnderlined;
  a.tmStruckOut = w.tmStruckOut;
  a.tmPitchAndFamily = w.tmPitchAndFamily;
  a.tmCharSet = w.tmCharSet;
  return a;
}

// Names in the narrow form: ASCII as is, anything else as '?'.
std::string NarrowName(std::u16string_view name) {
  std::string out;
  // Each UTF-16 unit yields exactly one byte, so a surrogate pair becomes two question marks and
  // the length stays that of the wide name.
  for (const char16_t c : name) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

void FillOutline(const FaceMetrics& m, const TEXTMETRICW& tm, double scale, OUTLINETEXTMETRICA* o) {
  o->otmTextMetrics = Narrow(tm);
  // Relies on PANOSE being ten consecutive BYTE members in the same order as the array.
  std::copy(m.panose, m.panose + 10, reinterpret_cast<BYTE*>(&o->otmPanoseNumber));
  o->otmfsSelection = m.fs_selection;
  o->otmfsType = m.fs_type;
  o->otmsCharSlopeRise = m.italic_angle == 0 ? 1 : 100;
  // Dividing by 1800 turns tenths of a degree into radians. An angle of 120 (12 degrees) has a
  // tangent of about 0.2126, giving a run of 21 for the rise of 100; an upright face is 0 over 1.
  o->otmsCharSlopeRun = m.italic_angle == 0 ? 0 : static_cast<INT>(std::lround(100 * std::tan(m.italic_angle * 3.14159265358979 / 1800.0)));
  o->otmItalicAngle = m.italic_angle;
  o->otmEMSquare = static_cast<UINT>(m.units_per_em);
  o->otmAscent = Scaled(m.hhea_ascent, scale);
  o->otmDescent = -Scaled(m.hhea_descent, scale);
  o->otmLineGap = static_cast<UINT>(Scaled(m.hhea_line_gap, scale));
  o->otmsCapEmHeight = static_cast<UINT>(Scaled(m.cap_height, scale));
  o->otmsXHeight = static_cast<UINT>(Scaled(m.x_height, scale));
  o->otmrcFontBox = RECT{Scaled(m.bbox_left, scale), Scaled(m.bbox_top, scale), Scaled(m.bbox_right, scale),
                         Scaled(m.bbox_bottom, scale)};
  // The Mac values repeat the three scaled just above, so those must be assigned first.
  o->otmMacAscent = o->otmAscent;
  o->otmMacDescent = o->otmDescent;
  o->otmMacLineGap = o->otmLineGap;
  o->otmusMinimumPPEM = 9;
  o->otmptSubscriptSize = POINT{Scaled(m.subscript_x, scale), Scaled(m.subscript_y, scale)};
  o->otmptSubscriptOffset = POINT{Scaled(m.subscript_offset_x, scale), Scaled(m.subscript_offset_y, scale)};
  o->otmptSuperscriptSize = POINT{Scaled(m.superscript_x, scale), Scaled(m.superscript_y, scale)};
  o->otmptSuperscriptOffset = POINT{Scaled(m.superscript_offset_x, scale), Scaled(m.superscript_offset_y, scale)};
  o->otmsStrikeoutSize = static_cast<UINT>(Scaled(m.strikeout_size, scale));
  o->otmsStrikeoutPosition = Scaled(m.strikeout_position, scale);
  o->otmsUnderscoreSize = Scaled(m.underline_size, scale);
  o->otmsUnderscorePosition = Scaled(m.underline_position, scale);
}

}  // namespace

namespace platform::gdi {
// The em pointer may be null, but metrics is written without a check. On false neither has been
// touched.
bool MetricsOfFont(const FontObject& font, TEXTMETRICW* metrics, float* em) {
  return ComputeMetrics(font, metrics, em);
}

int TextWidth(const FontObject& font, std::u16string_view text) {
  TEXTMETRICW tm{};
  float em = 0.0f;
  if (!ComputeMetrics(font, &tm, &em)) return 0;
  // Advances are summed as floats and rounded once at the end, so converting to int adds no error
  // per character.
  float width = 0.0f;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t ch = text[i];
    // Joins a surrogate pair into one code point, and the ++i consumes its low half: D83D DE00
    // gives 0x10000 + 0xF400 + 0x200 = 0x1F600. An unpaired surrogate is measured as it stands.
    if (ch >= 0xD800 && ch < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      ch = 0x10000 + ((ch - 0xD800) << 10) + (text[++i] - 0xDC00);
    width += platform::fonts::Advance(*font.face, ch, em, true);
  }
  return static_cast<int>(std::lround(width));
}
}  // namespace platform::gdi

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int length, SIZE* size) {
  const FontObject* const font = platform::gdi::SelectedFont(dc);
  TEXTMETRICW tm{};
  // ComputeMetrics comes last because it needs a valid font. A null text is accepted when length
  // is 0, and the result is then width 0 with the full cell height.
  if (!font || !size || (length > 0 && !text) || length < 0 || !ComputeMetrics(*font, &tm, nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  size->cx = platform::gdi::TextWidth(*font, std::u16string_view(text ? text : u"", static_cast<std::size_t>(length)));
  size->cy = tm.tmHeight;
  return TRUE;
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size) {
  // Checked before converting, because MultiByteToWideChar reads a length of -1 as a terminated
  // string.
  if (length < 0 || (length > 0 && !text)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string wide;
  if (length > 0) {
    // The first call only counts the units, the second fills the buffer. Multi-byte characters can
    // make the wide text shorter than the byte count, so its own size is passed on. A failed
    // conversion is measured as empty text.
    const int units = MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
    wide.resize(static_cast<std::size_t>(std::max(units, 0)));
    if (units > 0) MultiByteToWideChar(CP_ACP, 0, text, length, wide.data(), units);
  }
  return GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), size);
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) {
  const FontObject* const font = platform::gdi::SelectedFont(dc);
  if (!font || !metrics || !ComputeMetrics(*font, metrics, nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

int GetTextFaceW(HDC dc, int count, LPWSTR face) {
  const FontObject* const font = platform::gdi::SelectedFont(dc);
  if (!font || !font->face) return 0;
  // This is the name of the face actually resolved, which may differ from the lfFaceName requested
  // when a substitute was picked.
  const std::u16string& name = platform::fonts::MetricsOf(*font->face).family;
  if (!face) return static_cast<int>(name.size()) + 1;
  if (count <= 0) return 0;
  // Keeps one unit for the terminator: with count 5, "Arial" is cut to "Aria" and the result is 5.
  const int copied = std::min<int>(count - 1, static_cast<int>(name.size()));
  std::copy(name.begin(), name.begin() + copied, face);
  face[copied] = u'\0';
  return copied + 1;
}

UINT GetOutlineTextMetricsA(HDC dc, UINT size, OUTLINETEXTMETRICA* metrics) {
  const FontObject* const font = platform::gdi::SelectedFont(dc);
  TEXTMETRICW tm{};
  float em = 0.0f;
  if (!font || !ComputeMetrics(*font, &tm, &em)) return 0;
  const FaceMetrics& m = platform::fonts::MetricsOf(*font->face);
  const std::string names[4] = {NarrowName(m.family), NarrowName(m.family), NarrowName(m.style),
                                NarrowName(m.full_name)};
  UINT needed = sizeof(OUTLINETEXTMETRICA);
  // Each name takes its length plus a terminator: family and face "Arial", style "Regular" and
  // full name "Arial" add 6 + 6 + 8 + 6 = 26 bytes to the structure.
  for (const std::string& name : names) needed += static_cast<UINT>(name.size()) + 1;
  if (!metrics) return needed;
  if (size < sizeof(OUTLINETEXTMETRICA)) return 0;

  // The complete result is assembled here first, so a smaller caller buffer simply receives its
  // leading bytes. The fixed structure is then whole, the names may be cut, and otmSize still
  // tells the full need.
  std::vector<BYTE> block(needed, 0);
  auto* const o = reinterpret_cast<OUTLINETEXTMETRICA*>(block.data());
  o->otmSize = needed;
  FillOutline(m, tm, static_cast<double>(em) / m.units_per_em, o);
  std::size_t offset = sizeof(OUTLINETEXTMETRICA);
  LPSTR* const fields[4] = {&o->otmpFamilyName, &o->otmpFaceName, &o->otmpStyleName, &o->otmpFullName};
  for (int i = 0; i < 4; ++i) {
    *fields[i] = reinterpret_cast<LPSTR>(offset);  // offsets from the start, as GDI stores them
    // The extra byte copies the terminator, in step with the sizes added to needed above; both
    // must change together or the copy would overrun the block.
    std::memcpy(block.data() + offset, names[i].c_str(), names[i].size() + 1);
    offset += names[i].size() + 1;
  }
  const UINT written = std::min(size, needed);
  std::memcpy(metrics, block.data(), written);
  return written;
}
