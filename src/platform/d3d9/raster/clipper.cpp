// Sutherland-Hodgman clipping in homogeneous clip space: attributes interpolated linearly
// there stay perspective-correct after the divide. The user clip planes are clipped against by
// the distances the vertices carry, which interpolate the same way.
#include "platform/d3d9/raster/clipper.h"

#include <algorithm>
#include <utility>

namespace platform::d3d9::raster {
namespace {

// Screen positions beyond this many viewport half-widths are clipped; inside it the
// rasteriser's own bounds do the work.
constexpr float kGuardBand = 8.0f;
// Planes 0 to 6 are fixed and 7 to 12 are the user planes; the same numbers are the bit positions
// in ClipCodes.
constexpr int kFixedPlanes = 7;
constexpr int kPlaneCount = kFixedPlanes + kMaxClipPlanes;

// Signed distance to a plane, linear in the vertex and not normalised: zero or more is inside. The
// guard band keeps x and y within -8w to 8w.
float Distance(const ProcessedVertex& v, int plane) {
  switch (plane) {
    case 0: return v.z;  // near
    case 1: return v.w - v.z;  // far
    case 2: return v.x + kGuardBand * v.w;
    case 3: return kGuardBand * v.w - v.x;
    case 4: return v.y + kGuardBand * v.w;
    case 5: return kGuardBand * v.w - v.y;
    // Keeps w at or above a small positive value, so that Project can divide by it.
    case 6: return v.w - 1e-6f;
    default: return v.userClip[plane - kFixedPlanes];
  }
}

// The user distances are interpolated as well, since a vertex made at one plane is still tested
// against the later ones.
ProcessedVertex Lerp(const ProcessedVertex& a, const ProcessedVertex& b, float t) {
  ProcessedVertex r;
  r.x = a.x + (b.x - a.x) * t;
  r.y = a.y + (b.y - a.y) * t;
  r.z = a.z + (b.z - a.z) * t;
  r.w = a.w + (b.w - a.w) * t;
  for (int i = 0; i < kAttributeCount; ++i) r.attr[i] = a.attr[i] + (b.attr[i] - a.attr[i]) * t;
  for (int i = 0; i < kMaxClipPlanes; ++i) r.userClip[i] = a.userClip[i] + (b.userClip[i] - a.userClip[i]) * t;
  return r;
}

}  // namespace

unsigned ClipCodes(const ProcessedVertex& v) {
  unsigned codes = 0;
  for (int p = 0; p < kPlaneCount; ++p)
    if (Distance(v, p) < 0.0f) codes |= 1u << p;
  return codes;
}

int ClipTriangle(const ProcessedVertex& a, const ProcessedVertex& b, const ProcessedVertex& c,
                 ProcessedVertex out[kMaxClipped]) {
  ProcessedVertex buffer[2][kMaxClipped];
  ProcessedVertex* in = buffer[0];
  ProcessedVertex* next = buffer[1];
  in[0] = a;
  in[1] = b;
  in[2] = c;
  int count = 3;
  // A plane with all three corners inside can be skipped: cut vertices lie between existing ones,
  // so they are inside it too.
  const unsigned codes = ClipCodes(a) | ClipCodes(b) | ClipCodes(c);
  for (int p = 0; p < kPlaneCount && count > 0; ++p) {
    if (!(codes & (1u << p))) continue;
    int n = 0;
    for (int i = 0; i < count; ++i) {
      const ProcessedVertex& s = in[i];
      const ProcessedVertex& e = in[(i + 1) % count];
      const float ds = Distance(s, p), de = Distance(e, p);
      if (ds >= 0.0f && n < kMaxClipped) next[n++] = s;
      // An edge that changes side gets a vertex where the distance is zero: ds = 3 and de = -1
      // give t = 3 / 4. Differing signs also keep the divisor from being zero.
      if ((ds >= 0.0f) != (de >= 0.0f) && n < kMaxClipped) next[n++] = Lerp(s, e, ds / (ds - de));
    }
    count = n;
    std::swap(in, next);
  }
  for (int i = 0; i < count; ++i) out[i] = in[i];
  return count >= 3 ? count : 0;
}

// Narrows the kept span [t0, t1] of the line plane by plane, and leaves both ends untouched when
// it returns false. With da = -1 and db = 3 the line enters at t = 0.25.
bool ClipLine(ProcessedVertex& a, ProcessedVertex& b) {
  float t0 = 0.0f, t1 = 1.0f;
  for (int p = 0; p < kPlaneCount; ++p) {
    const float da = Distance(a, p), db = Distance(b, p);
    if (da < 0.0f && db < 0.0f) return false;
    if (da < 0.0f) t0 = std::max(t0, da / (da - db));
    if (db < 0.0f) t1 = std::min(t1, da / (da - db));
  }
  if (t0 > t1) return false;
  // Both ends are computed from the original a and b before either is overwritten.
  const ProcessedVertex na = Lerp(a, b, t0), nb = Lerp(a, b, t1);
  a = na;
  b = nb;
  return true;
}

// Pre-transformed vertices are already in screen space and keep their position; only the
// reciprocal of w is taken.
ScreenVertex Project(const ProcessedVertex& v, const Viewport& vp, bool pretransformed) {
  ScreenVertex s;
  for (int i = 0; i < kAttributeCount; ++i) s.attr[i] = v.attr[i];
  if (pretransformed) {
    s.x = v.x;
    s.y = v.y;
    s.z = v.z;
    s.oow = 1.0f / v.w;
    return s;
  }
  const float oow = 1.0f / v.w;
  s.oow = oow;
  // Maps -1..1 onto the viewport: x/w = 0.5 in a viewport 640 wide at 0 lands on 480. The y line
  // subtracts instead, because screen rows grow downward.
  s.x = vp.x + (1.0f + v.x * oow) * vp.width * 0.5f;
  s.y = vp.y + (1.0f - v.y * oow) * vp.height * 0.5f;
  s.z = vp.minZ + v.z * oow * (vp.maxZ - vp.minZ);
  return s;
}

}  // namespace platform::d3d9::raster
