// Vertex normals, tangents and binormals of a D3DX mesh, summed from its faces. Every index is
// checked against the mesh's vertex count; a face that names a vertex past it adds nothing.
#include <cstring>
#include <vector>

#include "platform/d3dx/d3dx9_mesh.h"
#include "platform/d3dx/mesh_vertices.h"

namespace platform::d3dx {
namespace {

// The byte offset of a stream-0 element of that usage, index and type, or -1.
int OffsetOf(const std::vector<D3DVERTEXELEMENT9>& elements, const BYTE usage, const BYTE index, const BYTE type) {
  const D3DVERTEXELEMENT9* const element = FindElement(elements, usage, index);
  return element && element->Type == type ? element->Offset : -1;
}

D3DXVECTOR3 ReadVector(const BYTE* vertex, const int offset) {
  D3DXVECTOR3 value;
  std::memcpy(&value, vertex + offset, sizeof value);
  return value;
}

// The vertex and index buffers of a mesh, locked for as long as the view lives.
class LockedMesh {
 public:
  explicit LockedMesh(ID3DXBaseMesh* mesh) : mesh_(mesh) {
    if (FAILED(mesh->LockVertexBuffer(0, &vertices_))) return;
    if (FAILED(mesh->LockIndexBuffer(D3DLOCK_READONLY, &indices_))) {
      mesh->UnlockVertexBuffer();
      vertices_ = nullptr;
    }
  }
  ~LockedMesh() {
    if (!vertices_) return;
    mesh_->UnlockIndexBuffer();
    mesh_->UnlockVertexBuffer();
  }
  LockedMesh(const LockedMesh&) = delete;
  LockedMesh& operator=(const LockedMesh&) = delete;

  bool locked() const { return vertices_ != nullptr; }
  BYTE* vertex(const DWORD v) const { return static_cast<BYTE*>(vertices_) + std::size_t{v} * mesh_->GetNumBytesPerVertex(); }
  // visit(corners, edge 1, edge 2) for every face whose corners lie inside the vertex count; the
  // edges run from the first corner's position (at `position`) to the other two.
  template <class Visit>
  void ForEachFace(const int position, Visit&& visit) const {
    for (DWORD f = 0; f < mesh_->GetNumFaces(); ++f) {
      DWORD v[3];
      if (!face(f, v)) continue;
      const D3DXVECTOR3 p0 = ReadVector(vertex(v[0]), position);
      visit(v, ReadVector(vertex(v[1]), position) - p0, ReadVector(vertex(v[2]), position) - p0);
    }
  }

 private:
  // The three vertices of face f; false when one lies past the vertex count.
  bool face(const DWORD f, DWORD corners[3]) const {
    const bool wide = (mesh_->GetOptions() & D3DXMESH_32BIT) != 0;
    for (int c = 0; c < 3; ++c) {
      const std::size_t at = std::size_t{f} * 3 + static_cast<std::size_t>(c);
      corners[c] = wide ? static_cast<const DWORD*>(indices_)[at] : static_cast<const WORD*>(indices_)[at];
      if (corners[c] >= mesh_->GetNumVertices()) return false;
    }
    return true;
  }

  ID3DXBaseMesh* mesh_;
  void* vertices_ = nullptr;
  void* indices_ = nullptr;
};

void WriteUnit(BYTE* vertex, const int offset, const D3DXVECTOR3& sum) {
  D3DXVECTOR3 unit(0.0f, 0.0f, 0.0f);
  if (D3DXVec3LengthSq(&sum) > 0.0f) D3DXVec3Normalize(&unit, &sum);
  std::memcpy(vertex + offset, &unit, sizeof unit);
}

std::vector<D3DVERTEXELEMENT9> ElementsOfMesh(ID3DXBaseMesh* mesh) {
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  if (FAILED(mesh->GetDeclaration(declaration))) return {};
  return ElementsOf(declaration);
}

HRESULT ComputeNormals(ID3DXBaseMesh* const mesh) {
  if (!mesh) return D3DERR_INVALIDCALL;
  const std::vector<D3DVERTEXELEMENT9> elements = ElementsOfMesh(mesh);
  const int position = OffsetOf(elements, D3DDECLUSAGE_POSITION, 0, D3DDECLTYPE_FLOAT3);
  const int normal = OffsetOf(elements, D3DDECLUSAGE_NORMAL, 0, D3DDECLTYPE_FLOAT3);
  if (position < 0 || normal < 0) return D3DERR_INVALIDCALL;
  const LockedMesh locked(mesh);
  if (!locked.locked()) return D3DERR_INVALIDCALL;
  std::vector<D3DXVECTOR3> sums(mesh->GetNumVertices(), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  locked.ForEachFace(position, [&](const DWORD* v, const D3DXVECTOR3& e1, const D3DXVECTOR3& e2) {
    D3DXVECTOR3 face;
    D3DXVec3Cross(&face, &e1, &e2);
    for (int c = 0; c < 3; ++c) sums[v[c]] += face;
  });
  for (DWORD v = 0; v < mesh->GetNumVertices(); ++v) WriteUnit(locked.vertex(v), normal, sums[v]);
  return D3D_OK;
}

HRESULT ComputeTangent(ID3DXMesh* const mesh, const DWORD stage, const DWORD tangent_index,
                       const DWORD binormal_index) {
  if (!mesh || stage > 7 || (tangent_index == D3DX_DEFAULT && binormal_index == D3DX_DEFAULT)) return D3DERR_INVALIDCALL;
  const std::vector<D3DVERTEXELEMENT9> elements = ElementsOfMesh(mesh);
  const int position = OffsetOf(elements, D3DDECLUSAGE_POSITION, 0, D3DDECLTYPE_FLOAT3);
  const int coordinates = OffsetOf(elements, D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(stage), D3DDECLTYPE_FLOAT2);
  const bool wants_tangent = tangent_index != D3DX_DEFAULT, wants_binormal = binormal_index != D3DX_DEFAULT;
  const int tangent = wants_tangent && tangent_index <= 0xFF
                          ? OffsetOf(elements, D3DDECLUSAGE_TANGENT, static_cast<BYTE>(tangent_index), D3DDECLTYPE_FLOAT3)
                          : -1;
  const int binormal =
      wants_binormal && binormal_index <= 0xFF
          ? OffsetOf(elements, D3DDECLUSAGE_BINORMAL, static_cast<BYTE>(binormal_index), D3DDECLTYPE_FLOAT3)
          : -1;
  if (position < 0 || coordinates < 0 || (wants_tangent && tangent < 0) || (wants_binormal && binormal < 0))
    return D3DERR_INVALIDCALL;
  const LockedMesh locked(mesh);
  if (!locked.locked()) return D3DERR_INVALIDCALL;
  const D3DXVECTOR3 zero(0.0f, 0.0f, 0.0f);
  std::vector<D3DXVECTOR3> tangents(mesh->GetNumVertices(), zero), binormals(mesh->GetNumVertices(), zero);
  locked.ForEachFace(position, [&](const DWORD* v, const D3DXVECTOR3& e1, const D3DXVECTOR3& e2) {
    D3DXVECTOR2 t[3];
    for (int c = 0; c < 3; ++c) std::memcpy(&t[c], locked.vertex(v[c]) + coordinates, sizeof t[c]);
    const float du1 = t[1].x - t[0].x, dv1 = t[1].y - t[0].y, du2 = t[2].x - t[0].x, dv2 = t[2].y - t[0].y;
    const float area = du1 * dv2 - du2 * dv1;
    if (area == 0.0f) return;  // the coordinates do not span the face
    const D3DXVECTOR3 u_direction = (e1 * dv2 - e2 * dv1) / area;
    const D3DXVECTOR3 v_direction = (e2 * du1 - e1 * du2) / area;
    for (int c = 0; c < 3; ++c) {
      tangents[v[c]] += u_direction;
      binormals[v[c]] += v_direction;
    }
  });
  for (DWORD v = 0; v < mesh->GetNumVertices(); ++v) {
    if (tangent >= 0) WriteUnit(locked.vertex(v), tangent, tangents[v]);
    if (binormal >= 0) WriteUnit(locked.vertex(v), binormal, binormals[v]);
  }
  return D3D_OK;
}

}  // namespace
}  // namespace platform::d3dx

HRESULT D3DXComputeNormals(ID3DXBaseMesh* const mesh, const DWORD*) { return platform::d3dx::ComputeNormals(mesh); }

HRESULT D3DXComputeTangent(ID3DXMesh* const mesh, const DWORD stage, const DWORD tangent_index,
                           const DWORD binormal_index, DWORD, const DWORD*) {
  return platform::d3dx::ComputeTangent(mesh, stage, tangent_index, binormal_index);
}
