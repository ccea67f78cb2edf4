// Rectangle copies between surface views with format conversion and scaling, shared by the
// device's blits and the D3DX surface loaders, and solid fills.
#pragma once

#include "platform/d3d9/format.h"
#include "platform/d3d9/raster/state.h"
#include "platform/d3d9/surface_view.h"

namespace platform::d3d9 {

enum class CopyFilter { kPoint, kLinear };

// Copies source rectangle sr into destination rectangle dr (both already inside their views),
// converting the format and scaling by point sampling or bilinear filtering. Colour formats
// convert to each other; a depth format copies only to the same format at the same size.
// Returns false when the formats cannot be converted.
bool CopyRect(const SurfaceView& source, const RECT& sr, const SurfaceView& dest, const RECT& dr, CopyFilter filter);

// The point-sampled copy of rectangle sr of s into dr of d (both inside their views) as a
// table copy (raster::PointCopyCall) when the formats allow it: a 32-bit ARGB/XRGB source and a
// 16- or 32-bit RGB destination. Its pixels are CopyRect's. False when they do not.
bool PointCopyOf(const SurfaceView& source, const RECT& sr, const SurfaceView& dest, const RECT& dr,
                 raster::PointCopyCall& copy);

// Fills a rectangle of a colour surface with an ARGB colour.
void FillRect(const SurfaceView& dest, const RECT& rect, D3DCOLOR color);

// Intersection of two rectangles; false when empty.
bool Intersect(const RECT& a, const RECT& b, RECT& out);

}  // namespace platform::d3d9
