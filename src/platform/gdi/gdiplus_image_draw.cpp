// Drawing an image scaled into a rectangle of a graphics' bitmap, or of the pixels of the DC a
// window is painted with. Each target pixel takes the average of the part of the image it
// covers (premultiplied, so transparent pixels lend no colour), then blends over the target.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdi/gdiplus_internal.h"

using namespace Gdiplus;

namespace {
// Scales by area averaging. GdipDrawImageRectI picks the target, converts the rectangle to device
// pixels and clips it, then turns the whole source into premultiplied values. For each remaining
// target pixel, Covered yields the source rows and columns beneath it with their weights, Average
// combines them into one ordinary ARGB colour, and BlendPixel puts that on the target.
struct Premultiplied {
  // Alpha runs from 0 to 1, the colours from 0 to 255 times alpha: 0x80FF0000 becomes a = 0.502
  // and r = 128.
  double a = 0, r = 0, g = 0, b = 0;
};

// The image's pixels, premultiplied, row by row.
std::vector<Premultiplied> PremultipliedPixels(const GpBitmap& image) {
  std::vector<Premultiplied> out(static_cast<std::size_t>(image.width) * image.height);
  const UINT bytes = GetPixelFormatSize(image.format) / 8;
  for (INT y = 0; y < image.height; ++y)
    for (INT x = 0; x < image.width; ++x) {
      // The offsets are signed and wide, so a negative stride works and large images do not
      // overflow INT.
      const ARGB c = platform::gdiplus::LoadPixel(
          image.format, image.pixels + static_cast<std::ptrdiff_t>(y) * image.stride + static_cast<std::ptrdiff_t>(x) * bytes);
      const double a = (c >> 24) / 255.0;
      out[static_cast<std::size_t>(y) * image.width + x] = {a, a * ((c >> 16) & 0xFF), a * ((c >> 8) & 0xFF), a * (c & 0xFF)};
    }
  return out;
}

// How much of each image column (or row) one target column covers: [first, last] with weights.
struct Span {
  // weights[i] belongs to source index first + i.
  INT first = 0;
  std::vector<double> weights;
};
// Needs count of at least 1. Shrinking 3 columns to 2 gives a step of 1.5: the first pixel spans 0
// to 1.5 with weights 1 and 0.5, the second 1.5 to 3 with 0.5 and 1, starting at column 1.
Span Covered(const double from, const double to, const INT count) {
  Span span;
  span.first = std::clamp(static_cast<INT>(std::floor(from)), 0, count - 1);
  // The minus 1 leaves out a column that merely begins where the span ends: to = 3 gives last = 2.
  const INT last = std::clamp(static_cast<INT>(std::ceil(to)) - 1, span.first, count - 1);
  for (INT i = span.first; i <= last; ++i)
    span.weights.push_back(std::max(0.0, std::min<double>(to, i + 1) - std::max<double>(from, i)));
  return span;
}

ARGB Average(const std::vector<Premultiplied>& pixels, const INT width, const Span& columns, const Span& rows) {
  Premultiplied sum;
  double total = 0;
  for (std::size_t j = 0; j < rows.weights.size(); ++j)
    for (std::size_t i = 0; i < columns.weights.size(); ++i) {
      const double w = rows.weights[j] * columns.weights[i];
      const Premultiplied& p =
          pixels[static_cast<std::size_t>(rows.first + static_cast<INT>(j)) * width + columns.first + static_cast<INT>(i)];
      sum.a += w * p.a, sum.r += w * p.r, sum.g += w * p.g, sum.b += w * p.b;
      total += w;
    }
  // Fully transparent areas return here, which also keeps the divisions below away from zero.
  if (total <= 0 || sum.a <= 0) return 0;
  // Colours are divided by summed alpha, alpha by total weight. One opaque red and one transparent
  // pixel of equal weight give red 255 with alpha 128, not a darkened red.
  const auto channel = [&](double value) { return static_cast<ARGB>(std::clamp(std::lround(value / sum.a), 0L, 255L)); };
  const auto alpha = static_cast<ARGB>(std::clamp(std::lround(sum.a / total * 255.0), 0L, 255L));
  return (alpha << 24) | (channel(sum.r) << 16) | (channel(sum.g) << 8) | channel(sum.b);
}
}  // namespace

GpStatus GdipDrawImageRectI(GpGraphics* graphics, GpImage* image, INT x, INT y, INT width, INT height) {
  // Yields null for a null image as well as for one that is not a bitmap.
  auto* const source = dynamic_cast<GpBitmap*>(image);
  if (!graphics || !source) return InvalidParameter;
  GpBitmap* target = graphics->target;
  Rect clip{0, 0, target ? target->width : 0, target ? target->height : 0};
  INT origin_x = 0, origin_y = 0;
  if (!target && graphics->surface) {
    target = graphics->surface.get();
    clip = graphics->surface_clip;
    origin_x = graphics->origin_x;
    origin_y = graphics->origin_y;
  }
  if (!target) return NotImplemented;
  if (target->locked || source->locked) return WrongState;
  if (width <= 0 || height <= 0 || source->width <= 0 || source->height <= 0) return Ok;

  const float scale = platform::gdiplus::DeviceScale(graphics);
  const INT left = origin_x + static_cast<INT>(std::lround(x * scale));
  const INT top = origin_y + static_cast<INT>(std::lround(y * scale));
  // At least one pixel, so a tiny image still shows and the step divisions below cannot divide by
  // zero.
  const INT w = std::max(1, static_cast<INT>(std::lround(width * scale)));
  const INT h = std::max(1, static_cast<INT>(std::lround(height * scale)));
  // Intersecting with the bitmap as well as the clip keeps the blended coordinates inside the
  // target.
  const INT clip_left = std::max({0, clip.X, left}), clip_top = std::max({0, clip.Y, top});
  const INT clip_right = std::min({target->width, clip.X + clip.Width, left + w});
  const INT clip_bottom = std::min({target->height, clip.Y + clip.Height, top + h});
  if (clip_left >= clip_right || clip_top >= clip_bottom) return Ok;

  // Copied before the first blend, so a bitmap drawn onto itself is read in its original state.
  const std::vector<Premultiplied> pixels = PremultipliedPixels(*source);
  // Uses the unclipped size, and spans are measured from left and top, so clipping hides pixels
  // without shifting or rescaling the image.
  const double step_x = static_cast<double>(source->width) / w, step_y = static_cast<double>(source->height) / h;
  for (INT py = clip_top; py < clip_bottom; ++py) {
    const Span rows = Covered((py - top) * step_y, (py - top + 1) * step_y, source->height);
    for (INT px = clip_left; px < clip_right; ++px) {
      const Span columns = Covered((px - left) * step_x, (px - left + 1) * step_x, source->width);
      platform::gdiplus::BlendPixel(*target, px, py, Average(pixels, source->width, columns, rows), 255);
    }
  }
  return Ok;
}

GpStatus GdipDrawImageRectI(GpGraphics* graphics, GpBitmap* image, INT x, INT y, INT width, INT height) {
  // The cast selects the GpImage overload; without it this would call itself.
  return GdipDrawImageRectI(graphics, static_cast<GpImage*>(image), x, y, width, height);
}
