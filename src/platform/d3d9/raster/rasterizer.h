// Scan conversion with Direct3D 9's rules: pixel centres at integer coordinates, 8 bits of
// sub-pixel precision, the top-left fill convention, perspective-correct attributes.
#pragma once

#include <cstdint>

#include "platform/d3d9/raster/pixel_pipeline.h"
#include "platform/d3d9/raster/vertex.h"

namespace platform::d3d9::raster {

// A rectangle of pixels, inclusive bounds.
struct PixelRect {
  int x0, y0, x1, y1;
};

// What a rectangle reads comes first (drawing it touches the fewest cache lines), the edges last.
struct Triangle {
  PixelRect bounds;
  bool rect = false;  // an axis-aligned rectangle: every pixel of bounds is covered
  float refX, refY;
  Plane z, oow;
  Plane attr[kAttributeCount];    // attribute times oow
  std::int64_t a[3], b[3], c[3];  // edge e covers pixel (x, y) when a*x + b*y + c >= 0
};

// Builds a triangle with the planes of the attributes listed (the pixels' active ones; the
// others' planes are zero); false when it is culled, degenerate or entirely outside clip.
// Both set-ups write every field the drawing reads: out may hold an earlier primitive.
bool SetupTriangle(const ScreenVertex& v0, const ScreenVertex& v1, const ScreenVertex& v2, DWORD cullMode,
                   float depthBias, float slopeBias, const PixelRect& clip, const int* attributes, int attributeCount,
                   Triangle& out);

// Two triangles of pre-transformed vertices that together cover an axis-aligned rectangle with
// one affine plane per attribute (glyphs, pictures, windows: a quad split along a diagonal)
// become one rectangle, drawn row by row without edge walking. False when they do not (or are
// culled, or lie outside clip); the triangles are then drawn as they are. Only the attributes
// listed in `used` (all when null) are checked and set up; the others' planes are zero.
bool SetupRect(const ScreenVertex* first[3], const ScreenVertex* second[3], DWORD cullMode, float depthBias,
               float slopeBias, const PixelRect& clip, Triangle& out, const int* used = nullptr, int usedCount = 0);

// Rows of perspective spans of one draw waiting to be drawn together, so that the vectors of
// short rows, of one triangle or the next, are shaded side by side (PixelPipeline::
// PerspectiveSpans); they are drawn in order when the batch fills and at Flush, which must come
// before any other pixels of the band are drawn.
class PerspectiveBatch {
 public:
  explicit PerspectiveBatch(const PixelPipeline& pixels) : pixels_(pixels) {}
  PerspectiveBatch(const PerspectiveBatch&) = delete;
  PerspectiveBatch& operator=(const PerspectiveBatch&) = delete;
  // The next row to set up, then Add it.
  kernels::PerspectiveRow& Next() { return rows_[count_]; }
  void Add() {
    if (++count_ == kRows) Flush();
  }
  void Flush();

 private:
  static constexpr int kRows = 32;
  const PixelPipeline& pixels_;
  kernels::PerspectiveRow rows_[kRows];
  int count_ = 0;
};

// Draws the rows of a triangle that fall inside rows [y0, y1]; perspective rows may wait in
// batch.
void RasterTriangle(const Triangle& t, const PixelPipeline& pixels, int y0, int y1, PerspectiveBatch& batch);

// A one-pixel line (the end pixel excluded) and a square point, limited to clip.
void RasterLine(const ScreenVertex& a, const ScreenVertex& b, const PixelPipeline& pixels, const PixelRect& clip);
void RasterPoint(const ScreenVertex& v, float size, const PixelPipeline& pixels, const PixelRect& clip);

}  // namespace platform::d3d9::raster
