// Font-family enumeration over the installed fonts: one entry per family, or one per style of
// a named family. TrueType and OpenType outlines are TrueType fonts, bitmap fonts raster ones.
#include <algorithm>
#include <set>

#include "platform/gdi/gdi_internal.h"

namespace {

using platform::fonts::InstalledFont;

// Truncates to capacity - 1 units so the terminator always fits; capacity must therefore be at
// least 1. With 32, a 40-unit name keeps its first 31.
void CopyName(std::u16string_view name, WCHAR* target, std::size_t capacity) {
  const std::size_t n = std::min(name.size(), capacity - 1);
  std::copy(name.begin(), name.begin() + n, target);
  target[n] = u'\0';
}

int Enumerate(std::u16string_view family, BYTE charset, FONTENUMPROCW proc, LPARAM lparam) {
  if (!proc) return 0;
  // Stays 1 when no font matches, so a caller can tell that apart from a callback that stopped
  // with 0.
  int last = 1;
  std::set<std::u16string> families_seen;
  for (const InstalledFont& font : platform::fonts::ListInstalledFonts()) {
    if (family.empty()) {
      // The first listed font of a family stands for the whole family, and its style and weight
      // are what the callback sees.
      if (!families_seen.insert(font.family).second) continue;
    } else if (!platform::fonts::SameFaceName(font.family, family)) {
      continue;
    }
    ENUMLOGFONTEXW entry{};
    LOGFONTW& lf = entry.elfLogFont;
    lf.lfWeight = font.weight;
    lf.lfItalic = font.italic ? 255 : 0;
    // The caller's character set is echoed in the entry, except that DEFAULT_CHARSET is reported
    // as ANSI_CHARSET.
    lf.lfCharSet = charset == DEFAULT_CHARSET ? ANSI_CHARSET : charset;
    lf.lfPitchAndFamily = static_cast<BYTE>(font.fixed_pitch ? (FIXED_PITCH | FF_MODERN) : (VARIABLE_PITCH | FF_SWISS));
    CopyName(font.family, lf.lfFaceName, LF_FACESIZE);
    CopyName(font.family + u" " + font.style, entry.elfFullName, LF_FULLFACESIZE);
    CopyName(font.style, entry.elfStyle, LF_FACESIZE);
    CopyName(u"Western", entry.elfScript, LF_FACESIZE);
    NEWTEXTMETRICW metrics{};
    metrics.tm.tmWeight = font.weight;
    metrics.tm.tmItalic = lf.lfItalic;
    metrics.tm.tmCharSet = lf.lfCharSet;
    // A scalable variable-pitch TrueType font gives 0x20 | 0x02 | 0x04 | 0x01 = 0x27, a
    // fixed-pitch one 0x30 | 0x02 | 0x04 = 0x36.
    metrics.tm.tmPitchAndFamily =
        static_cast<BYTE>((font.fixed_pitch ? FF_MODERN : FF_SWISS) | (font.scalable ? TMPF_VECTOR : 0) |
                          (font.truetype ? TMPF_TRUETYPE : 0) | (font.fixed_pitch ? 0 : TMPF_FIXED_PITCH));
    const DWORD type = font.truetype ? TRUETYPE_FONTTYPE : font.scalable ? 0 : RASTER_FONTTYPE;
    // Both pointers address the first member of a larger local structure, which the callback may
    // cast back to. They die with this iteration, so the callback must copy what it keeps.
    last = proc(&entry.elfLogFont, &metrics.tm, type, lparam);
    if (last == 0) break;
  }
  return last;
}

}  // namespace

int EnumFontFamiliesW(HDC, LPCWSTR family, FONTENUMPROCW proc, LPARAM lparam) {
  // A string_view cannot be built from a null pointer, so null becomes the empty name, which
  // selects every family.
  const std::u16string_view name = family ? std::u16string_view(family) : std::u16string_view();
  return Enumerate(name, DEFAULT_CHARSET, proc, lparam);
}

int EnumFontFamiliesExW(HDC, const LOGFONTW* font, FONTENUMPROCW proc, LPARAM lparam, DWORD) {
  if (!font) return 0;
  return Enumerate(platform::gdi::FaceName(*font), font->lfCharSet, proc, lparam);
}
