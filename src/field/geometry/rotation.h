// Aligning rotations and perpendicular directions shared by the field scene, the shadow map,
// the collision meshes and the effects. Free functions on D3DX vectors and matrices (row
// vectors); pure computations.
#pragma once
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane {
namespace efEffect {
// The axis (from x to, not normalised) and angle (arc sine of the axis length, pi minus it
// when the directions point apart) that turn the unit direction `from` onto `to`. Nearly
// parallel directions give the axis (0, 1, 0) x from, else (0, 0, 1) x from, and angle 0
// (pi when they point apart). Returns `axis`.
D3DXVECTOR3* RotationBetween(const D3DXVECTOR3* from, const D3DXVECTOR3* to, D3DXVECTOR3* axis, float* angle);
}  // namespace efEffect

// The same rotation in the argument order the effect classes use.
D3DXVECTOR3* AxisAngleBetween(D3DXVECTOR3* axis, float* angle, const D3DXVECTOR3* from, const D3DXVECTOR3* to);

// The rotation that turns from_dir onto to_dir, then the turned from_up onto to_up (all unit
// length). The matrix is overwritten.
D3DXMATRIX* MatrixRotationBetween(D3DXMATRIX* out, const D3DXVECTOR3* from_dir, const D3DXVECTOR3* from_up,
                                  const D3DXVECTOR3* to_dir, const D3DXVECTOR3* to_up);

// The normalised part of `vector` perpendicular to the unit `axis`; when that part vanishes,
// that of the Y axis, else of the Z axis.
D3DXVECTOR3* PerpendicularUnit(D3DXVECTOR3* out, const D3DXVECTOR3* axis, const D3DXVECTOR3* vector);
}  // namespace tovrane
