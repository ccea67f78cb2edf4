// Memory bitmaps (RGB565 and the 24 and 32-bit formats), their locks with format conversion,
// graphics objects and their state, and rectangle fills.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/gdi/gdiplus_internal.h"
#include "platform/gdi/paint_objects.h"
#include "platform/windows/icons.h"

using namespace Gdiplus;

namespace platform::gdiplus {

// The entry points check formats here because LoadPixel answers 0 and StorePixel writes nothing
// for an unknown one, without reporting an error.
bool IsSupportedFormat(PixelFormat format) {
  return format == PixelFormat16bppRGB565 || format == PixelFormat24bppRGB || format == PixelFormat32bppRGB ||
         format == PixelFormat32bppARGB || format == PixelFormat32bppPARGB;
}

// Decodes one pixel to ARGB with straight, not premultiplied, colour, the common form that
// conversion and blending work in. Bytes lie in memory as blue, green, red, alpha; formats without
// alpha read as opaque.
ARGB LoadPixel(PixelFormat format, const BYTE* p) {
  switch (format) {
    case PixelFormat16bppRGB565: {
      const unsigned v = p[0] | (p[1] << 8);
      const unsigned r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
      // Widens each channel by repeating its top bits in the low ones, so the full range is
      // reached: red 31 becomes 255, and red 16 becomes 128 | 4 = 132.
      return 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
    }
    case PixelFormat24bppRGB:
      return 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0];
    case PixelFormat32bppRGB:
      // The fourth byte is ignored, whatever it holds.
      return 0xFF000000u | (p[2] << 16) | (p[1] << 8) | p[0];
    case PixelFormat32bppARGB:
      return (static_cast<ARGB>(p[3]) << 24) | (p[2] << 16) | (p[1] << 8) | p[0];
    case PixelFormat32bppPARGB: {
      const unsigned a = p[3];
      // Avoids dividing by zero; a fully transparent pixel has no colour left to recover.
      if (a == 0) return 0;
      // Undoes the premultiplication with rounding: a stored 64 at alpha 128 gives (16320 + 64) /
      // 128 = 128. The cap handles stored channels larger than their alpha.
      const auto un = [a](unsigned c) { return std::min(255u, (c * 255 + a / 2) / a); };
      return (a << 24) | (un(p[2]) << 16) | (un(p[1]) << 8) | un(p[0]);
    }
    default:
      return 0;
  }
}

// The inverse of LoadPixel: takes straight ARGB and writes as many bytes as the format's pixel
// size. Alpha is dropped, not blended, for formats that have none.
void StorePixel(PixelFormat format, BYTE* p, ARGB color) {
  const unsigned a = color >> 24, r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
  switch (format) {
    case PixelFormat16bppRGB565: {
      // Scales with rounding to the nearest step, so a value widened by LoadPixel returns to where
      // it came from: red 132 gives (4092 + 127) / 255 = 16.
      const unsigned v = (((r * 31 + 127) / 255) << 11) | (((g * 63 + 127) / 255) << 5) | ((b * 31 + 127) / 255);
      p[0] = static_cast<BYTE>(v);
      p[1] = static_cast<BYTE>(v >> 8);
      break;
    }
    case PixelFormat24bppRGB:
      p[0] = static_cast<BYTE>(b), p[1] = static_cast<BYTE>(g), p[2] = static_cast<BYTE>(r);
      break;
    case PixelFormat32bppRGB:
      p[0] = static_cast<BYTE>(b), p[1] = static_cast<BYTE>(g), p[2] = static_cast<BYTE>(r), p[3] = 0xFF;
      break;
    case PixelFormat32bppARGB:
      p[0] = static_cast<BYTE>(b), p[1] = static_cast<BYTE>(g), p[2] = static_cast<BYTE>(r), p[3] = static_cast<BYTE>(a);
      break;
    case PixelFormat32bppPARGB:
      // Channels are multiplied by alpha with rounding: 128 at alpha 128 is stored as 16511 / 255
      // = 64. Low alphas therefore lose colour precision that LoadPixel cannot restore.
      p[0] = static_cast<BYTE>((b * a + 127) / 255), p[1] = static_cast<BYTE>((g * a + 127) / 255);
      p[2] = static_cast<BYTE>((r * a + 127) / 255), p[3] = static_cast<BYTE>(a);
      break;
    default:
      break;
  }
}

// Draws the colour over the existing pixel, with coverage from 0 to 255 scaling its alpha. The
// position is not checked, so callers must clip to the bitmap first.
void BlendPixel(GpBitmap& bitmap, INT x, INT y, ARGB color, unsigned coverage) {
  // The effective source alpha: alpha 128 at coverage 128 gives 16511 / 255 = 64.
  const unsigned sa = ((color >> 24) * coverage + 127) / 255;
  if (sa == 0) return;
  const UINT bytes = GetPixelFormatSize(bitmap.format) / 8;
  BYTE* const p = bitmap.pixels + static_cast<std::ptrdiff_t>(y) * bitmap.stride + static_cast<std::ptrdiff_t>(x) * bytes;
  // An opaque source hides what is below, so the old pixel need not be read.
  if (sa == 255) {
    StorePixel(bitmap.format, p, color | 0xFF000000u);
    return;
  }
  const ARGB dst = LoadPixel(bitmap.format, p);
  const unsigned da = dst >> 24;
  // The destination shows through by what the source leaves free. Over an opaque pixel this is sa
  // + (255 - sa) = 255, so opaque stays opaque.
  const unsigned out_a = sa + (da * (255 - sa) + 127) / 255;
  // Mixes one channel, weighting each side by its alpha, then divides by the resulting alpha to
  // get straight colour again. White at alpha 128 over opaque black: 255 * 128 = 32640, and (32640
  // + 127) / 255 = 128.
  const auto mix = [&](int shift) {
    const unsigned s = (color >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
    const unsigned premultiplied = s * sa + (d * da * (255 - sa) + 127) / 255;
    return out_a ? std::min(255u, (premultiplied + out_a / 2) / out_a) : 0u;
  };
  StorePixel(bitmap.format, p, (out_a << 24) | (mix(16) << 16) | (mix(8) << 8) | mix(0));
}

// Pixels per page unit, at a fixed 96 DPI. With points and a page scale of 2 the factor is 96 / 72
// * 2, so 12 points cover 32 pixels. Display and pixel units count as one pixel, and so does a
// missing graphics.
float DeviceScale(const GpGraphics* graphics) {
  if (!graphics) return 1.0f;
  float unit = 1.0f;
  switch (graphics->page_unit) {
    case UnitPoint: unit = 96.0f / 72.0f; break;
    case UnitInch: unit = 96.0f; break;
    case UnitDocument: unit = 96.0f / 300.0f; break;
    case UnitMillimeter: unit = 96.0f / 25.4f; break;
    default: break;
  }
  return unit * graphics->page_scale;
}

}  // namespace platform::gdiplus

namespace {

using platform::gdiplus::Ready;

// A null target makes a graphics that can measure but not fill or clear. The target is a plain
// pointer, so the bitmap has to outlive the graphics.
Status NewGraphics(GpBitmap* target, GpGraphics** graphics) {
  if (const Status ready = Ready(); ready != Ok) return ready;
  if (!graphics) return InvalidParameter;
  auto* created = new GpGraphics;
  created->target = target;
  *graphics = created;
  return Ok;
}

// The offset is computed in signed pointer width because the stride may be negative: with stride
// -8, row 2 starts 16 bytes before the first. Coordinates are not checked.
BYTE* PixelAt(GpBitmap& bitmap, INT x, INT y) {
  return bitmap.pixels + static_cast<std::ptrdiff_t>(y) * bitmap.stride +
         static_cast<std::ptrdiff_t>(x) * (GetPixelFormatSize(bitmap.format) / 8);
}

// Copies the rectangle between the bitmap and a buffer of another format.
void ConvertRect(GpBitmap& bitmap, const Rect& r, PixelFormat format, BYTE* buffer, INT stride, bool to_buffer) {
  // The pixel size of the buffer's format; PixelAt applies the bitmap's own.
  const UINT bytes = GetPixelFormatSize(format) / 8;
  for (INT y = 0; y < r.Height; ++y) {
    BYTE* row = buffer + static_cast<std::ptrdiff_t>(y) * stride;
    for (INT x = 0; x < r.Width; ++x) {
      // The buffer starts at the rectangle's corner while the bitmap starts at its own, so only
      // this side adds r.X and r.Y.
      BYTE* const own = PixelAt(bitmap, r.X + x, r.Y + y);
      if (to_buffer)
        platform::gdiplus::StorePixel(format, row + x * bytes, platform::gdiplus::LoadPixel(bitmap.format, own));
      else
        platform::gdiplus::StorePixel(bitmap.format, own, platform::gdiplus::LoadPixel(format, row + x * bytes));
    }
  }
}

// Writes one encoded colour over a span of rows.
void FillSpan(GpBitmap& bitmap, INT left, INT top, INT right, INT bottom, ARGB color) {
  const UINT bytes = GetPixelFormatSize(bitmap.format) / 8;
  // Encoding once and copying the bytes saves a conversion per pixel; four bytes fit the largest
  // supported format. Existing pixels are overwritten, alpha included, with no blending.
  BYTE encoded[4] = {};
  platform::gdiplus::StorePixel(bitmap.format, encoded, color);
  // An empty or inverted span writes nothing, so callers may pass edges that crossed during
  // clipping.
  for (INT y = top; y < bottom; ++y) {
    BYTE* p = PixelAt(bitmap, left, y);
    for (INT x = left; x < right; ++x, p += bytes) std::memcpy(p, encoded, bytes);
  }
}

}  // namespace

// ---- Bitmaps -----------------------------------------------------------------------------------
GpStatus GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0,
                                   GpBitmap** bitmap) {
  if (const Status ready = Ready(); ready != Ok) return ready;
  if (!bitmap || width <= 0 || height <= 0 || !platform::gdiplus::IsSupportedFormat(format)) return InvalidParameter;
  // Worked out in 64 bits, since a large width times the pixel size would overflow an INT.
  const std::int64_t wide_row = static_cast<std::int64_t>(width) * (GetPixelFormatSize(format) / 8);
  // The row limit keeps the padded stride within an INT, and the second test caps the whole image
  // at 2^31 bytes.
  if (wide_row > 0x7FFFFFF0 || ((wide_row + 3) & ~3) * height > (std::int64_t{1} << 31)) return OutOfMemory;
  const INT row_bytes = static_cast<INT>(wide_row);
  // A caller's buffer needs an explicit stride. It may be negative for bottom-up rows, but its
  // size must cover a full row.
  if (scan0 && (stride == 0 || std::abs(stride) < row_bytes)) return InvalidParameter;
  auto* created = new GpBitmap;
  created->width = width;
  created->height = height;
  created->format = format;
  if (scan0) {
    created->stride = stride;
    // Borrowed memory: the caller has to keep it alive as long as the bitmap is used.
    created->pixels = scan0;
  } else {
    // Rounds up to a multiple of 4: three 24-bit pixels take 9 bytes, so the stride is 12.
    created->stride = (row_bytes + 3) & ~3;
    created->owned.assign(static_cast<std::size_t>(created->stride) * height, 0);
    // Points into the vector, which therefore must not be resized while the bitmap exists.
    created->pixels = created->owned.data();
  }
  *bitmap = created;
  return Ok;
}

GpStatus GdipCreateBitmapFromHICON(HICON icon, GpBitmap** bitmap) {
  if (const Status ready = Ready(); ready != Ok) return ready;
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  if (!bitmap || !platform::IconPixels(icon, width, height, pixels)) return InvalidParameter;
  // Null memory and stride 0 make the bitmap allocate its own pixels, so it does not depend on the
  // icon afterwards.
  const Status made = GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, bitmap);
  if (made != Ok) return made;
  // Source rows are packed at width pixels each while the target advances by its stride. The words
  // are copied unconverted.
  for (int row = 0; row < height; ++row)
    std::memcpy((*bitmap)->pixels + static_cast<std::ptrdiff_t>(row) * (*bitmap)->stride,
                pixels.data() + static_cast<std::size_t>(row) * width, static_cast<std::size_t>(width) * 4);
  return Ok;
}

// Graphics made on the image keep a plain pointer to it, so they should be deleted first.
GpStatus GdipDisposeImage(GpImage* image) {
  if (!image) return InvalidParameter;
  delete image;
  return Ok;
}

// The public header declares the bitmap and image types without relating them, so callers need
// this overload; the cast is possible here where the types are complete.
GpStatus GdipDisposeImage(GpBitmap* bitmap) { return GdipDisposeImage(static_cast<GpImage*>(bitmap)); }

GpStatus GdipGetImageWidth(GpImage* image, UINT* width) {
  // The cast yields null for a null image as well as for one that is no bitmap, so one test covers
  // both.
  auto* const bitmap = dynamic_cast<GpBitmap*>(image);
  if (!bitmap || !width) return InvalidParameter;
  *width = static_cast<UINT>(bitmap->width);
  return Ok;
}

GpStatus GdipGetImageHeight(GpImage* image, UINT* height) {
  auto* const bitmap = dynamic_cast<GpBitmap*>(image);
  if (!bitmap || !height) return InvalidParameter;
  *height = static_cast<UINT>(bitmap->height);
  return Ok;
}

GpStatus GdipGetImagePixelFormat(GpImage* image, PixelFormat* format) {
  auto* const bitmap = dynamic_cast<GpBitmap*>(image);
  if (!bitmap || !format) return InvalidParameter;
  *format = bitmap->format;
  return Ok;
}

GpStatus GdipGetImageWidth(GpBitmap* bitmap, UINT* width) {
  return GdipGetImageWidth(static_cast<GpImage*>(bitmap), width);
}

GpStatus GdipGetImageHeight(GpBitmap* bitmap, UINT* height) {
  return GdipGetImageHeight(static_cast<GpImage*>(bitmap), height);
}

GpStatus GdipGetImagePixelFormat(GpBitmap* bitmap, PixelFormat* format) {
  return GdipGetImagePixelFormat(static_cast<GpImage*>(bitmap), format);
}

// Hands out pixels in one of three ways: directly in the bitmap when the format matches, in the
// caller's buffer, or in a temporary buffer of the requested format. The latter two are copies,
// filled here for reading and copied back by GdipBitmapUnlockBits for writing.
GpStatus GdipBitmapLockBits(GpBitmap* bitmap, const GpRect* rect, UINT flags, PixelFormat format, BitmapData* data) {
  if (!bitmap || !data || !platform::gdiplus::IsSupportedFormat(format)) return InvalidParameter;
  if ((flags & (ImageLockModeRead | ImageLockModeWrite)) == 0) return InvalidParameter;
  const Rect r = rect ? *rect : Rect{0, 0, bitmap->width, bitmap->height};
  if (r.X < 0 || r.Y < 0 || r.Width <= 0 || r.Height <= 0 || r.X + r.Width > bitmap->width ||
      r.Y + r.Height > bitmap->height)
    return InvalidParameter;
  // One lock at a time, because the bitmap has room for a single rectangle, set of flags and
  // temporary buffer.
  if (bitmap->locked) return WrongState;
  const bool user_buffer = (flags & ImageLockModeUserInputBuf) != 0;
  if (user_buffer && !data->Scan0) return InvalidParameter;

  BYTE* target = nullptr;
  INT stride = 0;
  if (format == bitmap->format && !user_buffer) {
    // Writes through this pointer change the bitmap at once, and the stride stays the bitmap's, so
    // rows of a partial rectangle are not adjacent.
    target = PixelAt(*bitmap, r.X, r.Y);
    stride = bitmap->stride;
  } else if (user_buffer) {
    target = static_cast<BYTE*>(data->Scan0);
    stride = data->Stride;
  } else {
    // Five 24-bit pixels take 15 bytes, padded to a stride of 16.
    stride = static_cast<INT>((r.Width * (GetPixelFormatSize(format) / 8) + 3) & ~3u);
    bitmap->lock_buffer.assign(static_cast<std::size_t>(stride) * r.Height, 0);
    target = bitmap->lock_buffer.data();
  }
  // A write-only lock skips the copy, so its buffer does not show the bitmap's contents. Unlocking
  // copies the whole rectangle back, which means the caller has to fill every pixel of it.
  if ((format != bitmap->format || user_buffer) && (flags & ImageLockModeRead))
    ConvertRect(*bitmap, r, format, target, stride, true);
  bitmap->locked = true;
  // Kept for the unlock, which is given no rectangle or flags of its own.
  bitmap->lock_rect = r;
  bitmap->lock_flags = flags;
  data->Width = static_cast<UINT>(r.Width);
  data->Height = static_cast<UINT>(r.Height);
  data->Stride = stride;
  data->PixelFormat = format;
  data->Scan0 = target;
  data->Reserved = 0;
  return Ok;
}

// Format, address and stride are taken from data, so the caller must pass back what the lock
// filled in, unchanged.
GpStatus GdipBitmapUnlockBits(GpBitmap* bitmap, BitmapData* data) {
  if (!bitmap || !data) return InvalidParameter;
  if (!bitmap->locked) return WrongState;
  // Has to match the choice made when locking: a direct lock needs no copy, while a user buffer
  // needs one even in the bitmap's own format.
  const bool converted = data->PixelFormat != bitmap->format || (bitmap->lock_flags & ImageLockModeUserInputBuf);
  // Changes made to a copy under a read-only lock are dropped.
  if (converted && (bitmap->lock_flags & ImageLockModeWrite))
    ConvertRect(*bitmap, bitmap->lock_rect, data->PixelFormat, static_cast<BYTE*>(data->Scan0), data->Stride, false);
  bitmap->locked = false;
  // Ends the life of the temporary buffer, so Scan0 must not be used after unlocking.
  bitmap->lock_buffer.clear();
  return Ok;
}

GpStatus GdipBitmapGetPixel(GpBitmap* bitmap, INT x, INT y, ARGB* color) {
  if (!bitmap || !color || x < 0 || y < 0 || x >= bitmap->width || y >= bitmap->height) return InvalidParameter;
  // During a write lock the newest pixels may still be in a separate buffer, so reads are refused
  // until it is released.
  if (bitmap->locked) return WrongState;
  *color = platform::gdiplus::LoadPixel(bitmap->format, PixelAt(*bitmap, x, y));
  return Ok;
}

// ---- Graphics ----------------------------------------------------------------------------------
GpStatus GdipCreateFromHWND(HWND, GpGraphics** graphics) { return NewGraphics(nullptr, graphics); }

GpStatus GdipCreateFromHDC(HDC dc, GpGraphics** graphics) {
  if (!dc) return OutOfMemory;  // what GDI+ reports for a missing DC
  const Status made = NewGraphics(nullptr, graphics);
  platform::gdi::DcSurface surface;
  // Without a surface the result is still a success: a graphics for measuring.
  if (made != Ok || !platform::gdi::SurfaceOf(dc, surface) || !surface.pixels) return made;
  // Wraps the DC's pixels in a bitmap that does not own them, so they must outlive the graphics.
  // It goes into surface, not target, so clearing and filling still return NotImplemented.
  auto bitmap = std::make_unique<GpBitmap>();
  bitmap->width = surface.width;
  bitmap->height = surface.height;
  // Surface rows are 4 bytes per pixel with no padding.
  bitmap->stride = surface.width * 4;
  bitmap->format = PixelFormat32bppARGB;
  bitmap->pixels = reinterpret_cast<BYTE*>(surface.pixels);
  (*graphics)->surface = std::move(bitmap);
  (*graphics)->surface_clip = Rect{surface.clip.left, surface.clip.top, surface.clip.right - surface.clip.left,
                                   surface.clip.bottom - surface.clip.top};
  (*graphics)->origin_x = surface.origin.x;
  (*graphics)->origin_y = surface.origin.y;
  return Ok;
}

GpStatus GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics) {
  auto* const bitmap = dynamic_cast<GpBitmap*>(image);
  if (!bitmap) return InvalidParameter;
  return NewGraphics(bitmap, graphics);
}

GpStatus GdipGetImageGraphicsContext(GpBitmap* bitmap, GpGraphics** graphics) {
  return GdipGetImageGraphicsContext(static_cast<GpImage*>(bitmap), graphics);
}

GpStatus GdipDeleteGraphics(GpGraphics* graphics) {
  if (!graphics) return InvalidParameter;
  delete graphics;
  return Ok;
}

GpStatus GdipSetTextRenderingHint(GpGraphics* graphics, TextRenderingHint hint) {
  if (!graphics || hint < TextRenderingHintSystemDefault || hint > TextRenderingHintClearTypeGridFit)
    return InvalidParameter;
  graphics->hint = hint;
  return Ok;
}

GpStatus GdipGetTextRenderingHint(GpGraphics* graphics, TextRenderingHint* hint) {
  if (!graphics || !hint) return InvalidParameter;
  *hint = graphics->hint;
  return Ok;
}

GpStatus GdipSetSmoothingMode(GpGraphics* graphics, SmoothingMode mode) {
  if (!graphics || mode < SmoothingModeDefault || mode > SmoothingModeAntiAlias) return InvalidParameter;
  graphics->smoothing = mode;
  return Ok;
}

GpStatus GdipGetSmoothingMode(GpGraphics* graphics, SmoothingMode* mode) {
  if (!graphics || !mode) return InvalidParameter;
  *mode = graphics->smoothing;
  return Ok;
}

GpStatus GdipSetPageUnit(GpGraphics* graphics, GpUnit unit) {
  if (!graphics || unit < UnitWorld || unit > UnitMillimeter) return InvalidParameter;
  if (unit == UnitWorld) return InvalidParameter;  // GDI+ refuses world as a page unit
  graphics->page_unit = unit;
  return Ok;
}

GpStatus GdipGetPageUnit(GpGraphics* graphics, GpUnit* unit) {
  if (!graphics || !unit) return InvalidParameter;
  *unit = graphics->page_unit;
  return Ok;
}

GpStatus GdipSetPageScale(GpGraphics* graphics, REAL scale) {
  // Written as a negated comparison so that NaN is refused too.
  if (!graphics || !(scale > 0.0f) || scale > 1000000032.0f) return InvalidParameter;
  graphics->page_scale = scale;
  return Ok;
}

GpStatus GdipGetPageScale(GpGraphics* graphics, REAL* scale) {
  if (!graphics || !scale) return InvalidParameter;
  *scale = graphics->page_scale;
  return Ok;
}

// Clears and fills write their pixels immediately, so nothing is waiting to be flushed.
GpStatus GdipFlush(GpGraphics* graphics, FlushIntention) { return graphics ? Ok : InvalidParameter; }

GpStatus GdipGraphicsClear(GpGraphics* graphics, ARGB color) {
  if (!graphics) return InvalidParameter;
  GpBitmap* const bitmap = graphics->target;
  if (!bitmap) return NotImplemented;
  if (bitmap->locked) return WrongState;
  // Covers the whole bitmap whatever the page unit and scale, and replaces alpha instead of
  // blending.
  FillSpan(*bitmap, 0, 0, bitmap->width, bitmap->height, color);
  return Ok;
}

GpStatus GdipFillRectangle(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height) {
  if (!graphics || !brush) return InvalidParameter;
  GpBitmap* const bitmap = graphics->target;
  if (!bitmap) return NotImplemented;
  if (bitmap->locked) return WrongState;
  const float scale = platform::gdiplus::DeviceScale(graphics);
  // Pixels whose centres lie inside the rectangle are filled.
  const INT left = std::max(0, static_cast<INT>(std::ceil(x * scale - 0.5f)));
  const INT top = std::max(0, static_cast<INT>(std::ceil(y * scale - 0.5f)));
  // The right and bottom edges are exclusive. With scale 1, x 0.5 and width 2, left is ceil(0) = 0
  // and right is ceil(2) = 2: pixels 0 and 1 are filled, and a centre exactly on the right edge,
  // 2.5, is left out.
  const INT right = std::min(bitmap->width, static_cast<INT>(std::ceil((x + width) * scale - 0.5f)));
  const INT bottom = std::min(bitmap->height, static_cast<INT>(std::ceil((y + height) * scale - 0.5f)));
  // An opaque colour needs no blending, so whole spans can be overwritten.
  if ((brush->color >> 24) == 0xFF) {
    FillSpan(*bitmap, left, top, right, bottom, brush->color);
    return Ok;
  }
  // The edges were clipped above, as BlendPixel requires. Coverage is always full, so edges are
  // not smoothed whatever the smoothing mode.
  for (INT py = top; py < bottom; ++py)
    for (INT px = left; px < right; ++px) platform::gdiplus::BlendPixel(*bitmap, px, py, brush->color, 255);
  return Ok;
}

// At scale 1 whole numbers fill exactly the expected pixels: x 2 and width 3 give ceil(1.5) = 2 up
// to ceil(4.5) = 5, that is pixels 2 to 4.
GpStatus GdipFillRectangleI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width, INT height) {
  return GdipFillRectangle(graphics, brush, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                           static_cast<REAL>(height));
}

GpStatus GdipFillRectangleI(GpGraphics* graphics, GpSolidFill* brush, INT x, INT y, INT width, INT height) {
  return GdipFillRectangleI(graphics, static_cast<GpBrush*>(brush), x, y, width, height);
}
