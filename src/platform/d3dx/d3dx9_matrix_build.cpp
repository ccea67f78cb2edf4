// D3DX builders of particular matrices: scaling, translation, rotations, composed
// transformations, views, projections, shadow and reflection. Row vectors, so the translation
// sits in the fourth row; left-handed unless the name ends in RH.
#include "platform/d3dx/d3dx9_math.h"

#include <cmath>

namespace {

// Writes matrices entry by entry from closed formulas, or multiplies simple ones from left to
// right, the leftmost acting on a point first. The exported functions write through pOut and
// return it, so calls can be nested. The 2D transformations turn their arguments into 3D vectors
// and quaternions about z and hand them to the 3D ones, and both look-at functions share one
// helper. No state is kept. Divisors such as w, h and zf - zn are not tested, so the caller must
// keep them nonzero.
D3DXMATRIX Identity() { return D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1); }

// The fourth row is weighed by w, so a point (w = 1) moves by v and a direction (w = 0) does not.
D3DXMATRIX Translation(const D3DXVECTOR3& v) {
  return D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, v.x, v.y, v.z, 1);
}

D3DXMATRIX Rotation(const D3DXQUATERNION& q) {
  D3DXMATRIX r;
  D3DXMatrixRotationQuaternion(&r, &q);
  return r;
}

// The view matrix whose camera axes are x, y, z (unit length) at the eye.
D3DXMATRIX View(const D3DXVECTOR3& x, const D3DXVECTOR3& y, const D3DXVECTOR3& z, const D3DXVECTOR3& eye) {
  // The axes stand in the columns, which inverts the camera's rotation, and the fourth row brings
  // the eye to the origin. With world axes and the eye at (0, 0, -5), _43 is 5, so the world
  // origin lies at view z 5.
  return D3DXMATRIX(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -D3DXVec3Dot(&x, &eye),
                    -D3DXVec3Dot(&y, &eye), -D3DXVec3Dot(&z, &eye), 1);
}

// forward must be nonzero and up must not be parallel to it, or the cross product gives no x axis.
// up need be neither unit length nor perpendicular: with z = (0, 0, 1), both (0, 1, 0) and (0, 1,
// 1) give x = (1, 0, 0).
D3DXMATRIX LookAt(const D3DXVECTOR3& eye, const D3DXVECTOR3& forward, const D3DXVECTOR3& up) {
  D3DXVECTOR3 z, x, y;
  D3DXVec3Normalize(&z, &forward);
  D3DXVec3Normalize(&x, D3DXVec3Cross(&x, &up, &z));
  // Needs no normalising, as z and x are already unit length and perpendicular.
  D3DXVec3Cross(&y, &z, &x);
  return View(x, y, z, eye);
}

// A null vector counts as zero in x and y, while z is still the caller's value.
D3DXVECTOR3 From2D(const D3DXVECTOR2* v, FLOAT z) { return v ? D3DXVECTOR3(v->x, v->y, z) : D3DXVECTOR3(0, 0, z); }

}  // namespace

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* pOut, FLOAT sx, FLOAT sy, FLOAT sz) {
  *pOut = D3DXMATRIX(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
  return pOut;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* pOut, FLOAT x, FLOAT y, FLOAT z) {
  *pOut = Translation(D3DXVECTOR3(x, y, z));
  return pOut;
}

// Angles are in radians. A positive angle turns y towards z.
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* pOut, FLOAT Angle) {
  const FLOAT c = std::cos(Angle), s = std::sin(Angle);
  *pOut = D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
  return pOut;
}

// A positive angle turns z towards x, which is why the minus sign sits in the first row here.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* pOut, FLOAT Angle) {
  const FLOAT c = std::cos(Angle), s = std::sin(Angle);
  *pOut = D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
  return pOut;
}

// A positive angle turns x towards y: a quarter turn takes (1, 0, 0) to (0, 1, 0).
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* pOut, FLOAT Angle) {
  const FLOAT c = std::cos(Angle), s = std::sin(Angle);
  *pOut = D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  return pOut;
}

D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* pOut, const D3DXVECTOR3* pV, FLOAT Angle) {
  D3DXVECTOR3 v;
  // The formula holds only for a unit axis, so pV may have any length but zero. For the axis (0,
  // 0, 1) the entries reduce to those of D3DXMatrixRotationZ.
  D3DXVec3Normalize(&v, pV);
  const FLOAT c = std::cos(Angle), s = std::sin(Angle), t = 1.0f - c;
  *pOut = D3DXMATRIX(t * v.x * v.x + c, t * v.x * v.y + s * v.z, t * v.x * v.z - s * v.y, 0,
                     t * v.x * v.y - s * v.z, t * v.y * v.y + c, t * v.y * v.z + s * v.x, 0,
                     t * v.x * v.z + s * v.y, t * v.y * v.z - s * v.x, t * v.z * v.z + c, 0,
                     0, 0, 0, 1);
  return pOut;
}

// Expects a unit quaternion; another length distorts the result. A quarter turn about z has z = w
// = 0.7071, so the first row becomes (0, 1, 0). Each term multiplies two components, so q and -q
// give the same matrix.
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* pOut, const D3DXQUATERNION* pQ) {
  const FLOAT x = pQ->x, y = pQ->y, z = pQ->z, w = pQ->w;
  *pOut = D3DXMATRIX(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0,
                     2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0,
                     2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0,
                     0, 0, 0, 1);
  return pOut;
}

D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* pOut, FLOAT Yaw, FLOAT Pitch, FLOAT Roll) {
  D3DXMATRIX roll, pitch, yaw;
  D3DXMatrixRotationZ(&roll, Roll);
  D3DXMatrixRotationX(&pitch, Pitch);
  D3DXMatrixRotationY(&yaw, Yaw);
  *pOut = roll * pitch * yaw;
  return pOut;
}

// Each null pointer leaves out its step. With scaling centre (1, 0, 0) and scale 2, the point x =
// 3 moves to 2, doubles to 4 and returns to 5, so the centre itself stays fixed.
D3DXMATRIX* D3DXMatrixTransformation(D3DXMATRIX* pOut, const D3DXVECTOR3* pScalingCenter,
                                     const D3DXQUATERNION* pScalingRotation, const D3DXVECTOR3* pScaling,
                                     const D3DXVECTOR3* pRotationCenter, const D3DXQUATERNION* pRotation,
                                     const D3DXVECTOR3* pTranslation) {
  D3DXMATRIX r = Identity();
  if (pScalingCenter) r = Translation(-*pScalingCenter);
  if (pScaling) {
    D3DXMATRIX scaling;
    D3DXMatrixScaling(&scaling, pScaling->x, pScaling->y, pScaling->z);
    if (pScalingRotation) {
      D3DXQUATERNION inverse;
      // Turns the scaling axes onto the coordinate axes, scales, and turns back, which stretches
      // along the rotated axes. A scaling rotation without a scaling is ignored.
      r = r * Rotation(*D3DXQuaternionInverse(&inverse, pScalingRotation)) * scaling * Rotation(*pScalingRotation);
    } else {
      r = r * scaling;
    }
  }
  if (pScalingCenter) r = r * Translation(*pScalingCenter);
  if (pRotation) {
    // Shifting the centre to the origin and back makes it the fixed point of the rotation. Without
    // a rotation the centre is not used.
    if (pRotationCenter) r = r * Translation(-*pRotationCenter);
    r = r * Rotation(*pRotation);
    if (pRotationCenter) r = r * Translation(*pRotationCenter);
  }
  // Comes last so that the offset is neither scaled nor rotated.
  if (pTranslation) r = r * Translation(*pTranslation);
  *pOut = r;
  return pOut;
}

// The FLOAT parameter Rotation hides the helper function of that name inside this body.
D3DXMATRIX* D3DXMatrixTransformation2D(D3DXMATRIX* pOut, const D3DXVECTOR2* pScalingCenter, FLOAT ScalingRotation,
                                       const D3DXVECTOR2* pScaling, const D3DXVECTOR2* pRotationCenter,
                                       FLOAT Rotation, const D3DXVECTOR2* pTranslation) {
  const D3DXVECTOR3 zAxis(0, 0, 1);
  const D3DXVECTOR3 scalingCenter = From2D(pScalingCenter, 0);
  // The z scale is 1, so depth is unchanged. Null pointers have become zero or unit vectors here,
  // so the 3D function runs all its steps.
  const D3DXVECTOR3 scaling = pScaling ? From2D(pScaling, 1) : D3DXVECTOR3(1, 1, 1);
  const D3DXVECTOR3 rotationCenter = From2D(pRotationCenter, 0);
  const D3DXVECTOR3 translation = From2D(pTranslation, 0);
  D3DXQUATERNION scalingRotation, rotation;
  D3DXQuaternionRotationAxis(&scalingRotation, &zAxis, ScalingRotation);
  D3DXQuaternionRotationAxis(&rotation, &zAxis, Rotation);
  return D3DXMatrixTransformation(pOut, &scalingCenter, &scalingRotation, &scaling, &rotationCenter, &rotation,
                                  &translation);
}

// The scale acts about the origin, before the rotation centre comes in. With scale 2, centre (1,
// 0, 0) and a half turn about z, x = 3 becomes 6, then 5, -5 and finally -4.
D3DXMATRIX* D3DXMatrixAffineTransformation(D3DXMATRIX* pOut, FLOAT Scaling, const D3DXVECTOR3* pRotationCenter,
                                           const D3DXQUATERNION* pRotation, const D3DXVECTOR3* pTranslation) {
  D3DXMATRIX r;
  D3DXMatrixScaling(&r, Scaling, Scaling, Scaling);
  if (pRotation) {
    if (pRotationCenter) r = r * Translation(-*pRotationCenter);
    r = r * Rotation(*pRotation);
    if (pRotationCenter) r = r * Translation(*pRotationCenter);
  }
  if (pTranslation) r = r * Translation(*pTranslation);
  *pOut = r;
  return pOut;
}

D3DXMATRIX* D3DXMatrixAffineTransformation2D(D3DXMATRIX* pOut, FLOAT Scaling, const D3DXVECTOR2* pRotationCenter,
                                             FLOAT Rotation, const D3DXVECTOR2* pTranslation) {
  const D3DXVECTOR3 zAxis(0, 0, 1);
  const D3DXVECTOR3 rotationCenter = From2D(pRotationCenter, 0);
  const D3DXVECTOR3 translation = From2D(pTranslation, 0);
  D3DXQUATERNION rotation;
  D3DXQuaternionRotationAxis(&rotation, &zAxis, Rotation);
  // A rotation about z leaves Scaling at _33 as the only nonzero entry of the third row and
  // column, so resetting that one entry undoes the z scale.
  D3DXMatrixAffineTransformation(pOut, Scaling, &rotationCenter, &rotation, &translation);
  // The 2D form leaves z alone.
  pOut->_33 = 1.0f;
  return pOut;
}

// Forward runs from the eye to the target, so what lies ahead has positive view z. The two points
// must differ.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp) {
  *pOut = LookAt(*pEye, *pAt - *pEye, *pUp);
  return pOut;
}

// The reversed direction puts what lies ahead at negative view z, as the right-handed projections
// expect.
D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp) {
  *pOut = LookAt(*pEye, *pEye - *pAt, *pUp);
  return pOut;
}

D3DXMATRIX* D3DXMatrixPerspectiveLH(D3DXMATRIX* pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf) {
  // w and h measure the view at the near plane. Depth maps zn to 0 and zf to 1 after the division
  // by w, which is view z: with zn = 1 and zf = 101, q is 1.01, and z = 101 gives (102.01 - 1.01)
  // / 101 = 1.
  const FLOAT q = zf / (zf - zn);
  *pOut = D3DXMATRIX(2 * zn / w, 0, 0, 0, 0, 2 * zn / h, 0, 0, 0, 0, q, 1, 0, 0, -zn * q, 0);
  return pOut;
}

D3DXMATRIX* D3DXMatrixPerspectiveRH(D3DXMATRIX* pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf) {
  // Here w is -z, positive ahead of the camera, and q is negative: z = -zn gives 0 and z = -zf
  // gives zf / zf = 1.
  const FLOAT q = zf / (zn - zf);
  *pOut = D3DXMATRIX(2 * zn / w, 0, 0, 0, 0, 2 * zn / h, 0, 0, 0, 0, q, -1, 0, 0, zn * q, 0);
  return pOut;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, FLOAT fovy, FLOAT Aspect, FLOAT zn, FLOAT zf) {
  // fovy is the full vertical angle in radians; a right angle gives yScale 1. Aspect is width over
  // height, so 16:9 makes xScale 0.5625.
  const FLOAT yScale = 1.0f / std::tan(fovy / 2), xScale = yScale / Aspect;
  const FLOAT q = zf / (zf - zn);
  *pOut = D3DXMATRIX(xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, q, 1, 0, 0, -zn * q, 0);
  return pOut;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* pOut, FLOAT fovy, FLOAT Aspect, FLOAT zn, FLOAT zf) {
  const FLOAT yScale = 1.0f / std::tan(fovy / 2), xScale = yScale / Aspect;
  const FLOAT q = zf / (zn - zf);
  *pOut = D3DXMATRIX(xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, q, -1, 0, 0, zn * q, 0);
  return pOut;
}

// The third row's offsets are multiplied by z and divided by it again, so they shift the picture
// evenly at every depth. With l = 0, r = 2 and zn = 1, x = 0 and x = 2 on the near plane land on
// -1 and 1.
D3DXMATRIX* D3DXMatrixPerspectiveOffCenterLH(D3DXMATRIX* pOut, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn,
                                             FLOAT zf) {
  const FLOAT q = zf / (zf - zn);
  *pOut = D3DXMATRIX(2 * zn / (r - l), 0, 0, 0, 0, 2 * zn / (t - b), 0, 0, (l + r) / (l - r), (t + b) / (b - t), q,
                     1, 0, 0, -zn * q, 0);
  return pOut;
}

// The offsets have the opposite sign to the left-handed form because the divisor is -z.
D3DXMATRIX* D3DXMatrixPerspectiveOffCenterRH(D3DXMATRIX* pOut, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn,
                                             FLOAT zf) {
  const FLOAT q = zf / (zn - zf);
  *pOut = D3DXMATRIX(2 * zn / (r - l), 0, 0, 0, 0, 2 * zn / (t - b), 0, 0, (l + r) / (r - l), (t + b) / (t - b), q,
                     -1, 0, 0, zn * q, 0);
  return pOut;
}

// w stays 1, so depth is linear: with zn = 1 and zf = 5, z = 5 gives 5/4 - 1/4 = 1.
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf) {
  *pOut = D3DXMATRIX(2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1 / (zf - zn), 0, 0, 0, zn / (zn - zf), 1);
  return pOut;
}

// Only the sign of the depth scale differs from the left-handed form, for negative z ahead.
D3DXMATRIX* D3DXMatrixOrthoRH(D3DXMATRIX* pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf) {
  *pOut = D3DXMATRIX(2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1 / (zn - zf), 0, 0, 0, zn / (zn - zf), 1);
  return pOut;
}

// Without a perspective division the offsets belong in the fourth row. With l = 0 and r = 640, x
// runs from -1 to 1; b = 480 and t = 0 put y = 0 at the top.
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* pOut, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn, FLOAT zf) {
  *pOut = D3DXMATRIX(2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, 1 / (zf - zn), 0, (l + r) / (l - r),
                     (t + b) / (b - t), zn / (zn - zf), 1);
  return pOut;
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterRH(D3DXMATRIX* pOut, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn, FLOAT zf) {
  *pOut = D3DXMATRIX(2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, 1 / (zn - zf), 0, (l + r) / (l - r),
                     (t + b) / (b - t), zn / (zn - zf), 1);
  return pOut;
}

D3DXMATRIX* D3DXMatrixShadow(D3DXMATRIX* pOut, const D3DXVECTOR4* pLight, const D3DXPLANE* pPlane) {
  D3DXPLANE p;
  D3DXPlaneNormalize(&p, pPlane);
  // Zero when a point light lies in the plane or a directional light (w = 0) runs parallel to it,
  // and then no shadow is defined.
  const FLOAT d = D3DXPlaneDot(&p, pLight);
  const FLOAT* plane = p;
  const FLOAT* light = *pLight;
  // v' = d v - (p . v) L: the point moves along the light ray until it lies in the plane.
  D3DXMATRIX r;
  // The result needs the division by w. For the plane y = 0 and a light at (0, 4, 0, 1), d is 4,
  // and the point (1, 2, 0, 1) becomes (4, 0, 0, 2), the shadow (2, 0, 0).
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = (i == j ? d : 0.0f) - plane[i] * light[j];
  *pOut = r;
  return pOut;
}

D3DXMATRIX* D3DXMatrixReflect(D3DXMATRIX* pOut, const D3DXPLANE* pPlane) {
  D3DXPLANE p;
  // The factor 2 below is right only for a unit normal.
  D3DXPlaneNormalize(&p, pPlane);
  const FLOAT* plane = p;
  D3DXMATRIX r = Identity();
  // Columns stop at 3 so that w is kept, while row 3 receives the translation. For the plane y =
  // 2, stored as (0, 1, 0, -2), _22 is -1 and _42 is 4, so y = 5 goes to -1.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] -= 2 * plane[i] * plane[j];
  *pOut = r;
  return pOut;
}
