// GDI+ flat calls for text: start-up, fonts and families, string formats, measuring, character
// ranges and regions, and drawing text into memory bitmaps. Only what the engine calls exists.
// Every call returns a status (Gdiplus::Ok = 0 on success); before GdiplusStartup and after the
// last GdiplusShutdown the calls that make or use objects return GdiplusNotInitialized.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/kernel/types.h"

namespace Gdiplus {

using REAL = float;
using ARGB = DWORD;
using PixelFormat = INT;
using GraphicsState = UINT;

enum Status : INT {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  Aborted = 9,
  FileNotFound = 10,
  ValueOverflow = 11,
  AccessDenied = 12,
  UnknownImageFormat = 13,
  FontFamilyNotFound = 14,
  FontStyleNotFound = 15,
  NotTrueTypeFont = 16,
  UnsupportedGdiplusVersion = 17,
  GdiplusNotInitialized = 18,
  PropertyNotFound = 19,
  PropertyNotSupported = 20,
  ProfileNotFound = 21,
};

enum Unit : INT {
  UnitWorld = 0,
  UnitDisplay = 1,
  UnitPixel = 2,
  UnitPoint = 3,
  UnitInch = 4,
  UnitDocument = 5,
  UnitMillimeter = 6,
};

enum FontStyle : INT {
  FontStyleRegular = 0,
  FontStyleBold = 1,
  FontStyleItalic = 2,
  FontStyleBoldItalic = 3,
  FontStyleUnderline = 4,
  FontStyleStrikeout = 8,
};

enum TextRenderingHint : INT {
  TextRenderingHintSystemDefault = 0,
  TextRenderingHintSingleBitPerPixelGridFit = 1,
  TextRenderingHintSingleBitPerPixel = 2,
  TextRenderingHintAntiAliasGridFit = 3,
  TextRenderingHintAntiAlias = 4,
  TextRenderingHintClearTypeGridFit = 5,
};

enum SmoothingMode : INT {
  SmoothingModeInvalid = -1,
  SmoothingModeDefault = 0,
  SmoothingModeHighSpeed = 1,
  SmoothingModeHighQuality = 2,
  SmoothingModeNone = 3,
  SmoothingModeAntiAlias = 4,
};

enum StringAlignment : INT {
  StringAlignmentNear = 0,
  StringAlignmentCenter = 1,
  StringAlignmentFar = 2,
};

enum StringFormatFlags : INT {
  StringFormatFlagsDirectionRightToLeft = 0x0001,
  StringFormatFlagsDirectionVertical = 0x0002,
  StringFormatFlagsNoFitBlackBox = 0x0004,
  StringFormatFlagsDisplayFormatControl = 0x0020,
  StringFormatFlagsNoFontFallback = 0x0400,
  StringFormatFlagsMeasureTrailingSpaces = 0x0800,
  StringFormatFlagsNoWrap = 0x1000,
  StringFormatFlagsLineLimit = 0x2000,
  StringFormatFlagsNoClip = 0x4000,
};

enum FlushIntention : INT {
  FlushIntentionFlush = 0,
  FlushIntentionSync = 1,
};

enum ImageLockMode : UINT {
  ImageLockModeRead = 0x0001,
  ImageLockModeWrite = 0x0002,
  ImageLockModeUserInputBuf = 0x0004,
};

constexpr PixelFormat PixelFormat16bppRGB565 = 0x00021005;
constexpr PixelFormat PixelFormat24bppRGB = 0x00021808;
constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;
constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;
constexpr PixelFormat PixelFormat32bppPARGB = 0x000E200B;

// Bits per pixel of a pixel format, as encoded in its second byte.
constexpr UINT GetPixelFormatSize(PixelFormat format) { return (static_cast<UINT>(format) >> 8) & 0xFF; }

using DebugEventProc = void (*)(INT level, char* message);

struct GdiplusStartupInput {
  UINT32 GdiplusVersion = 1;
  DebugEventProc DebugEventCallback = nullptr;
  BOOL SuppressBackgroundThread = FALSE;
  BOOL SuppressExternalCodecs = FALSE;
};

struct GdiplusStartupOutput {
  void* NotificationHook;
  void* NotificationUnhook;
};

struct RectF {
  REAL X;
  REAL Y;
  REAL Width;
  REAL Height;
};

struct Rect {
  INT X;
  INT Y;
  INT Width;
  INT Height;
};

struct CharacterRange {
  INT First;
  INT Length;
};

struct BitmapData {
  UINT Width;
  UINT Height;
  INT Stride;
  Gdiplus::PixelFormat PixelFormat;
  void* Scan0;
  UINT_PTR Reserved;
};

}  // namespace Gdiplus

using GpStatus = Gdiplus::Status;
using GpUnit = Gdiplus::Unit;
using GpRectF = Gdiplus::RectF;
using GpRect = Gdiplus::Rect;

// Opaque GDI+ objects; a solid fill is a brush, a bitmap is an image.
struct GpGraphics;
struct GpFont;
struct GpFontFamily;
struct GpFontCollection;
struct GpStringFormat;
struct GpRegion;
struct GpImage;
struct GpBitmap;
struct GpBrush;
struct GpSolidFill;

// ---- Start-up ----------------------------------------------------------------------------------
GpStatus GdiplusStartup(ULONG_PTR* token, const Gdiplus::GdiplusStartupInput* input,
                        Gdiplus::GdiplusStartupOutput* output);
void GdiplusShutdown(ULONG_PTR token);
void* GdipAlloc(std::size_t size);
void GdipFree(void* memory);

// ---- Brushes -----------------------------------------------------------------------------------
GpStatus GdipCreateSolidFill(Gdiplus::ARGB color, GpSolidFill** brush);
GpStatus GdipGetSolidFillColor(GpSolidFill* brush, Gdiplus::ARGB* color);
GpStatus GdipDeleteBrush(GpBrush* brush);
GpStatus GdipDeleteBrush(GpSolidFill* brush);

// ---- Font families and fonts -------------------------------------------------------------------
// Fails with FontFamilyNotFound unless a family of exactly that name (case ignored) is installed.
GpStatus GdipCreateFontFamilyFromName(const WCHAR* name, GpFontCollection* collection, GpFontFamily** family);
GpStatus GdipDeleteFontFamily(GpFontFamily* family);
GpStatus GdipGetFamilyName(const GpFontFamily* family, WCHAR name[LF_FACESIZE], LANGID language);
GpStatus GdipIsStyleAvailable(const GpFontFamily* family, INT style, BOOL* available);
GpStatus GdipGetEmHeight(const GpFontFamily* family, INT style, UINT16* em_height);
GpStatus GdipGetCellAscent(const GpFontFamily* family, INT style, UINT16* ascent);
GpStatus GdipGetCellDescent(const GpFontFamily* family, INT style, UINT16* descent);
GpStatus GdipGetLineSpacing(const GpFontFamily* family, INT style, UINT16* spacing);

GpStatus GdipCreateFont(const GpFontFamily* family, Gdiplus::REAL size, INT style, INT unit, GpFont** font);
// A face that is not installed is replaced by the system's substitute, as GDI maps it.
GpStatus GdipCreateFontFromLogfontW(HDC dc, const LOGFONTW* logfont, GpFont** font);
GpStatus GdipCreateFontFromDC(HDC dc, GpFont** font);
GpStatus GdipCloneFont(GpFont* font, GpFont** clone);
GpStatus GdipDeleteFont(GpFont* font);
GpStatus GdipGetFamily(GpFont* font, GpFontFamily** family);
GpStatus GdipGetFontStyle(GpFont* font, INT* style);
GpStatus GdipGetFontSize(GpFont* font, Gdiplus::REAL* size);
GpStatus GdipGetFontUnit(GpFont* font, GpUnit* unit);
// Line spacing in the graphics' units (in pixels when graphics is null).
GpStatus GdipGetFontHeight(const GpFont* font, const GpGraphics* graphics, Gdiplus::REAL* height);
GpStatus GdipGetFontHeightGivenDPI(const GpFont* font, Gdiplus::REAL dpi, Gdiplus::REAL* height);
GpStatus GdipGetLogFontW(GpFont* font, GpGraphics* graphics, LOGFONTW* logfont);

// ---- String formats ----------------------------------------------------------------------------
GpStatus GdipCreateStringFormat(INT flags, LANGID language, GpStringFormat** format);
// A new format without the padding GDI+ leaves around measured and drawn text.
GpStatus GdipStringFormatGetGenericTypographic(GpStringFormat** format);
GpStatus GdipStringFormatGetGenericDefault(GpStringFormat** format);
GpStatus GdipCloneStringFormat(const GpStringFormat* format, GpStringFormat** clone);
GpStatus GdipDeleteStringFormat(GpStringFormat* format);
GpStatus GdipSetStringFormatFlags(GpStringFormat* format, INT flags);
GpStatus GdipGetStringFormatFlags(const GpStringFormat* format, INT* flags);
GpStatus GdipSetStringFormatAlign(GpStringFormat* format, Gdiplus::StringAlignment align);
GpStatus GdipSetStringFormatLineAlign(GpStringFormat* format, Gdiplus::StringAlignment align);
GpStatus GdipSetStringFormatMeasurableCharacterRanges(GpStringFormat* format, INT count,
                                                      const Gdiplus::CharacterRange* ranges);
GpStatus GdipGetStringFormatMeasurableCharacterRangeCount(const GpStringFormat* format, INT* count);

// ---- Regions -----------------------------------------------------------------------------------
GpStatus GdipCreateRegion(GpRegion** region);  // the infinite region
GpStatus GdipCreateRegionRect(const GpRectF* rect, GpRegion** region);
GpStatus GdipCreateRegionRectI(const GpRect* rect, GpRegion** region);
GpStatus GdipDeleteRegion(GpRegion* region);
GpStatus GdipSetEmpty(GpRegion* region);
GpStatus GdipIsEmptyRegion(GpRegion* region, GpGraphics* graphics, BOOL* empty);
GpStatus GdipGetRegionBounds(GpRegion* region, GpGraphics* graphics, GpRectF* bounds);
GpStatus GdipGetRegionBoundsI(GpRegion* region, GpGraphics* graphics, GpRect* bounds);

// ---- Images and bitmaps ------------------------------------------------------------------------
// Without a buffer the bitmap owns zeroed pixels; stride 0 picks rows padded to 4 bytes.
GpStatus GdipCreateBitmapFromScan0(INT width, INT height, INT stride, Gdiplus::PixelFormat format,
                                   BYTE* scan0, GpBitmap** bitmap);
// A 32-bit ARGB copy of the icon's picture; InvalidParameter for an unknown icon.
GpStatus GdipCreateBitmapFromHICON(HICON icon, GpBitmap** bitmap);
GpStatus GdipDisposeImage(GpImage* image);
GpStatus GdipDisposeImage(GpBitmap* bitmap);
GpStatus GdipGetImageWidth(GpImage* image, UINT* width);
GpStatus GdipGetImageHeight(GpImage* image, UINT* height);
GpStatus GdipGetImagePixelFormat(GpImage* image, Gdiplus::PixelFormat* format);
GpStatus GdipGetImageWidth(GpBitmap* bitmap, UINT* width);
GpStatus GdipGetImageHeight(GpBitmap* bitmap, UINT* height);
GpStatus GdipGetImagePixelFormat(GpBitmap* bitmap, Gdiplus::PixelFormat* format);
// The rectangle may be null (the whole bitmap). A format other than the bitmap's is converted.
GpStatus GdipBitmapLockBits(GpBitmap* bitmap, const GpRect* rect, UINT flags, Gdiplus::PixelFormat format,
                            Gdiplus::BitmapData* data);
GpStatus GdipBitmapUnlockBits(GpBitmap* bitmap, Gdiplus::BitmapData* data);
GpStatus GdipBitmapGetPixel(GpBitmap* bitmap, INT x, INT y, Gdiplus::ARGB* color);

// ---- Graphics ----------------------------------------------------------------------------------
// Graphics on a window or a DC measure only; drawing on them returns NotImplemented, except
// images on the DC a window is painted with.
GpStatus GdipCreateFromHWND(HWND window, GpGraphics** graphics);
GpStatus GdipCreateFromHDC(HDC dc, GpGraphics** graphics);
GpStatus GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics);
GpStatus GdipGetImageGraphicsContext(GpBitmap* bitmap, GpGraphics** graphics);
GpStatus GdipDeleteGraphics(GpGraphics* graphics);
GpStatus GdipSetTextRenderingHint(GpGraphics* graphics, Gdiplus::TextRenderingHint hint);
GpStatus GdipGetTextRenderingHint(GpGraphics* graphics, Gdiplus::TextRenderingHint* hint);
GpStatus GdipSetSmoothingMode(GpGraphics* graphics, Gdiplus::SmoothingMode mode);
GpStatus GdipGetSmoothingMode(GpGraphics* graphics, Gdiplus::SmoothingMode* mode);
GpStatus GdipSetPageUnit(GpGraphics* graphics, GpUnit unit);
GpStatus GdipGetPageUnit(GpGraphics* graphics, GpUnit* unit);
GpStatus GdipSetPageScale(GpGraphics* graphics, Gdiplus::REAL scale);
GpStatus GdipGetPageScale(GpGraphics* graphics, Gdiplus::REAL* scale);
GpStatus GdipFlush(GpGraphics* graphics, Gdiplus::FlushIntention intention);
GpStatus GdipGraphicsClear(GpGraphics* graphics, Gdiplus::ARGB color);
GpStatus GdipFillRectangleI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width, INT height);
GpStatus GdipFillRectangleI(GpGraphics* graphics, GpSolidFill* brush, INT x, INT y, INT width, INT height);
GpStatus GdipFillRectangle(GpGraphics* graphics, GpBrush* brush, Gdiplus::REAL x, Gdiplus::REAL y,
                           Gdiplus::REAL width, Gdiplus::REAL height);

// The image scaled into the rectangle (each pixel the average of the part of the image it
// covers), blended by its alpha. On a DC's graphics it reaches the DC's pixels only when the DC
// paints a window (a WM_DRAWITEM's); elsewhere NotImplemented. A rectangle without area draws
// nothing.
GpStatus GdipDrawImageRectI(GpGraphics* graphics, GpImage* image, INT x, INT y, INT width, INT height);
GpStatus GdipDrawImageRectI(GpGraphics* graphics, GpBitmap* image, INT x, INT y, INT width, INT height);

// ---- Text --------------------------------------------------------------------------------------
// length -1 means up to the terminator. A layout rectangle of width and height 0 sets no limit;
// otherwise text wraps at its width and, unless the format says NoClip, is clipped to it.
GpStatus GdipDrawString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                        const GpRectF* layout, const GpStringFormat* format, const GpBrush* brush);
GpStatus GdipDrawString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                        const GpRectF* layout, const GpStringFormat* format, const GpSolidFill* brush);
GpStatus GdipMeasureString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                           const GpRectF* layout, const GpStringFormat* format, GpRectF* bounds,
                           INT* codepoints_fitted, INT* lines_filled);
// Sets each of the format's measurable ranges' regions: the cells of its characters (empty for
// a range of trailing white space unless the format measures trailing spaces).
GpStatus GdipMeasureCharacterRanges(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                                    const GpRectF& layout, const GpStringFormat* format, INT region_count,
                                    GpRegion** regions);

namespace platform::test {
// Makes every later GdiplusStartup return this status (Ok restores normal start-up).
void SetGdiplusStartupStatus(Gdiplus::Status status);
}  // namespace platform::test
