// D3DX plane and colour functions, and the colour's packed conversions.
#include "platform/d3dx/d3dx9_math.h"

#include <cmath>

namespace {

// Scales 0..1 to 0..255 and rounds to nearest by adding one half before the truncating cast, so
// 0.5 becomes 127.5 + 0.5 = 128. Both ends are clamped first, because converting a float outside
// the range of BYTE is undefined.
BYTE PackChannel(FLOAT c) {
  // The negated comparison also catches NaN, which fails every ordered comparison and so packs as
  // 0.
  if (!(c > 0.0f)) return 0;
  if (c >= 1.0f) return 0xFF;
  return static_cast<BYTE>(c * 255.0f + 0.5f);
}

}  // namespace

// ---- Colour conversions ------------------------------------------------------------------------

D3DXCOLOR::D3DXCOLOR(DWORD argb)
    : D3DCOLORVALUE{static_cast<FLOAT>((argb >> 16) & 0xFF) / 255.0f, static_cast<FLOAT>((argb >> 8) & 0xFF) / 255.0f,
                    static_cast<FLOAT>(argb & 0xFF) / 255.0f, static_cast<FLOAT>(argb >> 24) / 255.0f} {}

// Packs alpha into the top byte and blue into the lowest, the layout the DWORD constructor
// unpacks. Components outside 0..1 saturate here, while the float colour functions below leave
// them unclamped.
D3DXCOLOR::operator DWORD() const {
  return (DWORD{PackChannel(a)} << 24) | (DWORD{PackChannel(r)} << 16) | (DWORD{PackChannel(g)} << 8) |
         DWORD{PackChannel(b)};
}

// ---- Planes ------------------------------------------------------------------------------------

FLOAT D3DXPlaneDot(const D3DXPLANE* pP, const D3DXVECTOR4* pV) {
  // With w = 1 this equals D3DXPlaneDotCoord, and with w = 0 D3DXPlaneDotNormal.
  return pP->a * pV->x + pP->b * pV->y + pP->c * pV->z + pP->d * pV->w;
}

// Gives the signed distance from the plane when the normal has unit length, otherwise that
// distance times the normal's length. Plane (0, 1, 0, -5) and point (0, 7, 0) give 2.
FLOAT D3DXPlaneDotCoord(const D3DXPLANE* pP, const D3DXVECTOR3* pV) {
  return pP->a * pV->x + pP->b * pV->y + pP->c * pV->z + pP->d;
}

// Leaves d out because a direction has no position; zero means the direction runs parallel to the
// plane.
FLOAT D3DXPlaneDotNormal(const D3DXPLANE* pP, const D3DXVECTOR3* pV) {
  return pP->a * pV->x + pP->b * pV->y + pP->c * pV->z;
}

D3DXPLANE* D3DXPlaneScale(D3DXPLANE* pOut, const D3DXPLANE* pP, FLOAT s) {
  *pOut = *pP * s;
  return pOut;
}

D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* pOut, const D3DXPLANE* pP) {
  // The length covers the normal alone, yet d is divided by it too, which keeps the same plane:
  // (0, 2, 0, -10) becomes (0, 1, 0, -5).
  const FLOAT length = std::sqrt(pP->a * pP->a + pP->b * pP->b + pP->c * pP->c);
  *pOut = length > 0.0f ? *pP / length : D3DXPLANE(0, 0, 0, 0);
  return pOut;
}

// Treats the two points as an infinite line, so the hit may lie outside the segment between them.
D3DXVECTOR3* D3DXPlaneIntersectLine(D3DXVECTOR3* pOut, const D3DXPLANE* pP, const D3DXVECTOR3* pV1,
                                    const D3DXVECTOR3* pV2) {
  const D3DXVECTOR3 direction = *pV2 - *pV1;
  const FLOAT denominator = D3DXPlaneDotNormal(pP, &direction);
  // A parallel line, or two equal points, returns null and leaves the output unwritten.
  if (denominator == 0.0f) return nullptr;
  // Solves plane . (V1 + t * direction) = 0. For plane (0, 1, 0, -5) and a line from the origin to
  // (0, 10, 0), t = 5 / 10 = 0.5.
  const FLOAT t = -D3DXPlaneDotCoord(pP, pV1) / denominator;
  *pOut = *pV1 + direction * t;
  return pOut;
}

// Picks d so that the point satisfies the plane equation. The normal is stored at the length
// given.
D3DXPLANE* D3DXPlaneFromPointNormal(D3DXPLANE* pOut, const D3DXVECTOR3* pPoint, const D3DXVECTOR3* pNormal) {
  *pOut = D3DXPLANE(pNormal->x, pNormal->y, pNormal->z, -D3DXVec3Dot(pPoint, pNormal));
  return pOut;
}

// The order of the points decides which way the normal faces: (0,0,0), (1,0,0), (0,1,0) give +z,
// and swapping the last two gives -z.
D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2,
                               const D3DXVECTOR3* pV3) {
  const D3DXVECTOR3 edge1 = *pV2 - *pV1, edge2 = *pV3 - *pV1, point = *pV1;
  D3DXVECTOR3 normal;
  // The inner call fills the normal and returns its address, so the cross product is complete
  // before it is normalized in place.
  D3DXVec3Normalize(&normal, D3DXVec3Cross(&normal, &edge1, &edge2));
  return D3DXPlaneFromPointNormal(pOut, &point, &normal);
}

// Multiplies the coefficients as a row vector by the matrix as given. To carry a plane along with
// points transformed by M, the caller must pass the inverse transpose of M.
D3DXPLANE* D3DXPlaneTransform(D3DXPLANE* pOut, const D3DXPLANE* pP, const D3DXMATRIX* pM) {
  const D3DXVECTOR4 v(pP->a, pP->b, pP->c, pP->d);
  D3DXVECTOR4 r;
  D3DXVec4Transform(&r, &v, pM);
  *pOut = D3DXPLANE(r.x, r.y, r.z, r.w);
  return pOut;
}

// ---- Colours -----------------------------------------------------------------------------------

D3DXCOLOR* D3DXColorNegative(D3DXCOLOR* pOut, const D3DXCOLOR* pC) {
  *pOut = D3DXCOLOR(1.0f - pC->r, 1.0f - pC->g, 1.0f - pC->b, pC->a);
  return pOut;
}

D3DXCOLOR* D3DXColorAdd(D3DXCOLOR* pOut, const D3DXCOLOR* pC1, const D3DXCOLOR* pC2) {
  *pOut = *pC1 + *pC2;
  return pOut;
}

D3DXCOLOR* D3DXColorSubtract(D3DXCOLOR* pOut, const D3DXCOLOR* pC1, const D3DXCOLOR* pC2) {
  *pOut = *pC1 - *pC2;
  return pOut;
}

D3DXCOLOR* D3DXColorScale(D3DXCOLOR* pOut, const D3DXCOLOR* pC, FLOAT s) {
  *pOut = *pC * s;
  return pOut;
}

D3DXCOLOR* D3DXColorModulate(D3DXCOLOR* pOut, const D3DXCOLOR* pC1, const D3DXCOLOR* pC2) {
  *pOut = D3DXCOLOR(pC1->r * pC2->r, pC1->g * pC2->g, pC1->b * pC2->b, pC1->a * pC2->a);
  return pOut;
}

// The factor is not clamped, and alpha is interpolated like the other channels.
D3DXCOLOR* D3DXColorLerp(D3DXCOLOR* pOut, const D3DXCOLOR* pC1, const D3DXCOLOR* pC2, FLOAT s) {
  *pOut = D3DXCOLOR(pC1->r + s * (pC2->r - pC1->r), pC1->g + s * (pC2->g - pC1->g), pC1->b + s * (pC2->b - pC1->b),
                    pC1->a + s * (pC2->a - pC1->a));
  return pOut;
}

// Moves each channel along the line from grey: s = 0 gives grey, 1 the input, and more than 1
// oversaturates. The weights sum to 1, so a grey input stays as it is.
D3DXCOLOR* D3DXColorAdjustSaturation(D3DXCOLOR* pOut, const D3DXCOLOR* pC, FLOAT s) {
  // Luminance weights of the linear RGB primaries.
  const FLOAT grey = pC->r * 0.2125f + pC->g * 0.7154f + pC->b * 0.0721f;
  *pOut = D3DXCOLOR(grey + s * (pC->r - grey), grey + s * (pC->g - grey), grey + s * (pC->b - grey), pC->a);
  return pOut;
}

// Stretches the channels about the midpoint 0.5 and keeps alpha: with c = 2, 0.75 becomes 1.0 and
// 0.25 becomes 0.
D3DXCOLOR* D3DXColorAdjustContrast(D3DXCOLOR* pOut, const D3DXCOLOR* pC, FLOAT c) {
  *pOut = D3DXCOLOR(0.5f + c * (pC->r - 0.5f), 0.5f + c * (pC->g - 0.5f), 0.5f + c * (pC->b - 0.5f), pC->a);
  return pOut;
}
