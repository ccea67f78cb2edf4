// Whether a face counts as installed: the screen enumerates at least one family of its name.
#include "tlib/fonts/font_description.h"

namespace {
int NoteFamilySeen(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM seen) {
  *reinterpret_cast<bool*>(seen) = true;
  return 1;
}
}  // namespace

bool IsFontFamilyInstalled(HDC dc, const WCHAR* face) {
  bool seen = false;
  EnumFontFamiliesW(dc, face, NoteFamilySeen, reinterpret_cast<LPARAM>(&seen));
  return seen;
}
