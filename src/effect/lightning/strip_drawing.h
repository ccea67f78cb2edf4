// Screen-space strips of constant world width along a line of points, shared by lightning and
// beams: the points are projected with the effect view into a static scratch array, and every
// run of visible points between points behind the camera becomes one triangle strip written
// into a static vertex array and drawn from it. Nothing is allocated. Main thread only.
#pragma once

#include <cstdint>

#include "effect/particles/billboard.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane {

// The most points one strip line holds (a beam's history).
inline constexpr int StripMaxPoints = 129;

// One projected point: screen pixels, depth, reciprocal w, and whether it lies behind the camera.
struct StripPoint {
  float x, y, z, rhw;
  std::uint8_t behind;
};

// How one visible point is drawn: colour, half width in pixels, texture v, and whether it is a
// pointed end (both vertices at the point, u halfway).
struct StripPointLook {
  D3DCOLOR color;
  float half_width;
  float v;
  bool cap;
};

// The projected points of the last ProjectStripPoints.
const StripPoint* ProjectedStripPoints();
// Projects up to StripMaxPoints points with the effect view (the rest are ignored).
void ProjectStripPoints(const D3DXVECTOR3* points, int count);
// The fog term of a point's vertices: the fog factor at its depth while fog is on, else 0.
D3DCOLOR StripSpecular(const StripPoint& point);

// Draws points first to last of the projected line: a point behind the camera ends the strip
// being collected (drawn when it has two points or more), and the next visible point starts a
// new one. `look(i)` is asked once per visible point, in order. The direction at a point comes
// from its neighbours, clamped to 0 and path_last. Returns the number of strips drawn.
template <class Look>
int DrawStripLine(IDirect3DDevice9* device, int first, int last, int path_last, float u_left, float u_right, Look look);

namespace strip_detail {
// Writes the two vertices of point i into the static vertex array at `slot`.
void WritePair(int slot, int i, int path_last, float u_left, float u_right, const StripPointLook& look);
// Draws `points` collected points as one strip when there are two or more; true when drawn.
bool Flush(IDirect3DDevice9* device, int points);
}  // namespace strip_detail

template <class Look>
int DrawStripLine(IDirect3DDevice9* device, const int first, const int last, const int path_last, const float u_left,
                  const float u_right, Look look) {
  const StripPoint* const points = ProjectedStripPoints();
  int strips = 0;
  int collected = 0;
  for (int i = first; i <= last; ++i) {
    if (points[i].behind != 0) {
      strips += strip_detail::Flush(device, collected) ? 1 : 0;
      collected = 0;
      continue;
    }
    strip_detail::WritePair(collected++, i, path_last, u_left, u_right, look(i));
  }
  strips += strip_detail::Flush(device, collected) ? 1 : 0;
  return strips;
}

}  // namespace tovrane
