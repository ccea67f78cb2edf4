// The focused body of the shadow map: the camera's view volume clipped by the scene box, its
// open side closed again, and the points' shadows cast back along the light onto the box.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "field/shader/shadow_map.h"

namespace tovrane {
namespace {

using Polygon = std::vector<D3DXVECTOR3>;
using Segment = std::pair<D3DXVECTOR3, D3DXVECTOR3>;

bool Near(const float a, const float b) { return a == b || std::fabs(a - b) <= std::max(0.001f * std::fabs(b), 0.001f); }
bool Near(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return Near(a.x, b.x) && Near(a.y, b.y) && Near(a.z, b.z); }

// Takes out the segment (searched from the last backwards) that has a point near the given one,
// and gives its other point.
std::optional<D3DXVECTOR3> TakeSegmentSharingPoint(std::vector<Segment>& segments, const D3DXVECTOR3& point) {
  // Both ends are tested because neighbouring faces may give their shared edge's crossing in
  // either position.
  for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
    if (!Near(it->first, point) && !Near(it->second, point)) continue;
    const D3DXVECTOR3 other = Near(it->first, point) ? it->second : it->first;
    // A reverse iterator's base lies one element past the one it refers to, so the next one's base
    // is exactly the segment found. The other point is copied before the erase removes it.
    segments.erase(std::next(it).base());
    return other;
  }
  return std::nullopt;
}

// The crossings chained into the face that closes the clipped body.
Polygon CloseClippedBody(std::vector<Segment> segments) {
  // Needs at least one segment. For AB, BC, CA the chain starts with C, A, takes AB to reach B,
  // then BC to reach C again; the repeated C is dropped below and the face is C, A, B.
  Polygon face{segments.back().first, segments.back().second};
  segments.pop_back();
  while (!segments.empty()) {
    const std::optional<D3DXVECTOR3> next = TakeSegmentSharingPoint(segments, face.back());
    if (!next) break;  // the rest does not join the chain
    face.push_back(*next);
  }
  if (face.size() > 1 && Near(face.back(), face.front())) face.pop_back();
  return face;
}

// A convex face that a plane cuts leaves one segment on it. The segments of all cut faces together
// outline the hole, which is closed so that the next plane again meets a closed body.
void ClipBodyByPlane(std::vector<Polygon>& body, const ClipPlane& plane) {
  std::vector<Polygon> clipped;
  std::vector<Segment> segments;
  for (const Polygon& face : body) {
    if (face.size() < 3) continue;
    Polygon inside, crossings;
    ClipPolygonByPlane(face, plane, &inside, &crossings);
    if (crossings.size() >= 2) segments.emplace_back(crossings[0], crossings[1]);
    if (!inside.empty()) clipped.push_back(std::move(inside));
  }
  // Fewer than three segments cannot enclose a face.
  if (segments.size() > 2) clipped.push_back(CloseClippedBody(std::move(segments)));
  body = std::move(clipped);
}

// One slab test of the parametric clip: false when the ray misses.
bool ClipSlab(const double p, const double q, double& t0, double& t1) {
  // The test keeps the t for which p × t <= q. A ray parallel to the slab has p = 0 and passes or
  // misses for its whole length, depending on which side it starts.
  if (p == 0.0) return q >= 0.0;
  const double r = q / p;
  // A negative p raises the entry t0, a positive one lowers the exit t1; the ray misses once they
  // cross. From 2 along +1 in a slab from 0 to 10, the entry test gives -2 and leaves t0 at 0, and
  // the exit test gives t1 = 8.
  if (p < 0.0) {
    if (r > t1) return false;
    t0 = std::max(t0, r);
  } else {
    if (r < t0) return false;
    t1 = std::min(t1, r);
  }
  return true;
}

}  // namespace

// Walks the edges and emits the end point of each, so a vertex is added once by the edge that
// arrives at it. Results are appended: both lists should be empty on entry. The polygon must be
// convex for the crossings to form one segment.
void ClipPolygonByPlane(const std::vector<D3DXVECTOR3>& polygon, const ClipPlane& plane,
                        std::vector<D3DXVECTOR3>* inside, std::vector<D3DXVECTOR3>* crossings) {
  // A point exactly on the plane counts as inside.
  const auto outside = [&](const D3DXVECTOR3& p) { return D3DXVec3Dot(&plane.normal, &p) - plane.distance > 0.0f; };
  const auto crossing = [&](const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    const D3DXVECTOR3 edge = b - a;
    const float denominator = D3DXVec3Dot(&plane.normal, &edge);
    if (denominator == 0.0f) return;
    // With a at 2 and b at 6 along the normal and the plane at 5, t is 3/4. The range check also
    // rejects a value that is not a number.
    const float t = (plane.distance - D3DXVec3Dot(&plane.normal, &a)) / denominator;
    if (!(t >= 0.0f && t <= 1.0f)) return;
    const D3DXVECTOR3 point = a + edge * t;
    inside->push_back(point);
    crossings->push_back(point);
  };
  const std::size_t n = polygon.size();
  for (std::size_t i = 0; i < n; ++i) {
    const D3DXVECTOR3& a = polygon[i];
    const D3DXVECTOR3& b = polygon[(i + 1) % n];
    const bool a_out = outside(a), b_out = outside(b);
    if (a_out && b_out) continue;
    if (a_out || b_out) crossing(a, b);
    if (!b_out) inside->push_back(b);
  }
}

std::optional<D3DXVECTOR3> IntersectRayBox(const D3DXVECTOR3& start, const D3DXVECTOR3& direction,
                                           const ShadowBox& box) {
  // Starting t0 at 0 limits the search to the ray's forward half, so a box wholly behind the start
  // is a miss.
  double t0 = 0.0, t1 = DBL_MAX;
  const float D3DXVECTOR3::* const axes[3] = {&D3DXVECTOR3::z, &D3DXVECTOR3::y, &D3DXVECTOR3::x};
  for (const auto axis : axes) {
    const double s = start.*axis, d = direction.*axis;
    if (!ClipSlab(-d, s - box.min.*axis, t0, t1) || !ClipSlab(d, box.max.*axis - s, t0, t1)) return std::nullopt;
  }
  // t1 keeps DBL_MAX only if no axis bounds the ray, which is a zero direction; the start point
  // itself is then the answer.
  const double t = t1 >= 0.0 && t1 != DBL_MAX ? t1 : t0;
  const D3DXVECTOR3 hit(static_cast<float>(start.x + direction.x * t), static_cast<float>(start.y + direction.y * t),
                        static_cast<float>(start.z + direction.z * t));
  return hit;
}

std::vector<D3DXVECTOR3> ComputeFocusedBody(const D3DXMATRIX& view_projection, const ShadowBox& box,
                                            const D3DXVECTOR3& light_direction) {
  D3DXMATRIX inverse;
  // Without an inverse there is no view volume; ComputeLightMatrices takes the empty list as a
  // request to fit the whole box.
  if (!D3DXMatrixInverse(&inverse, nullptr, &view_projection)) return {};
  D3DXVECTOR3 c[8];
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of the index choose right, top and far in clip space, where Direct3D depth
    // runs from 0 to 1. Corner 5 is right, bottom, far. The face lists below rely on this
    // numbering.
    const D3DXVECTOR3 corner((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : 0.0f);
    D3DXVec3TransformCoord(&c[i], &corner, &inverse);
  }
  std::vector<Polygon> body = {{c[0], c[1], c[3], c[2]}, {c[4], c[6], c[7], c[5]}, {c[0], c[2], c[6], c[4]},
                               {c[1], c[5], c[7], c[3]}, {c[0], c[4], c[5], c[1]}, {c[2], c[3], c[7], c[6]}};
  const ClipPlane planes[6] = {{{0, -1, 0}, std::fabs(box.min.y)}, {{0, 1, 0}, std::fabs(box.max.y)},
                               {{-1, 0, 0}, std::fabs(box.min.x)}, {{1, 0, 0}, std::fabs(box.max.x)},
                               {{0, 0, 1}, std::fabs(box.max.z)},  {{0, 0, -1}, std::fabs(box.min.z)}};
  for (const ClipPlane& plane : planes) ClipBodyByPlane(body, plane);
  std::vector<D3DXVECTOR3> points;
  for (const Polygon& face : body) points.insert(points.end(), face.begin(), face.end());
  const D3DXVECTOR3 back = -light_direction;
  // The count is fixed before the loop because it appends to the same list; the added points must
  // not be cast again. With the light pointing straight down, a point at y = 5 in a box reaching y
  // = 40 adds one at y = 40, so casters between them are covered. Repeated corners do no harm, as
  // only the bounds are used.
  const std::size_t count = points.size();
  for (std::size_t i = 0; i < count; ++i)
    if (const std::optional<D3DXVECTOR3> hit = IntersectRayBox(points[i], back, box)) points.push_back(*hit);
  return points;
}

}  // namespace tovrane
