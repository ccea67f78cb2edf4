// GDI fonts and device contexts: logical fonts, text metrics and font-family enumeration,
// answered from the fonts installed on this machine. No drawing through GDI exists here;
// text is drawn through the GDI+ calls of platform/gdi/gdiplus.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/types.h"

// ---- Logical fonts -----------------------------------------------------------------------------
constexpr int LF_FACESIZE = 32;
constexpr int LF_FULLFACESIZE = 64;

struct LOGFONTW {
  LONG lfHeight;  // < 0: character (em) height; > 0: cell height; 0: default size
  LONG lfWidth;   // average character width; 0 = the face's own proportions
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;  // 0 = FW_NORMAL
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONTW) == 92);

constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_THIN = 100;
constexpr LONG FW_LIGHT = 300;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_MEDIUM = 500;
constexpr LONG FW_SEMIBOLD = 600;
constexpr LONG FW_BOLD = 700;
constexpr LONG FW_HEAVY = 900;

constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE SHIFTJIS_CHARSET = 128;
constexpr BYTE HANGUL_CHARSET = 129;
constexpr BYTE GB2312_CHARSET = 134;
constexpr BYTE CHINESEBIG5_CHARSET = 136;

constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DRAFT_QUALITY = 1;
constexpr BYTE PROOF_QUALITY = 2;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE CLEARTYPE_QUALITY = 5;

constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
constexpr BYTE FF_SCRIPT = 0x40;
constexpr BYTE FF_DECORATIVE = 0x50;

// Bits of tmPitchAndFamily. TMPF_FIXED_PITCH is set for variable-pitch faces, as GDI does.
constexpr BYTE TMPF_FIXED_PITCH = 0x01;
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_DEVICE = 0x08;
constexpr BYTE TMPF_TRUETYPE = 0x04;

// ---- Text metrics ------------------------------------------------------------------------------
struct TEXTMETRICW {
  LONG tmHeight;  // tmAscent + tmDescent
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;  // tmHeight minus the em height
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
static_assert(sizeof(TEXTMETRICW) == 60);

struct TEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
static_assert(sizeof(TEXTMETRICA) == 56);

struct PANOSE {
  BYTE bFamilyType;
  BYTE bSerifStyle;
  BYTE bWeight;
  BYTE bProportion;
  BYTE bContrast;
  BYTE bStrokeVariation;
  BYTE bArmStyle;
  BYTE bLetterform;
  BYTE bMidline;
  BYTE bXHeight;
};

// The four name members hold byte offsets from the start of the structure to the names,
// which follow the structure in the same buffer.
struct OUTLINETEXTMETRICA {
  UINT otmSize;
  TEXTMETRICA otmTextMetrics;
  BYTE otmFiller;
  PANOSE otmPanoseNumber;
  UINT otmfsSelection;
  UINT otmfsType;
  INT otmsCharSlopeRise;
  INT otmsCharSlopeRun;
  INT otmItalicAngle;
  UINT otmEMSquare;
  INT otmAscent;
  INT otmDescent;
  UINT otmLineGap;
  UINT otmsCapEmHeight;
  UINT otmsXHeight;
  RECT otmrcFontBox;
  INT otmMacAscent;
  INT otmMacDescent;
  UINT otmMacLineGap;
  UINT otmusMinimumPPEM;
  POINT otmptSubscriptSize;
  POINT otmptSubscriptOffset;
  POINT otmptSuperscriptSize;
  POINT otmptSuperscriptOffset;
  UINT otmsStrikeoutSize;
  INT otmsStrikeoutPosition;
  INT otmsUnderscoreSize;
  INT otmsUnderscorePosition;
  LPSTR otmpFamilyName;
  LPSTR otmpFaceName;
  LPSTR otmpStyleName;
  LPSTR otmpFullName;
};

// ---- Font enumeration --------------------------------------------------------------------------
struct ENUMLOGFONTEXW {
  LOGFONTW elfLogFont;
  WCHAR elfFullName[LF_FULLFACESIZE];
  WCHAR elfStyle[LF_FACESIZE];
  WCHAR elfScript[LF_FACESIZE];
};

struct NEWTEXTMETRICW {
  TEXTMETRICW tm;  // the members of TEXTMETRICW, in its order
  DWORD ntmFlags;
  UINT ntmSizeEM;
  UINT ntmCellHeight;
  UINT ntmAvgWidth;
};

constexpr DWORD RASTER_FONTTYPE = 0x0001;
constexpr DWORD DEVICE_FONTTYPE = 0x0002;
constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;

// The callback receives an ENUMLOGFONTEXW and a NEWTEXTMETRICW through the first two
// pointers; returning 0 stops the enumeration.
using FONTENUMPROCW = int (*)(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD font_type,
                              LPARAM lparam);

// ---- Calls -------------------------------------------------------------------------------------
// A null window gives the screen's device context. Every DC starts with the system font.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);

constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
// LOGPIXELSX and LOGPIXELSY: the dots per inch of the DC's window's monitor (the system's for
// a screen or memory DC). Any other index answers 0.
int GetDeviceCaps(HDC dc, int index);

HFONT CreateFontIndirectW(const LOGFONTW* font);
// Returns the object previously selected, or null for an invalid DC or object.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Fails for an object still selected into a DC.
BOOL DeleteObject(HGDIOBJ object);
// A font's LOGFONTW (the bytes copied, at most `size`); 0 for any other object.
int GetObjectW(HGDIOBJ object, int size, LPVOID out);
inline int GetObjectW(HFONT font, int size, LPVOID out) { return GetObjectW(reinterpret_cast<HGDIOBJ>(font), size, out); }
// Every GDI object converts to HGDIOBJ, as with the Windows headers.
inline HGDIOBJ SelectObject(HDC dc, HFONT font) { return SelectObject(dc, reinterpret_cast<HGDIOBJ>(font)); }
inline BOOL DeleteObject(HFONT font) { return DeleteObject(reinterpret_cast<HGDIOBJ>(font)); }

// ---- Colours, brushes and bitmaps --------------------------------------------------------------
// A DC keeps a text colour (black), a background colour (white) and a background mode
// (OPAQUE); the dialog layer's static texts and read-only fields paint with what their parent
// set on them while answering WM_CTLCOLORSTATIC. Brushes are solid colours; bitmaps are the
// program's bitmap resources (LoadImageW with IMAGE_BITMAP).
constexpr COLORREF RGB(BYTE red, BYTE green, BYTE blue) {
  return static_cast<COLORREF>(red) | static_cast<COLORREF>(green) << 8 | static_cast<COLORREF>(blue) << 16;
}
constexpr BYTE GetRValue(COLORREF colour) { return static_cast<BYTE>(colour & 0xFF); }
constexpr BYTE GetGValue(COLORREF colour) { return static_cast<BYTE>(colour >> 8 & 0xFF); }
constexpr BYTE GetBValue(COLORREF colour) { return static_cast<BYTE>(colour >> 16 & 0xFF); }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
// The previous value; CLR_INVALID (0 for the mode) for an invalid DC.
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
HBRUSH CreateSolidBrush(COLORREF colour);
inline BOOL DeleteObject(HBRUSH brush) { return DeleteObject(reinterpret_cast<HGDIOBJ>(brush)); }
inline BOOL DeleteObject(HBITMAP bitmap) { return DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap)); }

// ---- Regions ---------------------------------------------------------------------------------
// Rectangular regions only: what a window's region (SetWindowRgn) needs. A region a window has
// taken is the window's: DeleteObject refuses it.
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
HRGN CreateRectRgn(int left, int top, int right, int bottom);
// The region's bounding rectangle; NULLREGION for an empty one, RGN_ERROR for an unknown handle.
int GetRgnBox(HRGN region, RECT* rect);
inline BOOL DeleteObject(HRGN region) { return DeleteObject(reinterpret_cast<HGDIOBJ>(region)); }

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
// Width of the text in the selected font (grid-fitted advances) and the font's cell height.
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int length, SIZE* size);
// The narrow text is in the ANSI code page.
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size);
// Copies the selected face's name; returns the number of units copied including the
// terminator, or, with a null buffer, the length needed including the terminator.
int GetTextFaceW(HDC dc, int count, LPWSTR face);
// With a null buffer returns the size needed; otherwise fills at most size bytes and returns
// the size written, 0 on failure.
UINT GetOutlineTextMetricsA(HDC dc, UINT size, OUTLINETEXTMETRICA* metrics);

// A null or empty family enumerates one entry per family; otherwise one per style of it.
// Returns the last value of the callback, or 1 when nothing was enumerated.
int EnumFontFamiliesW(HDC dc, LPCWSTR family, FONTENUMPROCW proc, LPARAM lparam);
// Same, selected by font->lfFaceName (empty = every family) and font->lfCharSet.
int EnumFontFamiliesExW(HDC dc, const LOGFONTW* font, FONTENUMPROCW proc, LPARAM lparam, DWORD flags);

namespace platform::test {
// Makes a family count as not installed (presence checks, enumeration and GDI+ families fail;
// drawing with it picks a substitute) until called again with missing false.
void SetFontFamilyMissing(std::u16string_view family, bool missing);
// Solid brushes made and not deleted.
int LiveBrushCount();
// The files of every font the font engine can find.
std::vector<std::string> FontFiles();
}  // namespace platform::test
