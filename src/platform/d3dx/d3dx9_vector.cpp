// D3DX 2D, 3D and 4D vector functions. Each result is built in a local before it is stored, so
// an output may alias an input.
#include "platform/d3dx/d3dx9_math.h"
#include "platform/d3dx/d3dx9_strided.h"

#include <algorithm>
#include <cmath>

namespace {

using platform::d3dx::StridedAt;

// (x, y, z, w) * M.
D3DXVECTOR4 RowTimes(FLOAT x, FLOAT y, FLOAT z, FLOAT w, const D3DXMATRIX& m) {
  // Vectors are rows, so translation sits in _41, _42 and _43 and is scaled by w: callers pass 1
  // for points and 0 for directions. The result keeps its w; any divide is left to the caller.
  return {x * m._11 + y * m._21 + z * m._31 + w * m._41, x * m._12 + y * m._22 + z * m._32 + w * m._42,
          x * m._13 + y * m._23 + z * m._33 + w * m._43, x * m._14 + y * m._24 + z * m._34 + w * m._44};
}

}  // namespace

// ---- 2D ----------------------------------------------------------------------------------------

FLOAT D3DXVec2Length(const D3DXVECTOR2* pV) { return std::sqrt(D3DXVec2LengthSq(pV)); }
// Needs no square root, so it is the cheaper choice when lengths are just compared.
FLOAT D3DXVec2LengthSq(const D3DXVECTOR2* pV) { return pV->x * pV->x + pV->y * pV->y; }
FLOAT D3DXVec2Dot(const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2) { return pV1->x * pV2->x + pV1->y * pV2->y; }
// The z component of the 3D cross product: positive when V2 lies counterclockwise of V1 with x
// right and y up, zero when they are parallel. (1, 0) and (0, 1) give 1.
FLOAT D3DXVec2CCW(const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2) { return pV1->x * pV2->y - pV1->y * pV2->x; }

D3DXVECTOR2* D3DXVec2Add(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2) {
  *pOut = D3DXVECTOR2(pV1->x + pV2->x, pV1->y + pV2->y);
  return pOut;
}

D3DXVECTOR2* D3DXVec2Subtract(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2) {
  *pOut = D3DXVECTOR2(pV1->x - pV2->x, pV1->y - pV2->y);
  return pOut;
}

// Works per component, so the result may equal neither input: (1, 5) and (3, 2) give (1, 2).
D3DXVECTOR2* D3DXVec2Minimize(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2) {
  *pOut = D3DXVECTOR2(std::min(pV1->x, pV2->x), std::min(pV1->y, pV2->y));
  return pOut;
}

// Together with D3DXVec2Minimize, folding this over a set of points yields the corners of their
// bounding box.
D3DXVECTOR2* D3DXVec2Maximize(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2) {
  *pOut = D3DXVECTOR2(std::max(pV1->x, pV2->x), std::max(pV1->y, pV2->y));
  return pOut;
}

D3DXVECTOR2* D3DXVec2Scale(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV, FLOAT s) {
  *pOut = D3DXVECTOR2(pV->x * s, pV->y * s);
  return pOut;
}

// s = 0 gives V1 and s = 1 gives V2; values outside 0..1 extrapolate, as there is no clamp. From 2
// to 6 with s = 0.25 the result is 3.
D3DXVECTOR2* D3DXVec2Lerp(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2, FLOAT s) {
  *pOut = D3DXVECTOR2(pV1->x + s * (pV2->x - pV1->x), pV1->y + s * (pV2->y - pV1->y));
  return pOut;
}

// (3, 4) has length 5 and becomes (0.6, 0.8). A zero vector yields zero instead of NaN, and so
// does one with a NaN component, because its length fails the comparison.
D3DXVECTOR2* D3DXVec2Normalize(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV) {
  const FLOAT length = D3DXVec2Length(pV);
  *pOut = length > 0.0f ? D3DXVECTOR2(pV->x / length, pV->y / length) : D3DXVECTOR2(0.0f, 0.0f);
  return pOut;
}

// Treats the input as the point (x, y, 0, 1) and returns the undivided homogeneous result, for
// callers that need w.
D3DXVECTOR4* D3DXVec2Transform(D3DXVECTOR4* pOut, const D3DXVECTOR2* pV, const D3DXMATRIX* pM) {
  *pOut = RowTimes(pV->x, pV->y, 0.0f, 1.0f, *pM);
  return pOut;
}

// Divides by the transformed w, which must be nonzero. An affine matrix leaves w at 1, so the
// divide matters just for projective ones.
D3DXVECTOR2* D3DXVec2TransformCoord(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV, const D3DXMATRIX* pM) {
  const D3DXVECTOR4 r = RowTimes(pV->x, pV->y, 0.0f, 1.0f, *pM);
  *pOut = D3DXVECTOR2(r.x / r.w, r.y / r.w);
  return pOut;
}

// w = 0 drops the translation row. Scale in the matrix carries over to the result, which is not
// renormalized.
D3DXVECTOR2* D3DXVec2TransformNormal(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV, const D3DXMATRIX* pM) {
  const D3DXVECTOR4 r = RowTimes(pV->x, pV->y, 0.0f, 0.0f, *pM);
  *pOut = D3DXVECTOR2(r.x, r.y);
  return pOut;
}

// Strides are in bytes from one record to the next, so the vectors may sit inside larger vertex
// structures. An output element is 16 bytes and an input 8: writing over a tightly packed input
// would destroy element 1 before it is read.
D3DXVECTOR4* D3DXVec2TransformArray(D3DXVECTOR4* pOut, UINT OutStride, const D3DXVECTOR2* pV, UINT VStride,
                                    const D3DXMATRIX* pM, UINT n) {
  for (UINT i = 0; i < n; ++i) D3DXVec2Transform(StridedAt(pOut, OutStride, i), StridedAt(pV, VStride, i), pM);
  return pOut;
}

// The divide is done per element, since under a projective matrix each point has its own w.
D3DXVECTOR2* D3DXVec2TransformCoordArray(D3DXVECTOR2* pOut, UINT OutStride, const D3DXVECTOR2* pV, UINT VStride,
                                         const D3DXMATRIX* pM, UINT n) {
  for (UINT i = 0; i < n; ++i) D3DXVec2TransformCoord(StridedAt(pOut, OutStride, i), StridedAt(pV, VStride, i), pM);
  return pOut;
}

// As in the other array forms, n = 0 writes nothing and returns pOut.
D3DXVECTOR2* D3DXVec2TransformNormalArray(D3DXVECTOR2* pOut, UINT OutStride, const D3DXVECTOR2* pV, UINT VStride,
                                          const D3DXMATRIX* pM, UINT n) {
  for (UINT i = 0; i < n; ++i) D3DXVec2TransformNormal(StridedAt(pOut, OutStride, i), StridedAt(pV, VStride, i), pM);
  return pOut;
}

// ---- 3D ----------------------------------------------------------------------------------------

FLOAT D3DXVec3Length(const D3DXVECTOR3* pV) { return std::sqrt(D3DXVec3LengthSq(pV)); }
FLOAT D3DXVec3LengthSq(const D3DXVECTOR3* pV) { return pV->x * pV->x + pV->y * pV->y + pV->z * pV->z; }
// Equals the product of the lengths and the cosine of the angle, so its sign tells whether the
// vectors point the same way, and zero means perpendicular.
FLOAT D3DXVec3Dot(const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z;
}

// The result is perpendicular to both inputs, and its length is the area of the parallelogram they
// span. x cross y gives z; swapping the inputs negates it, and parallel inputs give zero.
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  *pOut = D3DXVECTOR3(pV1->y * pV2->z - pV1->z * pV2->y, pV1->z * pV2->x - pV1->x * pV2->z,
                      pV1->x * pV2->y - pV1->y * pV2->x);
  return pOut;
}

D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  *pOut = D3DXVECTOR3(pV1->x + pV2->x, pV1->y + pV2->y, pV1->z + pV2->z);
  return pOut;
}

D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  *pOut = D3DXVECTOR3(pV1->x - pV2->x, pV1->y - pV2->y, pV1->z - pV2->z);
  return pOut;
}

// If a component is NaN in either input the comparison fails, and std::min returns its first
// argument, V1's value.
D3DXVECTOR3* D3DXVec3Minimize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  *pOut = D3DXVECTOR3(std::min(pV1->x, pV2->x), std::min(pV1->y, pV2->y), std::min(pV1->z, pV2->z));
  return pOut;
}

// Keeps V1's value on a NaN comparison, like D3DXVec3Minimize.
D3DXVECTOR3* D3DXVec3Maximize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  *pOut = D3DXVECTOR3(std::max(pV1->x, pV2->x), std::max(pV1->y, pV2->y), std::max(pV1->z, pV2->z));
  return pOut;
}

D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, FLOAT s) {
  *pOut = D3DXVECTOR3(pV->x * s, pV->y * s, pV->z * s);
  return pOut;
}

// The result is not renormalized: halfway between two unit directions at a right angle, its length
// is about 0.7071.
D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2, FLOAT s) {
  *pOut = D3DXVECTOR3(pV1->x + s * (pV2->x - pV1->x), pV1->y + s * (pV2->y - pV1->y),
                      pV1->z + s * (pV2->z - pV1->z));
  return pOut;
}

// Callers elsewhere count on zero input giving zero: D3DXQuaternionRotationAxis and
// D3DXPlaneFromPoints pass vectors on without a check of their own.
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV) {
  const FLOAT length = D3DXVec3Length(pV);
  *pOut = length > 0.0f ? D3DXVECTOR3(pV->x / length, pV->y / length, pV->z / length)
                        : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  return pOut;
}

// Extends the point with w = 1, so translation applies, and keeps all four result components
// without dividing.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM) {
  *pOut = RowTimes(pV->x, pV->y, pV->z, 1.0f, *pM);
  return pOut;
}

// The projection functions depend on this divide by w for perspective: a transformed (2, 4, 1, 2)
// becomes (1, 2, 0.5).
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM) {
  const D3DXVECTOR4 r = RowTimes(pV->x, pV->y, pV->z, 1.0f, *pM);
  *pOut = D3DXVECTOR3(r.x / r.w, r.y / r.w, r.z / r.w);
  return pOut;
}

// Suits directions and edges. To keep surface normals perpendicular under non-uniform scale, the
// caller must pass the inverse transpose and normalize afterwards.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM) {
  const D3DXVECTOR4 r = RowTimes(pV->x, pV->y, pV->z, 0.0f, *pM);
  *pOut = D3DXVECTOR3(r.x, r.y, r.z);
  return pOut;
}

// Each output needs 16 bytes against 12 for an input, so working in place requires records of at
// least 16 bytes.
D3DXVECTOR4* D3DXVec3TransformArray(D3DXVECTOR4* pOut, UINT OutStride, const D3DXVECTOR3* pV, UINT VStride,
                                    const D3DXMATRIX* pM, UINT n) {
  for (UINT i = 0; i < n; ++i) D3DXVec3Transform(StridedAt(pOut, OutStride, i), StridedAt(pV, VStride, i), pM);
  return pOut;
}

// Input and output elements have the same size, so in-place use with equal strides reads each
// element before it is overwritten.
D3DXVECTOR3* D3DXVec3TransformCoordArray(D3DXVECTOR3* pOut, UINT OutStride, const D3DXVECTOR3* pV, UINT VStride,
                                         const D3DXMATRIX* pM, UINT n) {
  for (UINT i = 0; i < n; ++i) D3DXVec3TransformCoord(StridedAt(pOut, OutStride, i), StridedAt(pV, VStride, i), pM);
  return pOut;
}

// Has the same stride rules as D3DXVec3TransformCoordArray, but ignores translation and does no
// divide.
D3DXVECTOR3* D3DXVec3TransformNormalArray(D3DXVECTOR3* pOut, UINT OutStride, const D3DXVECTOR3* pV, UINT VStride,
                                          const D3DXMATRIX* pM, UINT n) {
  for (UINT i = 0; i < n; ++i) D3DXVec3TransformNormal(StridedAt(pOut, OutStride, i), StridedAt(pV, VStride, i), pM);
  return pOut;
}

// ---- 4D ----------------------------------------------------------------------------------------

FLOAT D3DXVec4Length(const D3DXVECTOR4* pV) { return std::sqrt(D3DXVec4LengthSq(pV)); }
// w counts as an ordinary fourth component here, not as a homogeneous divisor.
FLOAT D3DXVec4LengthSq(const D3DXVECTOR4* pV) { return D3DXVec4Dot(pV, pV); }
FLOAT D3DXVec4Dot(const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2) {
  return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z + pV1->w * pV2->w;
}

// Takes three vectors because in 4D it needs that many to fix one perpendicular direction. The
// result has a zero dot product with each input, and is zero when they are linearly dependent. The
// x, y and z unit vectors, in that order, give (0, 0, 0, -1).
D3DXVECTOR4* D3DXVec4Cross(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2,
                           const D3DXVECTOR4* pV3) {
  // Cofactors of the first row of the 4x4 determinant | e; v1; v2; v3 |.
  const FLOAT a = pV2->x * pV3->y - pV2->y * pV3->x;
  // a to f are the 2x2 minors of V2 and V3 for the column pairs xy, xz, xw, yz, yw and zw. Each is
  // used in two result components, so a change to one affects both.
  const FLOAT b = pV2->x * pV3->z - pV2->z * pV3->x;
  const FLOAT c = pV2->x * pV3->w - pV2->w * pV3->x;
  const FLOAT d = pV2->y * pV3->z - pV2->z * pV3->y;
  const FLOAT e = pV2->y * pV3->w - pV2->w * pV3->y;
  const FLOAT f = pV2->z * pV3->w - pV2->w * pV3->z;
  *pOut = D3DXVECTOR4(pV1->y * f - pV1->z * e + pV1->w * d, -(pV1->x * f - pV1->z * c + pV1->w * b),
                      pV1->x * e - pV1->y * c + pV1->w * a, -(pV1->x * d - pV1->y * b + pV1->z * a));
  return pOut;
}

D3DXVECTOR4* D3DXVec4Add(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2) {
  *pOut = *pV1 + *pV2;
  return pOut;
}

D3DXVECTOR4* D3DXVec4Subtract(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2) {
  *pOut = *pV1 - *pV2;
  return pOut;
}

// Includes w in the comparison, so for homogeneous points the result is not a spatial minimum
// unless their w values agree.
D3DXVECTOR4* D3DXVec4Minimize(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2) {
  *pOut = D3DXVECTOR4(std::min(pV1->x, pV2->x), std::min(pV1->y, pV2->y), std::min(pV1->z, pV2->z),
                      std::min(pV1->w, pV2->w));
  return pOut;
}

D3DXVECTOR4* D3DXVec4Maximize(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2) {
  *pOut = D3DXVECTOR4(std::max(pV1->x, pV2->x), std::max(pV1->y, pV2->y), std::max(pV1->z, pV2->z),
                      std::max(pV1->w, pV2->w));
  return pOut;
}

D3DXVECTOR4* D3DXVec4Scale(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV, FLOAT s) {
  *pOut = *pV * s;
  return pOut;
}

// Interpolates w linearly with the rest and does not divide by it.
D3DXVECTOR4* D3DXVec4Lerp(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2, FLOAT s) {
  *pOut = D3DXVECTOR4(pV1->x + s * (pV2->x - pV1->x), pV1->y + s * (pV2->y - pV1->y),
                      pV1->z + s * (pV2->z - pV1->z), pV1->w + s * (pV2->w - pV1->w));
  return pOut;
}

// Scales all four components to unit 4D length, which is not the divide by w: (0, 0, 3, 4) becomes
// (0, 0, 0.6, 0.8).
D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV) {
  const FLOAT length = D3DXVec4Length(pV);
  *pOut = length > 0.0f ? D3DXVECTOR4(pV->x / length, pV->y / length, pV->z / length, pV->w / length)
                        : D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
  return pOut;
}

// Uses the vector's own w, so the caller decides how much translation applies. D3DXPlaneTransform
// sends its plane coefficients through here with d as w.
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV, const D3DXMATRIX* pM) {
  *pOut = RowTimes(pV->x, pV->y, pV->z, pV->w, *pM);
  return pOut;
}

// Input and output are both 16 bytes, so an array can be transformed in place when the strides are
// equal and at least that large.
D3DXVECTOR4* D3DXVec4TransformArray(D3DXVECTOR4* pOut, UINT OutStride, const D3DXVECTOR4* pV, UINT VStride,
                                    const D3DXMATRIX* pM, UINT n) {
  for (UINT i = 0; i < n; ++i) D3DXVec4Transform(StridedAt(pOut, OutStride, i), StridedAt(pV, VStride, i), pM);
  return pOut;
}
