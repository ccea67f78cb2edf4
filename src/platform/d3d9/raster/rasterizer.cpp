// Triangle set-up and span walking, lines and points. Edges are evaluated exactly in 64-bit
// fixed point, so shared edges never double-draw or leave gaps; each row's span comes from the
// three edge functions instead of testing every pixel of the bounds, each edge's bound solved
// once and then stepped exactly (a whole part and a remainder) from row to row.
#include "platform/d3d9/raster/rasterizer.h"

#include "platform/d3d9/raster/packed_target.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace platform::d3d9::raster {
namespace {

constexpr float kSubPixels = 256.0f;
constexpr std::int64_t kSubPixelsInt = 256;

// v in sub-pixels, rounded half away from zero as llround rounds (v finite): the fraction of
// a float is exact, so no library call is needed.
std::int64_t Snap(float v) {
  const float s = std::clamp(v, -1.0e6f, 1.0e6f) * kSubPixels;
  const auto whole = static_cast<std::int64_t>(s);  // toward zero
  const float fraction = s - static_cast<float>(whole);
  return whole + (fraction >= 0.5f) - (fraction <= -0.5f);
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {  // b > 0
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {  // b > 0
  return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

// Every attribute's plane zero (a copy of zeros compiles to a few vector stores, where a loop
// became a slow string instruction).
void ClearPlanes(Plane (&planes)[kAttributeCount]) {
  static constexpr Plane kZero[kAttributeCount] = {};
  std::memcpy(planes, kZero, sizeof kZero);
}

Plane MakePlane(float q0, float q1, float q2, float e1x, float e1y, float e2x, float e2y, float invDet) {
  const float d1 = q1 - q0, d2 = q2 - q0;
  return {q0, (d1 * e2y - d2 * e1y) * invDet, (d2 * e1x - d1 * e2x) * invDet};
}

// The level of detail of every stage that needs one, from the exact screen derivatives of
// its texture coordinates.
void ComputeLod(const Triangle& t, const PixelPipeline& pixels, const float* attr, float w, PixelInput& in) {
  const TextureStages& stages = pixels.Stages();
  for (int i = 0; i < stages.ActiveStages(); ++i) {
    const int set = stages.CoordSet(i);
    if (set < 0 || !stages.StageSampler(i).NeedsLod()) continue;
    const Plane& pu = t.attr[kTex0U + 2 * set];
    const Plane& pv = t.attr[kTex0V + 2 * set];
    const float u = attr[kTex0U + 2 * set], v = attr[kTex0V + 2 * set];
    const float sw = stages.StageSampler(i).BaseWidth() * w, sh = stages.StageSampler(i).BaseHeight() * w;
    const float dudx = (pu.dx - u * t.oow.dx) * sw, dudy = (pu.dy - u * t.oow.dy) * sw;
    const float dvdx = (pv.dx - v * t.oow.dx) * sh, dvdy = (pv.dy - v * t.oow.dy) * sh;
    const float rho2 = std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy);
    in.lod[i] = rho2 > 0.0f ? 0.5f * std::log2(rho2) : -100.0f;
  }
}

// n = q * d + m with 0 <= m < d (d > 0): estimated in floating point, then settled exactly in
// integers, which is cheaper than a 64-bit division.
struct Quotient {
  std::int64_t q, m;
};
Quotient DivideFloor(std::int64_t n, std::int64_t d) {
  const double estimate = std::floor(static_cast<double>(n) / static_cast<double>(d));
  std::int64_t q;
  if (!(std::fabs(estimate) < 1.0e9)) {
    q = FloorDiv(n, d);
  } else {
    q = static_cast<std::int64_t>(estimate);
    while (q * d > n) --q;
    while ((q + 1) * d <= n) ++q;
  }
  return {q, n - q * d};
}

// The columns the three edges leave open along the rows of a triangle, stepped exactly from
// row to row. Edge e covers (x, y) when a * x + r >= 0 with r = b * y + c: with a > 0 it bounds
// the row from the left at the smallest such x, with a < 0 from the right at the largest. Each
// bound is kept as a whole number and the remainder of its division by |a|, so the next row's
// comes from additions (r grows by b a row).
class EdgeWalk {
 public:
  EdgeWalk() = default;  // no edges: every row open
  EdgeWalk(const Triangle& t, int y) {
    for (int e = 0; e < 3; ++e) {
      const std::int64_t a = t.a[e], b = t.b[e], r = t.b[e] * y + t.c[e];
      const Kind kind = a > 0 ? kLeft : (a < 0 ? kRight : kLevel);
      left_[e] = kind == kLeft ? -1 : 0;
      right_[e] = kind == kRight ? -1 : 0;
      level_[e] = kind == kLevel ? -1 : 0;
      if (kind == kLevel) {
        x_[e] = r;  // the row is covered while r >= 0
        step_[e] = b;
        continue;
      }
      const std::int64_t d = a > 0 ? a : -a;
      const Quotient step = DivideFloor(b, d);
      divisor_[e] = d;
      stepRem_[e] = step.m;
      if (kind == kLeft) {
        // x = ceil(-r / a), kept with rem = x * a + r in [0, a).
        const Quotient at = DivideFloor(-r, d);
        x_[e] = at.q + (at.m > 0);
        rem_[e] = at.m > 0 ? d - at.m : 0;
        step_[e] = -step.q;
        carry_[e] = -1;
      } else {
        // x = floor(r / -a), kept with rem = r - x * -a in [0, -a).
        const Quotient at = DivideFloor(r, d);
        x_[e] = at.q;
        rem_[e] = at.m;
        step_[e] = step.q;
        carry_[e] = 1;
      }
    }
  }

  // The pixels [xl, xr] of the current row inside bounds that all three edges cover; false when
  // there are none.
  // Without branches on the kinds of edges (they differ from edge to edge).
  bool Span(const PixelRect& bounds, int& xl, int& xr) const {
    std::int64_t lo = bounds.x0, hi = bounds.x1, shut = 0;
    for (int e = 0; e < 3; ++e) {
      const std::int64_t x = x_[e];
      lo = std::max(lo, (x & left_[e]) | (std::numeric_limits<std::int64_t>::min() & ~left_[e]));
      hi = std::min(hi, (x & right_[e]) | (std::numeric_limits<std::int64_t>::max() & ~right_[e]));
      shut |= level_[e] & x;  // negative r: the row is outside
    }
    if (lo > hi || shut < 0) return false;
    xl = static_cast<int>(lo);
    xr = static_cast<int>(hi);
    return true;
  }

  // Without branches: whether a remainder carries changes from row to row.
  void Next() {
    for (int e = 0; e < 3; ++e) {
      rem_[e] += stepRem_[e];
      const std::int64_t carries = -static_cast<std::int64_t>(rem_[e] >= divisor_[e]);
      rem_[e] -= divisor_[e] & carries;
      x_[e] += step_[e] + (carry_[e] & carries);
    }
  }

 private:
  enum Kind { kLeft, kRight, kLevel };
  // All ones where edge e is of the kind, else zero.
  std::int64_t left_[3] = {}, right_[3] = {}, level_[3] = {-1, -1, -1};
  std::int64_t x_[3] = {}, step_[3] = {};  // the bound (r itself for a level edge) and its whole step a row
  // The remainder, its step and divisor, and the bound's move when it carries (level edges
  // never carry).
  std::int64_t rem_[3] = {}, stepRem_[3] = {}, divisor_[3] = {1, 1, 1}, carry_[3] = {};
};

}  // namespace

bool SetupTriangle(const ScreenVertex& v0, const ScreenVertex& v1In, const ScreenVertex& v2In, DWORD cullMode,
                   float depthBias, float slopeBias, const PixelRect& clip, const int* attributes, int attributeCount,
                   Triangle& out) {
  for (const ScreenVertex* v : {&v0, &v1In, &v2In})
    if (!std::isfinite(v->x) || !std::isfinite(v->y)) return false;  // broken input draws nothing
  std::int64_t X[3] = {Snap(v0.x), Snap(v1In.x), Snap(v2In.x)};
  std::int64_t Y[3] = {Snap(v0.y), Snap(v1In.y), Snap(v2In.y)};
  const std::int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
  if (area == 0) return false;
  // Positive area is clockwise as seen on the screen (y grows downwards).
  if (cullMode == kCullCcw && area < 0) return false;
  if (cullMode == kCullCw && area > 0) return false;
  const ScreenVertex* v[3] = {&v0, &v1In, &v2In};
  if (area < 0) {
    std::swap(X[1], X[2]);
    std::swap(Y[1], Y[2]);
    std::swap(v[1], v[2]);
  }
  const std::int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
  const std::int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
  out.rect = false;  // out may be a slot used before
  out.bounds.x0 = static_cast<int>(std::max<std::int64_t>(CeilDiv(minX, kSubPixelsInt), clip.x0));
  out.bounds.x1 = static_cast<int>(std::min<std::int64_t>(FloorDiv(maxX, kSubPixelsInt), clip.x1));
  out.bounds.y0 = static_cast<int>(std::max<std::int64_t>(CeilDiv(minY, kSubPixelsInt), clip.y0));
  out.bounds.y1 = static_cast<int>(std::min<std::int64_t>(FloorDiv(maxY, kSubPixelsInt), clip.y1));
  if (out.bounds.x0 > out.bounds.x1 || out.bounds.y0 > out.bounds.y1) return false;
  for (int e = 0; e < 3; ++e) {
    const int n = (e + 1) % 3;
    const std::int64_t dx = X[n] - X[e], dy = Y[n] - Y[e];
    out.a[e] = -dy * kSubPixelsInt;
    out.b[e] = dx * kSubPixelsInt;
    out.c[e] = -dx * Y[e] + dy * X[e];
    const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
    if (!topLeft) out.c[e] -= 1;  // pixel centres exactly on right and bottom edges stay out
  }
  const float x0 = static_cast<float>(X[0]) / kSubPixels, y0 = static_cast<float>(Y[0]) / kSubPixels;
  const float e1x = static_cast<float>(X[1]) / kSubPixels - x0, e1y = static_cast<float>(Y[1]) / kSubPixels - y0;
  const float e2x = static_cast<float>(X[2]) / kSubPixels - x0, e2y = static_cast<float>(Y[2]) / kSubPixels - y0;
  const float invDet = 1.0f / (e1x * e2y - e2x * e1y);
  out.refX = x0;
  out.refY = y0;
  out.z = MakePlane(v[0]->z, v[1]->z, v[2]->z, e1x, e1y, e2x, e2y, invDet);
  out.oow = MakePlane(v[0]->oow, v[1]->oow, v[2]->oow, e1x, e1y, e2x, e2y, invDet);
  ClearPlanes(out.attr);
  for (int k = 0; k < attributeCount; ++k) {
    const int i = attributes[k];
    out.attr[i] = MakePlane(v[0]->attr[i] * v[0]->oow, v[1]->attr[i] * v[1]->oow, v[2]->attr[i] * v[2]->oow, e1x, e1y,
                            e2x, e2y, invDet);
  }
  out.z.at += depthBias + slopeBias * std::max(std::fabs(out.z.dx), std::fabs(out.z.dy));
  return true;
}

namespace {

// The corners' snapped positions and whether four of them make an axis-aligned rectangle whose
// diagonal the two triangles share.
struct Corner {
  std::int64_t x, y;
  const ScreenVertex* v;
};

bool SameSpot(const Corner& a, const Corner& b) { return a.x == b.x && a.y == b.y; }

// Whether a, b, c and d (d opposite a) agree on one plane: a + d = b + c, allowing for the
// rounding of values the caller computed.
inline bool Coplanar(float a, float b, float c, float d) {
  const float scale =
      std::max(std::max(std::max(std::fabs(a), std::fabs(b)), std::max(std::fabs(c), std::fabs(d))), 1.0f);
  return std::fabs((a + d) - (b + c)) <= scale * 1.0e-6f;
}

std::int64_t SignedArea(const Corner& a, const Corner& b, const Corner& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool Culled(std::int64_t area, DWORD cullMode) {
  return area == 0 || (cullMode == kCullCcw && area < 0) || (cullMode == kCullCw && area > 0);
}

}  // namespace

bool SetupRect(const ScreenVertex* first[3], const ScreenVertex* second[3], DWORD cullMode, float depthBias,
               float slopeBias, const PixelRect& clip, Triangle& out, const int* used, int usedCount) {
  static constexpr int kEvery[kAttributeCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  static_assert(kAttributeCount == 14);
  if (!used) used = kEvery, usedCount = kAttributeCount;
  Corner a[3], b[3];
  for (int i = 0; i < 3; ++i) {
    for (const ScreenVertex* v : {first[i], second[i]})
      if (!std::isfinite(v->x) || !std::isfinite(v->y)) return false;
    a[i] = {Snap(first[i]->x), Snap(first[i]->y), first[i]};
  }
  for (int i = 0; i < 3; ++i) {
    // A vertex both triangles use (a quad's diagonal, indexed) snaps once.
    const ScreenVertex* v = second[i];
    b[i] = v == a[0].v ? a[0] : v == a[1].v ? a[1] : v == a[2].v ? a[2] : Corner{Snap(v->x), Snap(v->y), v};
  }
  if (Culled(SignedArea(a[0], a[1], a[2]), cullMode) || Culled(SignedArea(b[0], b[1], b[2]), cullMode)) return false;
  // The corner of each triangle that the other does not have; the other two are the diagonal.
  int lone[2] = {-1, -1};
  for (int i = 0; i < 3; ++i) {
    if (!SameSpot(a[i], b[0]) && !SameSpot(a[i], b[1]) && !SameSpot(a[i], b[2])) lone[0] = lone[0] < 0 ? i : 3;
    if (!SameSpot(b[i], a[0]) && !SameSpot(b[i], a[1]) && !SameSpot(b[i], a[2])) lone[1] = lone[1] < 0 ? i : 3;
  }
  if (lone[0] < 0 || lone[0] > 2 || lone[1] < 0 || lone[1] > 2) return false;
  const Corner& p = a[lone[0]];  // opposite q across the shared diagonal
  const Corner& q = b[lone[1]];
  const Corner& d0 = a[(lone[0] + 1) % 3];
  const Corner& d1 = a[(lone[0] + 2) % 3];
  // An axis-aligned rectangle: p and q share no coordinate, and each diagonal corner shares one
  // coordinate with p and the other with q.
  if (p.x == q.x || p.y == q.y) return false;
  const bool d0Row = d0.y == p.y && d0.x == q.x && d1.x == p.x && d1.y == q.y;
  const bool d0Column = d0.x == p.x && d0.y == q.y && d1.y == p.y && d1.x == q.x;
  if (!d0Row && !d0Column) return false;
  // One plane per attribute over all four corners, and one 1/w (affine).
  const ScreenVertex& vp = *p.v;
  const ScreenVertex& vq = *q.v;
  const ScreenVertex& v0 = *d0.v;
  const ScreenVertex& v1 = *d1.v;
  if (vp.oow != vq.oow || vp.oow != v0.oow || vp.oow != v1.oow) return false;
  if (!Coplanar(vp.z, v0.z, v1.z, vq.z)) return false;
  // Planes through p and its two neighbours along the axes, made as each attribute is checked
  // (out is only kept when every one passes).
  const Corner& across = d0Row ? d0 : d1;  // same row as p
  const Corner& down = d0Row ? d1 : d0;    // same column as p
  const float x0 = static_cast<float>(p.x) / kSubPixels, y0 = static_cast<float>(p.y) / kSubPixels;
  const float e1x = static_cast<float>(across.x) / kSubPixels - x0, e2y = static_cast<float>(down.y) / kSubPixels - y0;
  const float invDet = 1.0f / (e1x * e2y);
  const ScreenVertex& va = *across.v;
  const ScreenVertex& vd = *down.v;
  ClearPlanes(out.attr);
  for (int k = 0; k < usedCount; ++k) {
    const int i = used[k];
    if (!Coplanar(vp.attr[i], v0.attr[i], v1.attr[i], vq.attr[i])) return false;
    out.attr[i] = MakePlane(vp.attr[i] * vp.oow, va.attr[i] * va.oow, vd.attr[i] * vd.oow, e1x, 0.0f, 0.0f, e2y, invDet);
  }
  // The covered pixels: centres on the left and top edges are in, on the right and bottom out.
  const std::int64_t left = std::min(p.x, q.x), right = std::max(p.x, q.x);
  const std::int64_t top = std::min(p.y, q.y), bottom = std::max(p.y, q.y);
  out.bounds.x0 = static_cast<int>(std::max<std::int64_t>(CeilDiv(left, kSubPixelsInt), clip.x0));
  out.bounds.x1 = static_cast<int>(std::min<std::int64_t>(CeilDiv(right, kSubPixelsInt) - 1, clip.x1));
  out.bounds.y0 = static_cast<int>(std::max<std::int64_t>(CeilDiv(top, kSubPixelsInt), clip.y0));
  out.bounds.y1 = static_cast<int>(std::min<std::int64_t>(CeilDiv(bottom, kSubPixelsInt) - 1, clip.y1));
  if (out.bounds.x0 > out.bounds.x1 || out.bounds.y0 > out.bounds.y1) return false;
  out.rect = true;
  out.refX = x0;
  out.refY = y0;
  out.z = MakePlane(vp.z, va.z, vd.z, e1x, 0.0f, 0.0f, e2y, invDet);
  out.oow = MakePlane(vp.oow, va.oow, vd.oow, e1x, 0.0f, 0.0f, e2y, invDet);
  out.z.at += depthBias + slopeBias * std::max(std::fabs(out.z.dx), std::fabs(out.z.dy));
  return true;
}

void PerspectiveBatch::Flush() {
  if (count_ > 0) pixels_.PerspectiveSpans(rows_, count_);
  count_ = 0;
}

void RasterTriangle(const Triangle& t, const PixelPipeline& pixels, int y0, int y1, PerspectiveBatch& batch) {
  const int ys = std::max(t.bounds.y0, y0), ye = std::min(t.bounds.y1, y1);
  const bool lod = pixels.NeedsLod();
  const bool fogW = pixels.TableFogUsesW();
  const bool affine = t.oow.dx == 0.0f && t.oow.dy == 0.0f;  // pre-transformed with one rhw
  // The perspective walker's rows wait in the batch; pixels drawn any other way come after them.
  const bool perspective = pixels.Simple() && !(affine && pixels.SimpleAffine());
  if (!perspective) batch.Flush();
  // Rectangles of one colour over texels read one for one (glyphs) go to the rectangle kernel
  // before anything is set up for the rows; the rows it refuses take the row walk below.
  int first = ys;
  TargetWork* const work = pixels.Work();
  if (work && ys <= ye) {
    work->Open(ys, ye);
    if (t.rect) work->Touch(ys, ye, t.bounds.x0, t.bounds.x1);
  }
  if (t.rect && affine && pixels.SimpleAffine() && ys <= ye) {
    const float oow = t.oow.at + t.oow.dx * (static_cast<float>(t.bounds.x0) - t.refX) +
                      t.oow.dy * (static_cast<float>(ys) - t.refY);
    const float w = oow != 0.0f ? 1.0f / oow : 0.0f;
    first += pixels.TexelRect(t.bounds.x0, t.bounds.x1, ys, ye, t.refX, t.refY, t.attr, w);
    if (first > ye) return;
  }
  const int* active = pixels.ActiveAttributes();
  const int count = pixels.ActiveCount();
  PixelInput in{};
  float a[kAttributeCount] = {};
  float step[kAttributeCount] = {};
  for (int k = 0; k < count; ++k) step[k] = t.attr[active[k]].dx;
  // The perspective walker's steps are the same over the rows.
  kernels::PerspectiveWalk steps;
  const int* starts = pixels.PerspectiveStarts();
  if (perspective) pixels.PerspectiveWalkOf(t.z, t.oow, t.attr, steps);
  EdgeWalk edges = t.rect ? EdgeWalk() : EdgeWalk(t, first);
  for (int y = first; y <= ye; ++y) {
    int xl = t.bounds.x0, xr = t.bounds.x1;
    if (!t.rect) {
      const bool covered = edges.Span(t.bounds, xl, xr);
      edges.Next();
      if (!covered) continue;
    }
    if (work && !t.rect) work->Touch(y, y, xl, xr);
    const float fx = static_cast<float>(xl) - t.refX, fy = static_cast<float>(y) - t.refY;
    const auto at = [fx, fy](const Plane& p) { return p.at + p.dx * fx + p.dy * fy; };
    const float z = at(t.z), oow = at(t.oow);
    if (perspective) {
      // The planes of attributes no pixel reads are zero, as their start values are then.
      kernels::PerspectiveRow& row = batch.Next();
      row.walk = steps;
      row.walk.z = z;
      row.walk.oow = oow;
      for (int c = 0; c < 4; ++c) row.walk.diffuse[c] = at(t.attr[starts[c]]);
      row.walk.fog = at(t.attr[starts[4]]);
      row.walk.u = at(t.attr[starts[5]]);
      row.walk.v = at(t.attr[starts[6]]);
      pixels.PerspectiveRowOf(xl, xr, y, row);
      batch.Add();
      continue;
    }
    for (int k = 0; k < count; ++k) a[k] = at(t.attr[active[k]]);
    const float rowW = oow != 0.0f ? 1.0f / oow : 0.0f;
    if (affine && pixels.SimpleAffine()) {
      float start[kAttributeCount] = {}, perPixel[kAttributeCount] = {};
      for (int k = 0; k < count; ++k) {
        start[active[k]] = a[k];
        perPixel[active[k]] = step[k];
      }
      pixels.SimpleSpan(xl, xr, y, z, t.z.dx, {start, perPixel, rowW});
      continue;
    }
    // Each pixel's values from the span's start and its distance to it (not by summing steps),
    // as the vector span loops compute them.
    for (int x = xl; x <= xr; ++x) {
      const float i = static_cast<float>(x - xl);
      const float here = oow + i * t.oow.dx;
      const float w = affine ? rowW : (here != 0.0f ? 1.0f / here : 0.0f);
      in.z = z + i * t.z.dx;
      in.fogDepth = fogW ? w : in.z;
      for (int k = 0; k < count; ++k) in.attr[active[k]] = (a[k] + i * step[k]) * w;
      if (lod) ComputeLod(t, pixels, in.attr, w, in);
      pixels.Pixel(x, y, in);
    }
  }
}

namespace {

void FillInput(const ScreenVertex& a, const ScreenVertex& b, float t, bool fogW, PixelInput& in) {
  const float oow = a.oow + (b.oow - a.oow) * t;
  const float w = oow != 0.0f ? 1.0f / oow : 0.0f;
  in.z = a.z + (b.z - a.z) * t;
  in.fogDepth = fogW ? w : in.z;
  for (int i = 0; i < kAttributeCount; ++i) {
    const float pa = a.attr[i] * a.oow, pb = b.attr[i] * b.oow;
    in.attr[i] = (pa + (pb - pa) * t) * w;
  }
  for (int i = 0; i < kMaxStages; ++i) in.lod[i] = 0.0f;
}

bool Inside(const PixelRect& r, int x, int y) { return x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1; }

// A screen position as a whole number within [lo, hi]: converting a float outside int's range
// (or not a number, which ends at lo) is undefined, so it is clamped first.
int ClampToInt(float f, float lo, float hi) {
  if (!(f >= lo)) return static_cast<int>(lo);
  return static_cast<int>(std::min(f, hi));
}

}  // namespace

void RasterLine(const ScreenVertex& a, const ScreenVertex& b, const PixelPipeline& pixels, const PixelRect& clip) {
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return;
  const float dx = b.x - a.x, dy = b.y - a.y;
  const bool xMajor = std::fabs(dx) >= std::fabs(dy);
  const float major0 = xMajor ? a.x : a.y, major1 = xMajor ? b.x : b.y;
  const float span = major1 - major0;
  if (span == 0.0f) return;
  const float minor0 = xMajor ? a.y : a.x, slope = (xMajor ? dy : dx) / span;
  // Pixels whose centre the line enters, the last one left for the next segment.
  const int step = span > 0 ? 1 : -1;
  // The walk is limited to the clip rectangle (plus one) so that far-away ends cost nothing.
  const float lo = static_cast<float>(xMajor ? clip.x0 : clip.y0) - 1.0f;
  const float hi = static_cast<float>(xMajor ? clip.x1 : clip.y1) + 1.0f;
  const auto bound = [&](float f) { return ClampToInt(f, lo, hi); };
  const int first = span > 0 ? bound(std::ceil(major0 - 0.5f)) : bound(std::floor(major0 + 0.5f));
  const int end = span > 0 ? bound(std::ceil(major1 - 0.5f)) : bound(std::floor(major1 + 0.5f));
  const float minorLo = static_cast<float>(xMajor ? clip.y0 : clip.x0) - 1.0f;
  const float minorHi = static_cast<float>(xMajor ? clip.y1 : clip.x1) + 1.0f;
  PixelInput in;
  for (int m = first; m != end; m += step) {
    const float t = std::clamp((static_cast<float>(m) - major0) / span, 0.0f, 1.0f);
    const float minor = std::floor(minor0 + slope * (static_cast<float>(m) - major0) + 0.5f);
    const int n = ClampToInt(minor, minorLo, minorHi);
    const int x = xMajor ? m : n, y = xMajor ? n : m;
    if (!Inside(clip, x, y)) continue;
    FillInput(a, b, t, pixels.TableFogUsesW(), in);
    if (TargetWork* work = pixels.Work()) {
      work->Open(y, y);
      work->Touch(y, y, x, x);
    }
    pixels.Pixel(x, y, in);
  }
}

void RasterPoint(const ScreenVertex& v, float size, const PixelPipeline& pixels, const PixelRect& clip) {
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(size)) return;
  const float half = std::max(size, 1.0f) * 0.5f;
  const auto bound = [](float f, int lo, int hi) {
    return ClampToInt(f, static_cast<float>(lo) - 1.0f, static_cast<float>(hi) + 1.0f);
  };
  const int x0 = bound(std::ceil(v.x - half), clip.x0, clip.x1), x1 = bound(std::ceil(v.x + half), clip.x0, clip.x1) - 1;
  const int y0 = bound(std::ceil(v.y - half), clip.y0, clip.y1), y1 = bound(std::ceil(v.y + half), clip.y0, clip.y1) - 1;
  PixelInput in;
  FillInput(v, v, 0.0f, pixels.TableFogUsesW(), in);
  if (TargetWork* work = pixels.Work()) {
    work->Open(std::max(y0, clip.y0), std::min(y1, clip.y1));
    work->Touch(std::max(y0, clip.y0), std::min(y1, clip.y1), std::max(x0, clip.x0), std::min(x1, clip.x1));
  }
  for (int y = std::max(y0, clip.y0); y <= std::min(y1, clip.y1); ++y)
    for (int x = std::max(x0, clip.x0); x <= std::min(x1, clip.x1); ++x) pixels.Pixel(x, y, in);
}

}  // namespace platform::d3d9::raster
