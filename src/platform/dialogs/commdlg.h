// The common font dialog (comdlg32's ChooseFontW), drawn by our own dialog manager: the
// installed families in a list (each offered once; with CF_TTONLY or CF_SCALABLEONLY only
// scalable TrueType and OpenType faces, never vertical "@" names), the chosen face's styles,
// the sizes, the script, a sample, OK and Cancel. Its template id is platform::kFontDialogId,
// by which tests script it.
#pragma once

#include <string>

#include "platform/gdi/gdi.h"
#include "platform/kernel/types.h"

using LPCFHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct CHOOSEFONTW {
  DWORD lStructSize;
  HWND hwndOwner;
  HDC hDC;
  LOGFONTW* lpLogFont;
  INT iPointSize;  // tenths of a point, filled on OK
  DWORD Flags;
  COLORREF rgbColors;
  LPARAM lCustData;
  LPCFHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
  HINSTANCE hInstance;
  LPWSTR lpszStyle;  // with CF_USESTYLE: the chosen style's name (LF_FACESIZE units)
  WORD nFontType;
  WORD wReserved;
  INT nSizeMin;
  INT nSizeMax;
};

constexpr DWORD CF_SCREENFONTS = 0x00000001;
constexpr DWORD CF_PRINTERFONTS = 0x00000002;
constexpr DWORD CF_BOTH = CF_SCREENFONTS | CF_PRINTERFONTS;
constexpr DWORD CF_SHOWHELP = 0x00000004;
constexpr DWORD CF_ENABLEHOOK = 0x00000008;  // lpfnHook sees every message of the dialog first
constexpr DWORD CF_ENABLETEMPLATE = 0x00000010;
constexpr DWORD CF_ENABLETEMPLATEHANDLE = 0x00000020;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;  // preselect face, style and size of *lpLogFont
constexpr DWORD CF_USESTYLE = 0x00000080;
constexpr DWORD CF_EFFECTS = 0x00000100;
constexpr DWORD CF_APPLY = 0x00000200;
constexpr DWORD CF_ANSIONLY = 0x00000400;
constexpr DWORD CF_SCRIPTSONLY = CF_ANSIONLY;
constexpr DWORD CF_NOVECTORFONTS = 0x00000800;
constexpr DWORD CF_NOOEMFONTS = CF_NOVECTORFONTS;
constexpr DWORD CF_NOSIMULATIONS = 0x00001000;
constexpr DWORD CF_LIMITSIZE = 0x00002000;
constexpr DWORD CF_FIXEDPITCHONLY = 0x00004000;
constexpr DWORD CF_WYSIWYG = 0x00008000;
constexpr DWORD CF_FORCEFONTEXIST = 0x00010000;
constexpr DWORD CF_SCALABLEONLY = 0x00020000;
constexpr DWORD CF_TTONLY = 0x00040000;
constexpr DWORD CF_NOFACESEL = 0x00080000;
constexpr DWORD CF_NOSTYLESEL = 0x00100000;
constexpr DWORD CF_NOSIZESEL = 0x00200000;
constexpr DWORD CF_SELECTSCRIPT = 0x00400000;
constexpr DWORD CF_NOSCRIPTSEL = 0x00800000;
constexpr DWORD CF_NOVERTFONTS = 0x01000000;

constexpr WORD BOLD_FONTTYPE = 0x0100;
constexpr WORD ITALIC_FONTTYPE = 0x0200;
constexpr WORD REGULAR_FONTTYPE = 0x0400;
constexpr WORD SCREEN_FONTTYPE = 0x2000;

// The dialog's controls.
constexpr int kFontFaceList = 1136;    // cmb1
constexpr int kFontStyleList = 1137;   // cmb2
constexpr int kFontSizeList = 1138;    // cmb3
constexpr int kFontScriptList = 1140;  // cmb5
constexpr int kFontSample = 1092;      // stc5

// CommDlgExtendedError's answers.
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD CDERR_NOHOOK = 0x000B;
constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
constexpr DWORD CFERR_NOFONTS = 0x2001;

// TRUE when the user chose a font with OK: *lpLogFont gets the face, weight and italic of the
// chosen style and the height of the chosen size at 96 DPI (negative: the em), iPointSize and
// nFontType are filled. FALSE on Cancel (CommDlgExtendedError answers 0) or on a failure.
BOOL ChooseFontW(CHOOSEFONTW* choose);
DWORD CommDlgExtendedError();

namespace platform {
inline constexpr WORD kFontDialogId = 1543;
}  // namespace platform

namespace platform::test {
// The next ChooseFontW fails at once with this error (0: none).
void FailNextFontDialog(DWORD error);
}  // namespace platform::test
