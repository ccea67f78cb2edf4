// The collision mesh's geometry helpers: headings on the ground, angle distances, the
// triangle test in XZ and the closest points of two lines.
#include <cmath>

#include "field/collision/collision_mesh.h"

namespace tovrane {
namespace {

constexpr double kTwoPi = 6.2831854820251465;
constexpr double kPi = 3.1415927410125732;

// Brings an angle into 0 up to, but not including, a full turn. fmod keeps the sign of its
// argument, so negative angles are raised first: -1 becomes about 5.283.
double WrapTurn(double a) {
  while (a < 0.0) a += kTwoPi;
  return std::fmod(a, kTwoPi);
}

}  // namespace

double HeadingXZ(const D3DXVECTOR3& v) { return WrapTurn(std::atan2(double{v.z}, double{v.x})); }

double AngleDistance(double a, double b) {
  a = WrapTurn(a);
  b = WrapTurn(b);
  // Lifting b by a turn measures across the zero heading: 6.2 and 0.1 give about 0.183, not 6.1.
  if (a > b) b += kTwoPi;
  const double d = b - a;
  return d > kPi ? kTwoPi - d : d;
}

bool PointInTriangleXZ(const D3DXVECTOR3& p, const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c) {
  const float l = (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z);
  // u and v are the weights of b and c relative to a. Dividing by the signed area makes the
  // winding irrelevant, and points on an edge count as inside.
  const float u = ((p.x - a.x) * (c.z - a.z) - (c.x - a.x) * (p.z - a.z)) / l;
  const float v = ((p.x - a.x) * (b.z - a.z) - (b.x - a.x) * (p.z - a.z)) / -l;
  return u >= 0.0f && v >= 0.0f && u + v <= 1.0f;
}

LineClosest ClosestPointsOfLines(const D3DXVECTOR3& p0, const D3DXVECTOR3& p1, const D3DXVECTOR3& q0,
                                 const D3DXVECTOR3& q1) {
  const D3DXVECTOR3 d1 = p1 - p0;
  const D3DXVECTOR3 d2 = q1 - q0;
  const D3DXVECTOR3 w = p0 - q0;
  const float a = D3DXVec3Dot(&d1, &d1);
  const float b = D3DXVec3Dot(&d1, &d2);
  const float c = D3DXVec3Dot(&d2, &d2);
  const float d = D3DXVec3Dot(&d1, &w);
  const float e = D3DXVec3Dot(&d2, &w);
  const float den = a * c - b * b;
  LineClosest out{};
  if (std::fabs(den) > 1.1754944e-38f) {
    // s and t are not limited to 0..1, so the points may lie beyond the given ends. Lines
    // (0,0,0)-(2,0,0) and (1,0,-1)-(1,0,1) have den 16 and give s = t = 0.5, meeting at (1,0,0).
    out.s = (b * e - c * d) / den;
    out.t = (a * e - b * d) / den;
    out.not_parallel = true;
  } else {
    out.s = d / a;
    out.t = e / c;
    out.not_parallel = false;
  }
  out.on_first = p0 + d1 * out.s;
  out.on_second = q0 + d2 * out.t;
  return out;
}

}  // namespace tovrane
