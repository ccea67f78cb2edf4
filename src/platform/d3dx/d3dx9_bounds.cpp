// D3DX bounding volumes of point lists and the ray probes against them.
#include "platform/d3dx/d3dx9_math.h"
#include "platform/d3dx/d3dx9_strided.h"

#include <algorithm>
#include <cmath>

namespace {

using platform::d3dx::StridedAt;

constexpr HRESULT kInvalidCall = static_cast<HRESULT>(0x8876086Cu);  // D3DERR_INVALIDCALL

}  // namespace

HRESULT D3DXComputeBoundingSphere(const D3DXVECTOR3* pFirstPosition, DWORD NumVertices, DWORD dwStride,
                                  D3DXVECTOR3* pCenter, FLOAT* pRadius) {
  if (!pFirstPosition || NumVertices == 0 || !pCenter || !pRadius) return kInvalidCall;
  // Sum in double so a long list of large coordinates keeps its mean.
  double sum[3] = {0, 0, 0};
  for (DWORD i = 0; i < NumVertices; ++i) {
    const D3DXVECTOR3& p = *StridedAt(pFirstPosition, dwStride, i);
    sum[0] += p.x;
    sum[1] += p.y;
    sum[2] += p.z;
  }
  const D3DXVECTOR3 center(static_cast<FLOAT>(sum[0] / NumVertices), static_cast<FLOAT>(sum[1] / NumVertices),
                           static_cast<FLOAT>(sum[2] / NumVertices));
  FLOAT radiusSq = 0.0f;
  for (DWORD i = 0; i < NumVertices; ++i) {
    const D3DXVECTOR3 offset = *StridedAt(pFirstPosition, dwStride, i) - center;
    radiusSq = std::max(radiusSq, D3DXVec3LengthSq(&offset));
  }
  *pCenter = center;
  *pRadius = std::sqrt(radiusSq);
  return S_OK;
}

HRESULT D3DXComputeBoundingBox(const D3DXVECTOR3* pFirstPosition, DWORD NumVertices, DWORD dwStride,
                               D3DXVECTOR3* pMin, D3DXVECTOR3* pMax) {
  if (!pFirstPosition || NumVertices == 0 || !pMin || !pMax) return kInvalidCall;
  D3DXVECTOR3 lo = *pFirstPosition, hi = *pFirstPosition;
  for (DWORD i = 1; i < NumVertices; ++i) {
    const D3DXVECTOR3* p = StridedAt(pFirstPosition, dwStride, i);
    D3DXVec3Minimize(&lo, &lo, p);
    D3DXVec3Maximize(&hi, &hi, p);
  }
  *pMin = lo;
  *pMax = hi;
  return S_OK;
}

BOOL D3DXBoxBoundProbe(const D3DXVECTOR3* pMin, const D3DXVECTOR3* pMax, const D3DXVECTOR3* pRayPosition,
                       const D3DXVECTOR3* pRayDirection) {
  // Slab test: the ray's parameter range inside each pair of faces must overlap, ahead of its origin.
  const FLOAT* lo = *pMin;
  const FLOAT* hi = *pMax;
  const FLOAT* origin = *pRayPosition;
  const FLOAT* direction = *pRayDirection;
  FLOAT enter = 0.0f, leave = INFINITY;
  for (int axis = 0; axis < 3; ++axis) {
    if (direction[axis] == 0.0f) {
      if (origin[axis] < lo[axis] || origin[axis] > hi[axis]) return FALSE;
      continue;
    }
    FLOAT t0 = (lo[axis] - origin[axis]) / direction[axis];
    FLOAT t1 = (hi[axis] - origin[axis]) / direction[axis];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return FALSE;
  }
  return TRUE;
}

BOOL D3DXSphereBoundProbe(const D3DXVECTOR3* pCenter, FLOAT Radius, const D3DXVECTOR3* pRayPosition,
                          const D3DXVECTOR3* pRayDirection) {
  const D3DXVECTOR3 toCenter = *pCenter - *pRayPosition;
  const FLOAT radiusSq = Radius * Radius;
  const FLOAT distanceSq = D3DXVec3LengthSq(&toCenter);
  if (distanceSq <= radiusSq) return TRUE;  // the ray starts inside
  const FLOAT directionSq = D3DXVec3LengthSq(pRayDirection);
  if (directionSq == 0.0f) return FALSE;
  const FLOAT along = D3DXVec3Dot(&toCenter, pRayDirection);
  if (along <= 0.0f) return FALSE;  // the sphere is behind the origin
  // Squared distance from the centre to the ray's line.
  const FLOAT missSq = distanceSq - along * along / directionSq;
  return missSq <= radiusSq ? TRUE : FALSE;
}
