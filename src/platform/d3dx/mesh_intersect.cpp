// A ray against the faces of one attribute of a mesh.
#include <cmath>
#include <cstring>

#include "platform/d3dx/d3dx9_mesh.h"

namespace {

// The ray's distance to the triangle and the barycentric weights of its second and third
// corners, or false when it misses (both faces count).
bool RayMeetsTriangle(const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c, const D3DXVECTOR3& origin,
                      const D3DXVECTOR3& direction, float* u, float* v, float* distance) {
  const D3DXVECTOR3 edge1 = b - a, edge2 = c - a;
  D3DXVECTOR3 p;
  D3DXVec3Cross(&p, &direction, &edge2);
  const float det = D3DXVec3Dot(&edge1, &p);
  if (std::fabs(det) < 1e-12f) return false;
  const float inverse = 1.0f / det;
  const D3DXVECTOR3 s = origin - a;
  const float bu = D3DXVec3Dot(&s, &p) * inverse;
  if (!(bu >= 0.0f && bu <= 1.0f)) return false;
  D3DXVECTOR3 q;
  D3DXVec3Cross(&q, &s, &edge1);
  const float bv = D3DXVec3Dot(&direction, &q) * inverse;
  if (!(bv >= 0.0f && bu + bv <= 1.0f)) return false;
  const float t = D3DXVec3Dot(&edge2, &q) * inverse;
  if (!(t >= 0.0f)) return false;
  *u = bu;
  *v = bv;
  *distance = t;
  return true;
}

}  // namespace

HRESULT D3DXIntersectSubset(ID3DXMesh* mesh, DWORD attribute, const D3DXVECTOR3* ray_position,
                            const D3DXVECTOR3* ray_direction, BOOL* hit, DWORD* face_index, FLOAT* u, FLOAT* v,
                            FLOAT* distance, ID3DXBuffer** all_hits, DWORD* hit_count) {
  if (!mesh || !ray_position || !ray_direction || !hit) return D3DERR_INVALIDCALL;
  *hit = FALSE;
  if (all_hits) *all_hits = nullptr;
  if (hit_count) *hit_count = 0;
  const DWORD stride = mesh->GetNumBytesPerVertex();
  const DWORD faces = mesh->GetNumFaces(), vertex_count = mesh->GetNumVertices();
  const bool wide = (mesh->GetOptions() & D3DXMESH_32BIT) != 0;
  if (stride < sizeof(D3DXVECTOR3)) return D3DERR_INVALIDCALL;
  void* vertices = nullptr;
  void* indices = nullptr;
  DWORD* attributes = nullptr;
  HRESULT hr = mesh->LockVertexBuffer(D3DLOCK_READONLY, &vertices);
  if (FAILED(hr)) return hr;
  hr = mesh->LockIndexBuffer(D3DLOCK_READONLY, &indices);
  if (FAILED(hr)) {
    mesh->UnlockVertexBuffer();
    return hr;
  }
  hr = mesh->LockAttributeBuffer(D3DLOCK_READONLY, &attributes);
  if (FAILED(hr)) {
    mesh->UnlockIndexBuffer();
    mesh->UnlockVertexBuffer();
    return hr;
  }
  const auto* const bytes = static_cast<const BYTE*>(vertices);
  const auto corner = [&](DWORD face, int k, D3DXVECTOR3* out) {
    const DWORD i = wide ? static_cast<const DWORD*>(indices)[3 * face + k]
                         : static_cast<const WORD*>(indices)[3 * face + k];
    if (i >= vertex_count) return false;
    std::memcpy(out, bytes + static_cast<std::size_t>(i) * stride, sizeof *out);
    return true;
  };
  float best = 0.0f;
  DWORD count = 0;
  for (DWORD face = 0; face < faces; ++face) {
    if (attributes[face] != attribute) continue;
    D3DXVECTOR3 a, b, c;
    float fu = 0.0f, fv = 0.0f, t = 0.0f;
    if (!corner(face, 0, &a) || !corner(face, 1, &b) || !corner(face, 2, &c)) continue;
    if (!RayMeetsTriangle(a, b, c, *ray_position, *ray_direction, &fu, &fv, &t)) continue;
    ++count;
    if (*hit && t >= best) continue;
    *hit = TRUE;
    best = t;
    if (face_index) *face_index = face;
    if (u) *u = fu;
    if (v) *v = fv;
    if (distance) *distance = t;
  }
  if (hit_count) *hit_count = count;
  mesh->UnlockAttributeBuffer();
  mesh->UnlockIndexBuffer();
  mesh->UnlockVertexBuffer();
  return D3D_OK;
}
