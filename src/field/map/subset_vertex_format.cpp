// Extending a container's vertex format for a subset, by declaration (pixel-shader path) or by
// flexible vertex format, and the tangent frame the normal-map shader reads.
#include "field/map/subset_vertex_format.h"

#include <cmath>
#include <cstring>

#include "app/dialogs/shell_predicates.h"
#include "device/objects/d3d_mesh.h"
#include "device/objects/d3d_object.h"
#include "field/map/field_map.h"
#include "tlib/sys/log.h"

namespace tovrane {
namespace {

constexpr DWORD Absent = 0xFFFFFFFFu;

D3DVERTEXELEMENT9 Element(const BYTE type, const BYTE usage, const BYTE index) {
  return {0, 0, type, D3DDECLMETHOD_DEFAULT, usage, index};
}

// The mesh the format belongs to: the skin's source for a skinned container.
ID3DXMesh* FormatMesh(const D3DMesh& container) { return container.skinned() ? container.bind_pose : container.mesh(); }

// A clone made by make(device, &clone) on the mesh's device; null when it fails.
template <class Make>
ID3DXMesh* CloneOnDevice(ID3DXMesh* mesh, Make&& make) {
  IDirect3DDevice9* device = nullptr;
  if (FAILED(mesh->GetDevice(&device))) return nullptr;
  ID3DXMesh* clone = nullptr;
  const HRESULT hr = make(device, &clone);
  device->Release();
  return SUCCEEDED(hr) ? clone : nullptr;
}

// The clone takes the place of the extended mesh; a skinned container's skin takes its layout
// and its drawn mesh is cloned again from it (kept as it was when that fails).
void Install(D3DMesh& container, ID3DXMesh* clone, const bool by_declaration) {
  if (!container.skinned()) {
    container.MeshData.pMesh->Release();
    container.MeshData.pMesh = clone;
    return;
  }
  container.bind_pose->Release();
  container.bind_pose = clone;
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  clone->GetDeclaration(declaration);
  if (by_declaration) {
    container.pSkinInfo->SetDeclaration(declaration);
  } else {
    container.pSkinInfo->SetFVF(clone->GetFVF());
  }
  const DWORD options = container.mesh()->GetOptions();
  ID3DXMesh* const drawn = CloneOnDevice(clone, [&](IDirect3DDevice9* device, ID3DXMesh** out) {
    return by_declaration ? clone->CloneMesh(options, declaration, device, out)
                          : clone->CloneMeshFVF(options, clone->GetFVF(), device, out);
  });
  if (!drawn) return;
  container.MeshData.pMesh->Release();
  container.MeshData.pMesh = drawn;
}

void ExtendByDeclaration(D3DMesh& container, const std::uint32_t flags) {
  ID3DXMesh* const mesh = FormatMesh(container);
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  if (!mesh || FAILED(mesh->GetDeclaration(declaration))) return;
  const UINT length = D3DXGetDeclLength(declaration);
  const bool had_color = GetVertexElementOffset(mesh, D3DDECLUSAGE_COLOR, 0) != Absent;
  const bool had_normal = GetVertexElementOffset(mesh, D3DDECLUSAGE_NORMAL, 0) != Absent;
  AddVertexElement(declaration, Element(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0));
  if (flags & MATEXT_MULTI) AddVertexElement(declaration, Element(D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 1));
  if (flags & MATEXT_NORMALMAP) {
    AddVertexElement(declaration, Element(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0));
    AddVertexElement(declaration, Element(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TANGENT, 0));
    AddVertexElement(declaration, Element(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_BINORMAL, 0));
  }
  if (D3DXGetDeclLength(declaration) == length) return;
  ID3DXMesh* const clone = CloneOnDevice(mesh, [&](IDirect3DDevice9* device, ID3DXMesh** out) {
    return mesh->CloneMesh(mesh->GetOptions(), declaration, device, out);
  });
  if (!clone) return;
  if (flags & MATEXT_NORMALMAP) {
    if (!had_normal && FAILED(D3DXComputeNormals(clone, container.pAdjacency))) LogLineA("D3DXComputeNormals: error.");
    if (SUCCEEDED(D3DXComputeTangent(clone, 0, 0, 0, 1, container.pAdjacency))) {
      FixTangentFrame(clone);
    } else {
      LogLineA("D3DXComputeTangent: error.");
    }
  }
  if (!had_color) FillVertexColors(clone, 0xFFFFFFFFu);
  Install(container, clone, true);
}

// A second layer needs a second coordinate set: the texture count becomes at least two.
void ExtendByFormat(D3DMesh& container, const std::uint32_t flags) {
  ID3DXMesh* const mesh = FormatMesh(container);
  const DWORD fvf = mesh ? mesh->GetFVF() : 0;
  if (fvf == 0) return;  // a declaration without a flexible format
  DWORD extended = fvf | D3DFVF_DIFFUSE;
  if ((flags & MATEXT_MULTI) && (extended & D3DFVF_TEXCOUNT_MASK) < D3DFVF_TEX2)
    extended = (extended & ~D3DFVF_TEXCOUNT_MASK) | D3DFVF_TEX2;
  if (extended == fvf) return;
  ID3DXMesh* const clone = CloneOnDevice(mesh, [&](IDirect3DDevice9* device, ID3DXMesh** out) {
    return mesh->CloneMeshFVF(mesh->GetOptions(), extended, device, out);
  });
  if (!clone) return;
  if (!(fvf & D3DFVF_DIFFUSE)) FillVertexColors(clone, 0xFFFFFFFFu);
  Install(container, clone, false);
}

// The stream-0 element of that usage and index when it is two floats, else Absent.
DWORD Float2Offset(ID3DXMesh* mesh, const BYTE usage, const BYTE index) {
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  if (FAILED(mesh->GetDeclaration(declaration))) return Absent;
  for (UINT i = 0; i < MAX_FVF_DECL_SIZE && declaration[i].Stream != 0xFF; ++i) {
    const D3DVERTEXELEMENT9& e = declaration[i];
    if (e.Stream == 0 && e.Usage == usage && e.UsageIndex == index) return e.Type == D3DDECLTYPE_FLOAT2 ? e.Offset : Absent;
  }
  return Absent;
}

// Coordinate set 1 of the subset's vertices = set 0 scaled by the second layer's factors.
void ScaleSecondCoordinates(const D3DMesh& container, const FieldSubset& subset) {
  ID3DXMesh* const mesh = FormatMesh(container);
  if (!mesh) return;
  const DWORD first = Float2Offset(mesh, D3DDECLUSAGE_TEXCOORD, 0);
  const DWORD second = Float2Offset(mesh, D3DDECLUSAGE_TEXCOORD, 1);
  BYTE* data = nullptr;
  if (first == Absent || second == Absent || FAILED(mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&data)))) return;
  const DWORD stride = mesh->GetNumBytesPerVertex();
  const float factor_u = subset.extension->layer2_factors[0], factor_v = subset.extension->layer2_factors[1];
  for (const std::uint32_t v : subset.vertices) {
    if (v >= mesh->GetNumVertices()) continue;
    BYTE* const vertex = data + std::size_t{v} * stride;
    float uv[2];
    std::memcpy(uv, vertex + first, sizeof uv);
    uv[0] *= factor_u;
    uv[1] *= factor_v;
    std::memcpy(vertex + second, uv, sizeof uv);
  }
  mesh->UnlockVertexBuffer();
}

}  // namespace

void ExtendVertexFormat(D3DMesh& container, const FieldSubset& subset) {
  if (shell::PixelShader2Available()) {
    ExtendByDeclaration(container, subset.flags);
  } else {
    ExtendByFormat(container, subset.flags);
  }
  if (subset.flags & MATEXT_MULTI) ScaleSecondCoordinates(container, subset);
}

void FixTangentFrame(ID3DXMesh* mesh) {
  if (!mesh) return;
  const DWORD normal = GetVertexElementOffset(mesh, D3DDECLUSAGE_NORMAL, 0);
  const DWORD tangent = GetVertexElementOffset(mesh, D3DDECLUSAGE_TANGENT, 0);
  const DWORD binormal = GetVertexElementOffset(mesh, D3DDECLUSAGE_BINORMAL, 0);
  BYTE* data = nullptr;
  if (normal == Absent || tangent == Absent || binormal == Absent ||
      FAILED(mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&data))))
    return;
  const DWORD stride = mesh->GetNumBytesPerVertex();
  for (DWORD v = 0; v < mesh->GetNumVertices(); ++v) {
    BYTE* const vertex = data + std::size_t{v} * stride;
    D3DXVECTOR3 n, t;
    std::memcpy(&n, vertex + normal, sizeof n);
    std::memcpy(&t, vertex + tangent, sizeof t);
    D3DXVECTOR3 b;
    D3DXVec3Cross(&b, &t, &n);
    D3DXVECTOR3 turned = t;
    if (D3DXVec3LengthSq(&n) > 0.0f) {  // a vertex without a normal has no axis to turn about
      D3DXMATRIX turn;
      D3DXMatrixRotationAxis(&turn, &n, std::atan2(-n.z, n.x));
      D3DXVec3TransformNormal(&turned, &t, &turn);
    }
    std::memcpy(vertex + tangent, &b, sizeof b);
    std::memcpy(vertex + binormal, &turned, sizeof turned);
  }
  mesh->UnlockVertexBuffer();
}

}  // namespace tovrane
