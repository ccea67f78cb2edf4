// The objects behind the GDI+ handles, shared by the files of the GDI+ stand-in.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/font_engine.h"
#include "platform/gdi/gdiplus.h"

struct GpBrush {
  Gdiplus::ARGB color = 0;
  virtual ~GpBrush() = default;
};
struct GpSolidFill : GpBrush {};

struct GpFontFamily {
  std::u16string name;
  bool permanent = false;
};

struct GpFont {
  std::shared_ptr<const platform::fonts::Typeface> face;
  Gdiplus::REAL size = 0.0f;  // em size in `unit`
  Gdiplus::Unit unit = Gdiplus::UnitWorld;
  INT style = Gdiplus::FontStyleRegular;
  BYTE charset = DEFAULT_CHARSET;
  std::u16string family;
};

struct GpStringFormat {
  INT flags = 0;
  LANGID language = 0;
  Gdiplus::StringAlignment align = Gdiplus::StringAlignmentNear;
  Gdiplus::StringAlignment line_align = Gdiplus::StringAlignmentNear;
  bool typographic = false;  // no padding around the text
  bool permanent = false;    // a generic format: deleting it does nothing
  std::vector<Gdiplus::CharacterRange> ranges;
};

struct GpRegion {
  bool infinite = false;
  std::vector<Gdiplus::RectF> rects;
};

struct GpImage {
  virtual ~GpImage() = default;
};

struct GpBitmap : GpImage {
  INT width = 0;
  INT height = 0;
  INT stride = 0;
  Gdiplus::PixelFormat format = 0;
  std::vector<BYTE> owned;
  BYTE* pixels = nullptr;
  // The open lock, if any.
  bool locked = false;
  Gdiplus::Rect lock_rect{};
  UINT lock_flags = 0;
  std::vector<BYTE> lock_buffer;
};

struct GpGraphics {
  GpBitmap* target = nullptr;  // null: a window or DC graphics, used for measuring
  // On a DC that paints a window: a bitmap over the DC's pixels that images are drawn into,
  // inside the DC's clip (in those pixels), the DC's (0, 0) at the origin.
  std::unique_ptr<GpBitmap> surface;
  Gdiplus::Rect surface_clip{};
  INT origin_x = 0, origin_y = 0;
  Gdiplus::TextRenderingHint hint = Gdiplus::TextRenderingHintSystemDefault;
  Gdiplus::SmoothingMode smoothing = Gdiplus::SmoothingModeNone;
  Gdiplus::Unit page_unit = Gdiplus::UnitDisplay;
  Gdiplus::REAL page_scale = 1.0f;
};

namespace platform::gdiplus {

// Ok while GDI+ is started, GdiplusNotInitialized otherwise.
Gdiplus::Status Ready();

// Device pixels per world unit of a graphics (1 for a null graphics).
float DeviceScale(const GpGraphics* graphics);
// The font's em in device pixels on that graphics.
float EmPixels(const GpFont& font, const GpGraphics* graphics);

// Pixel access in any supported format; false for an unsupported one.
bool IsSupportedFormat(Gdiplus::PixelFormat format);
Gdiplus::ARGB LoadPixel(Gdiplus::PixelFormat format, const BYTE* pixel);
void StorePixel(Gdiplus::PixelFormat format, BYTE* pixel, Gdiplus::ARGB color);
// Source-over blend of color with extra coverage 0..255 onto one pixel of the bitmap.
void BlendPixel(GpBitmap& bitmap, INT x, INT y, Gdiplus::ARGB color, unsigned coverage);

}  // namespace platform::gdiplus
