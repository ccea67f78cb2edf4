// Clipping of triangles and lines in clip space against the near and far planes, a guard band
// around the viewport and the user clip planes, then projection to the screen.
#pragma once

#include "platform/d3d9/raster/state.h"
#include "platform/d3d9/raster/vertex.h"

namespace platform::d3d9::raster {

// The planes a vertex lies outside of, one bit per plane; 0 = inside all.
unsigned ClipCodes(const ProcessedVertex& v);

// Clips a triangle; writes up to kMaxClipped vertices of a convex polygon and returns how
// many (0 when nothing is left).
constexpr int kMaxClipped = 12;
int ClipTriangle(const ProcessedVertex& a, const ProcessedVertex& b, const ProcessedVertex& c,
                 ProcessedVertex out[kMaxClipped]);
bool ClipLine(ProcessedVertex& a, ProcessedVertex& b);

ScreenVertex Project(const ProcessedVertex& v, const Viewport& viewport, bool pretransformed);

}  // namespace platform::d3d9::raster
