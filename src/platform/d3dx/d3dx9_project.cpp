// D3DX projection of points between object space and the screen through the world, view and
// projection matrices and the viewport.
#include "platform/d3dx/d3dx9_math.h"
#include "platform/d3dx/d3dx9_strided.h"

namespace {

using platform::d3dx::StridedAt;

// World * View * Projection; a null matrix is the identity.
D3DXMATRIX Combined(const D3DXMATRIX* pProjection, const D3DXMATRIX* pView, const D3DXMATRIX* pWorld) {
  D3DXMATRIX m;
  // Starting from the identity lets a null matrix simply drop out of the product.
  D3DXMatrixIdentity(&m);
  if (pWorld) m = *pWorld;
  // Points are row vectors, so each later stage multiplies on the right; swapping the operands
  // would apply the view before the world.
  if (pView) m = m * *pView;
  if (pProjection) m = m * *pProjection;
  return m;
}

// Maps x and y from -1..1 to the viewport rectangle and z from 0..1 to MinZ..MaxZ. The y term is
// flipped because screen rows grow downwards: in a viewport 600 high at Y = 0, y = 1 lands on 0
// and y = -1 on 600.
D3DXVECTOR3 ToScreen(const D3DXVECTOR3& v, const D3DVIEWPORT9* pViewport) {
  // Without a viewport the point stays in normalized device coordinates.
  if (!pViewport) return v;
  const D3DVIEWPORT9& vp = *pViewport;
  return D3DXVECTOR3(static_cast<FLOAT>(vp.X) + (1.0f + v.x) * static_cast<FLOAT>(vp.Width) / 2.0f,
                     static_cast<FLOAT>(vp.Y) + (1.0f - v.y) * static_cast<FLOAT>(vp.Height) / 2.0f,
                     vp.MinZ + v.z * (vp.MaxZ - vp.MinZ));
}

// Solves the ToScreen equations for the input, so Width, Height and the depth range must be
// nonzero. With X = 0 and Width = 800, x = 600 gives 2 * 600 / 800 - 1 = 0.5.
D3DXVECTOR3 FromScreen(const D3DXVECTOR3& v, const D3DVIEWPORT9* pViewport) {
  if (!pViewport) return v;
  const D3DVIEWPORT9& vp = *pViewport;
  return D3DXVECTOR3(2.0f * (v.x - static_cast<FLOAT>(vp.X)) / static_cast<FLOAT>(vp.Width) - 1.0f,
                     1.0f - 2.0f * (v.y - static_cast<FLOAT>(vp.Y)) / static_cast<FLOAT>(vp.Height),
                     (v.z - vp.MinZ) / (vp.MaxZ - vp.MinZ));
}

}  // namespace

// Runs the array version on one element; the strides have no effect at index 0.
D3DXVECTOR3* D3DXVec3Project(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DVIEWPORT9* pViewport,
                             const D3DXMATRIX* pProjection, const D3DXMATRIX* pView, const D3DXMATRIX* pWorld) {
  return D3DXVec3ProjectArray(pOut, sizeof(D3DXVECTOR3), pV, sizeof(D3DXVECTOR3), pViewport, pProjection, pView,
                              pWorld, 1);
}

// Passes on the array version's null result for a matrix that cannot be inverted.
D3DXVECTOR3* D3DXVec3Unproject(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DVIEWPORT9* pViewport,
                               const D3DXMATRIX* pProjection, const D3DXMATRIX* pView, const D3DXMATRIX* pWorld) {
  return D3DXVec3UnprojectArray(pOut, sizeof(D3DXVECTOR3), pV, sizeof(D3DXVECTOR3), pViewport, pProjection, pView,
                                pWorld, 1);
}

D3DXVECTOR3* D3DXVec3ProjectArray(D3DXVECTOR3* pOut, UINT OutStride, const D3DXVECTOR3* pV, UINT VStride,
                                  const D3DVIEWPORT9* pViewport, const D3DXMATRIX* pProjection,
                                  const D3DXMATRIX* pView, const D3DXMATRIX* pWorld, UINT n) {
  // Built once for the whole array, since the matrices are the same for each point.
  const D3DXMATRIX m = Combined(pProjection, pView, pWorld);
  for (UINT i = 0; i < n; ++i) {
    D3DXVECTOR3 projected;
    // This call also divides by w, so the perspective divide is done before the viewport mapping.
    D3DXVec3TransformCoord(&projected, StridedAt(pV, VStride, i), &m);
    *StridedAt(pOut, OutStride, i) = ToScreen(projected, pViewport);
  }
  return pOut;
}

// Undoes the steps of D3DXVec3ProjectArray in reverse: the viewport first, then the combined
// matrix. The divide by w inside D3DXVec3TransformCoord is needed here too, because the inverse of
// a perspective matrix also yields w other than 1.
D3DXVECTOR3* D3DXVec3UnprojectArray(D3DXVECTOR3* pOut, UINT OutStride, const D3DXVECTOR3* pV, UINT VStride,
                                    const D3DVIEWPORT9* pViewport, const D3DXMATRIX* pProjection,
                                    const D3DXMATRIX* pView, const D3DXMATRIX* pWorld, UINT n) {
  D3DXMATRIX inverse = Combined(pProjection, pView, pWorld);
  // Inverts in place, with no determinant requested. A singular matrix returns null before any
  // output is written.
  if (!D3DXMatrixInverse(&inverse, nullptr, &inverse)) return nullptr;
  for (UINT i = 0; i < n; ++i) {
    const D3DXVECTOR3 projected = FromScreen(*StridedAt(pV, VStride, i), pViewport);
    D3DXVec3TransformCoord(StridedAt(pOut, OutStride, i), &projected, &inverse);
  }
  return pOut;
}
