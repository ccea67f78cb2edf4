// Aligning rotations and perpendicular directions.
#include "field/geometry/rotation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tovrane {
namespace {
// Finds rotations that carry one direction onto another, and unit vectors perpendicular to an
// axis. Lengths below this limit count as zero, which selects the substitute axes for parallel
// input.
constexpr float TinyLength = 0.000001f;
}  // namespace

namespace efEffect {
D3DXVECTOR3* RotationBetween(const D3DXVECTOR3* from, const D3DXVECTOR3* to, D3DXVECTOR3* axis, float* angle) {
  D3DXVec3Cross(axis, from, to);
  const float length = D3DXVec3Length(axis);
  // Parallel or opposite vectors have no usable cross product, so an axis perpendicular to from is
  // built from Y, or from Z when from lies along Y.
  if (length < TinyLength) {
    const D3DXVECTOR3 y_axis(0.0f, 1.0f, 0.0f);
    D3DXVec3Cross(axis, &y_axis, from);
    if (D3DXVec3Length(axis) < TinyLength) {
      const D3DXVECTOR3 z_axis(0.0f, 0.0f, 1.0f);
      D3DXVec3Cross(axis, &z_axis, from);
    }
    *angle = 0.0f;
  } else {
    // Rounding can make the length of the cross product of unit vectors a hair above 1.
    *angle = std::asin(std::min(length, 1.0f));
  }
  // The arcsine ends at 90 degrees. Unit vectors 120 degrees apart give 60 first, and the negative
  // dot product makes it 120; opposite ones go from 0 to 180.
  if (D3DXVec3Dot(from, to) < 0.0f) *angle = std::numbers::pi_v<float> - *angle;
  return axis;
}
}  // namespace efEffect

D3DXVECTOR3* AxisAngleBetween(D3DXVECTOR3* axis, float* angle, const D3DXVECTOR3* from, const D3DXVECTOR3* to) {
  return efEffect::RotationBetween(from, to, axis, angle);
}

D3DXMATRIX* MatrixRotationBetween(D3DXMATRIX* out, const D3DXVECTOR3* from_dir, const D3DXVECTOR3* from_up,
                                  const D3DXVECTOR3* to_dir, const D3DXVECTOR3* to_up) {
  D3DXVECTOR3 axis;
  float angle = 0.0f;
  efEffect::RotationBetween(from_dir, to_dir, &axis, &angle);
  D3DXMatrixRotationAxis(out, &axis, angle);
  D3DXVECTOR3 turned_up;
  D3DXVec3TransformNormal(&turned_up, from_up, out);
  efEffect::RotationBetween(&turned_up, to_up, &axis, &angle);
  D3DXMATRIX second;
  D3DXMatrixRotationAxis(&second, &axis, angle);
  // With row vectors the left factor acts first: the direction is aligned, then the up vector it
  // has turned.
  D3DXMatrixMultiply(out, out, &second);
  return out;
}

D3DXVECTOR3* PerpendicularUnit(D3DXVECTOR3* out, const D3DXVECTOR3* axis, const D3DXVECTOR3* vector) {
  *out = *vector - *axis * D3DXVec3Dot(axis, vector);
  // The axis must have length 1. For axis and vector both along Y, the remainder and the Y
  // substitute vanish, and the result is (0, 0, 1).
  if (D3DXVec3Length(out) < TinyLength) {
    *out = D3DXVECTOR3(0.0f, 1.0f, 0.0f) - *axis * axis->y;
    if (D3DXVec3Length(out) < TinyLength) *out = D3DXVECTOR3(0.0f, 0.0f, 1.0f) - *axis * axis->z;
  }
  *out /= D3DXVec3Length(out);
  return out;
}
}  // namespace tovrane
