// D3DX quaternion functions. A unit quaternion (axis sin(a/2), cos(a/2)) is the rotation by a
// about the axis, with the same sense as D3DXMatrixRotationAxis.
#include "platform/d3dx/d3dx9_math.h"

#include <algorithm>
#include <cmath>

namespace {

// The Hamilton product a b.
D3DXQUATERNION Hamilton(const D3DXQUATERNION& a, const D3DXQUATERNION& b) {
  // The order of the operands matters: for the unit axes, x times y is z but y times x is -z. As a
  // rotation, this product applies b first and then a.
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

}  // namespace

// The operands are swapped so that p * q rotates by p first and then by q, the order of row-vector
// matrix products. The product is returned by value, so q may be this same object.
D3DXQUATERNION& D3DXQUATERNION::operator*=(const D3DXQUATERNION& q) { return *this = Hamilton(q, *this); }
D3DXQUATERNION D3DXQUATERNION::operator*(const D3DXQUATERNION& q) const { return Hamilton(q, *this); }

FLOAT D3DXQuaternionLength(const D3DXQUATERNION* pQ) { return std::sqrt(D3DXQuaternionLengthSq(pQ)); }
FLOAT D3DXQuaternionLengthSq(const D3DXQUATERNION* pQ) { return D3DXQuaternionDot(pQ, pQ); }
FLOAT D3DXQuaternionDot(const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pQ2) {
  return pQ1->x * pQ2->x + pQ1->y * pQ2->y + pQ1->z * pQ2->z + pQ1->w * pQ2->w;
}

D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* pOut) {
  *pOut = D3DXQUATERNION(0, 0, 0, 1);
  return pOut;
}

// Compares exactly, so a slightly rounded identity fails, and so does (0, 0, 0, -1), although it
// is the same rotation.
BOOL D3DXQuaternionIsIdentity(const D3DXQUATERNION* pQ) {
  return *pQ == D3DXQUATERNION(0, 0, 0, 1) ? TRUE : FALSE;
}

// For a unit quaternion this is the reverse rotation; for other lengths use D3DXQuaternionInverse,
// which also divides by the squared length.
D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ) {
  *pOut = D3DXQUATERNION(-pQ->x, -pQ->y, -pQ->z, pQ->w);
  return pOut;
}

// Either output may be null. The axis is the raw vector part, with length sin(a/2) for a unit
// quaternion, so callers that need a unit axis must normalize it.
void D3DXQuaternionToAxisAngle(const D3DXQUATERNION* pQ, D3DXVECTOR3* pAxis, FLOAT* pAngle) {
  if (pAxis) *pAxis = D3DXVECTOR3(pQ->x, pQ->y, pQ->z);
  // Rounding can push w just past 1, where acos would return NaN, hence the clamp. The angle lies
  // in 0..2 pi; w = 0 gives pi.
  if (pAngle) *pAngle = 2.0f * std::acos(std::clamp(pQ->w, -1.0f, 1.0f));
}

// Gets one component from the diagonal and the other three from sums or differences of mirrored
// off-diagonal elements. The upper 3x3 must be a pure rotation, as scale is not removed; the
// translation row is not read.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* pOut, const D3DXMATRIX* pM) {
  const D3DXMATRIX& m = *pM;
  const FLOAT trace = m._11 + m._22 + m._33;
  D3DXQUATERNION q;
  // Divide by the largest of the four components to keep the result accurate.
  if (trace > 0.0f) {
    // For a rotation the trace is 4 w^2 - 1, so this branch has w above 0.5 and s above 2. The
    // identity has trace 3, giving s = 4 and w = 1.
    const FLOAT s = 2.0f * std::sqrt(1.0f + trace);  // 4 w
    q = D3DXQUATERNION((m._23 - m._32) / s, (m._31 - m._13) / s, (m._12 - m._21) / s, 0.25f * s);
  } else if (m._11 >= m._22 && m._11 >= m._33) {
    // A half turn about x has diagonal (1, -1, -1) and trace -1; here s = 2 * sqrt(4) = 4, so x =
    // 1 and w = 0.
    const FLOAT s = 2.0f * std::sqrt(1.0f + m._11 - m._22 - m._33);  // 4 x
    q = D3DXQUATERNION(0.25f * s, (m._12 + m._21) / s, (m._13 + m._31) / s, (m._23 - m._32) / s);
  } else if (m._22 >= m._33) {
    const FLOAT s = 2.0f * std::sqrt(1.0f - m._11 + m._22 - m._33);  // 4 y
    q = D3DXQUATERNION((m._12 + m._21) / s, 0.25f * s, (m._23 + m._32) / s, (m._31 - m._13) / s);
  } else {
    const FLOAT s = 2.0f * std::sqrt(1.0f - m._11 - m._22 + m._33);  // 4 z
    q = D3DXQUATERNION((m._13 + m._31) / s, (m._23 + m._32) / s, 0.25f * s, (m._12 - m._21) / s);
  }
  *pOut = q;
  return pOut;
}

// The axis may have any length. A quarter turn about z gives about (0, 0, 0.7071, 0.7071). A zero
// axis stays zero, leaving just w = cos(Angle / 2).
D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* pOut, const D3DXVECTOR3* pV, FLOAT Angle) {
  D3DXVECTOR3 axis;
  D3DXVec3Normalize(&axis, pV);
  const FLOAT s = std::sin(Angle / 2);
  *pOut = D3DXQUATERNION(axis.x * s, axis.y * s, axis.z * s, std::cos(Angle / 2));
  return pOut;
}

D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* pOut, FLOAT Yaw, FLOAT Pitch, FLOAT Roll) {
  // Roll about z, then pitch about x, then yaw about y, as D3DXMatrixRotationYawPitchRoll.
  const FLOAT sy = std::sin(Yaw / 2), cy = std::cos(Yaw / 2);
  // The result below is the product of the three half-angle quaternions written out; with pitch
  // and roll zero it reduces to (0, sy, 0, cy).
  const FLOAT sp = std::sin(Pitch / 2), cp = std::cos(Pitch / 2);
  const FLOAT sr = std::sin(Roll / 2), cr = std::cos(Roll / 2);
  *pOut = D3DXQUATERNION(cy * sp * cr + sy * cp * sr, sy * cp * cr - cy * sp * sr, cy * cp * sr - sy * sp * cr,
                         cy * cp * cr + sy * sp * sr);
  return pOut;
}

// Rotates by Q1 first and then Q2, with the same operand swap as operator*.
D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1,
                                       const D3DXQUATERNION* pQ2) {
  *pOut = Hamilton(*pQ2, *pQ1);
  return pOut;
}

// A zero quaternion stays zero; it does not become the identity.
D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ) {
  const FLOAT length = D3DXQuaternionLength(pQ);
  *pOut = length > 0.0f ? *pQ / length : D3DXQUATERNION(0, 0, 0, 0);
  return pOut;
}

// Divides the conjugate by the squared length, so inputs need not be unit: (0, 0, 0, 2) gives w =
// 2 / 4 = 0.5.
D3DXQUATERNION* D3DXQuaternionInverse(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ) {
  const FLOAT lengthSq = D3DXQuaternionLengthSq(pQ);
  if (lengthSq == 0.0f) {
    *pOut = D3DXQUATERNION(0, 0, 0, 0);
    return pOut;
  }
  *pOut = D3DXQUATERNION(-pQ->x / lengthSq, -pQ->y / lengthSq, -pQ->z / lengthSq, pQ->w / lengthSq);
  return pOut;
}

// Turns at a constant rate as t grows. Both inputs must be unit quaternions, because their dot
// product is used as the cosine of the angle between them. t is not clamped.
D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pQ2,
                                    FLOAT t) {
  FLOAT cosine = D3DXQuaternionDot(pQ1, pQ2);
  D3DXQUATERNION end = *pQ2;
  // q and -q are the same rotation; going to the nearer one takes the shorter arc.
  if (cosine < 0.0f) {
    cosine = -cosine;
    end = -end;
  }
  // These linear weights stand when the branch below is skipped; the result is not renormalized.
  FLOAT w1 = 1.0f - t, w2 = t;
  // Nearly equal rotations: the arc is a straight line to float precision.
  if (cosine < 0.9999f) {
    const FLOAT angle = std::acos(cosine);
    // The threshold keeps the angle above about 0.014 radians, so the sine never gets near zero
    // here. At a right angle with t = 0.5, both weights are about 0.7071.
    const FLOAT inverseSine = 1.0f / std::sin(angle);
    w1 = std::sin((1.0f - t) * angle) * inverseSine;
    w2 = std::sin(t * angle) * inverseSine;
  }
  *pOut = *pQ1 * w1 + end * w2;
  return pOut;
}
