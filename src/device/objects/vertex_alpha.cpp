// Vertex alpha of a container: the mesh gets a colour element (white) when it has none, then
// every vertex colour's alpha becomes its base alpha scaled by the level, or by a factor of its
// position. The base colours are captured at the first change, so changes never compound. For a skinned
// container the colours live in the bind-pose mesh and reach the drawn mesh with the next
// skinning.
#include <algorithm>
#include <cstring>

#include "device/d3d/d3d_application.h"
#include "device/d3d/shader_permission.h"
#include "device/d3d/shell_globals.h"
#include "device/objects/d3d_mesh.h"
#include "device/objects/d3d_object.h"
#include "device/objects/skinning_pool.h"

namespace tovrane {
namespace {

// Vertex shaders from this version on take the declaration path.
constexpr DWORD kShaderPathVersion = 0xFFFF0200u;

}  // namespace

void FillVertexColors(ID3DXMesh* mesh, const D3DCOLOR color) {
  const DWORD offset = GetVertexElementOffset(mesh, D3DDECLUSAGE_COLOR, 0);
  BYTE* data = nullptr;
  if (offset == 0xFFFFFFFFu || FAILED(mesh->LockVertexBuffer(0, reinterpret_cast<void**>(&data)))) return;
  const DWORD stride = mesh->GetNumBytesPerVertex();
  for (DWORD v = 0; v < mesh->GetNumVertices(); ++v) std::memcpy(data + v * stride + offset, &color, 4);
  mesh->UnlockVertexBuffer();
}

HRESULT CloneMeshLayout(ID3DXMesh* mesh, const bool by_declaration, const bool add_color, ID3DXMesh** clone) {
  IDirect3DDevice9* device = nullptr;
  HRESULT hr = mesh->GetDevice(&device);
  if (FAILED(hr)) return hr;
  if (by_declaration) {
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    mesh->GetDeclaration(declaration);
    if (add_color)
      AddVertexElement(declaration, {0, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0});
    hr = mesh->CloneMesh(mesh->GetOptions(), declaration, device, clone);
  } else {
    hr = mesh->CloneMeshFVF(mesh->GetOptions(), mesh->GetFVF() | (add_color ? D3DFVF_DIFFUSE : 0), device, clone);
  }
  device->Release();
  return hr;
}

bool MeshShaderPathOn() {
  const D3DApplication* const app = GetD3DApplication();
  return ShellGlobals().ShaderEnable != 0 && ShaderPermission != 0 && app &&
         app->caps.VertexShaderVersion >= kShaderPathVersion;
}

// The mesh that holds the colours gets a white colour element; a skinned container's drawn
// mesh and skin follow its bind-pose mesh.
HRESULT D3DMesh::AddColorElement(ID3DXMesh*& target) {
  const bool by_declaration = MeshShaderPathOn();
  ID3DXMesh* clone = nullptr;
  HRESULT hr = CloneMeshLayout(target, by_declaration, true, &clone);
  if (FAILED(hr)) return hr;
  if (skinned()) {
    ID3DXMesh* drawn = nullptr;
    hr = CloneMeshLayout(mesh(), by_declaration, true, &drawn);
    if (FAILED(hr)) {
      clone->Release();
      return hr;
    }
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    clone->GetDeclaration(declaration);
    if (by_declaration) {
      pSkinInfo->SetDeclaration(declaration);
    } else {
      pSkinInfo->SetFVF(clone->GetFVF());
    }
    FillVertexColors(drawn, 0xFFFFFFFFu);
    MeshData.pMesh->Release();
    MeshData.pMesh = drawn;
    bind_pose->Release();
    bind_pose = clone;
  } else {
    MeshData.pMesh->Release();
    MeshData.pMesh = clone;
  }
  FillVertexColors(clone, 0xFFFFFFFFu);
  base_colors.assign(clone->GetNumVertices(), 0xFFFFFFFFu);
  target = clone;
  return D3D_OK;
}

HRESULT D3DMesh::ColorTarget(ID3DXMesh*& target, DWORD& offset) {
  if (skinned() && SkinningPending()) D3DObject::WaitSkinning();
  target = skinned() ? bind_pose : mesh();
  if (!target) return E_FAIL;
  offset = GetVertexElementOffset(target, D3DDECLUSAGE_COLOR, 0);
  if (offset != 0xFFFFFFFFu) return S_OK;
  const HRESULT hr = AddColorElement(target);
  if (FAILED(hr)) return hr;
  offset = GetVertexElementOffset(target, D3DDECLUSAGE_COLOR, 0);
  return S_OK;
}

HRESULT D3DMesh::SetVertexAlpha(int alpha) {
  ID3DXMesh* target = nullptr;
  DWORD offset = 0xFFFFFFFFu;
  const HRESULT hr = ColorTarget(target, offset);
  if (FAILED(hr)) return hr;
  alpha = std::clamp(alpha, 0, 255);
  if (static_cast<std::uint32_t>(alpha) == vertex_alpha || offset == 0xFFFFFFFFu) {
    vertex_alpha = static_cast<std::uint32_t>(alpha);
    return S_OK;
  }
  const DWORD level = static_cast<DWORD>(alpha);
  return RewriteAlphas(target, offset, level, [level](const BYTE*, const D3DCOLOR base) {
    return (base >> 24) * level / 255;
  });
}

HRESULT D3DMesh::SetVertexAlphaBy(const VertexAlphaFactor factor, const void* const user) {
  ID3DXMesh* target = nullptr;
  DWORD offset = 0xFFFFFFFFu;
  const HRESULT hr = ColorTarget(target, offset);
  if (FAILED(hr)) return hr;
  const DWORD position = GetVertexElementOffset(target, D3DDECLUSAGE_POSITION, 0);
  if (offset == 0xFFFFFFFFu || position == 0xFFFFFFFFu) return E_FAIL;
  return RewriteAlphas(target, offset, D3DMeshVertexAlphaGraded, [&](const BYTE* const vertex, const D3DCOLOR base) {
    D3DXVECTOR3 point;
    std::memcpy(&point, vertex + position, sizeof point);
    const float level = static_cast<float>(base >> 24) * factor(point, user);
    // Written as a negated test so that a NaN level gives alpha 0.
    return !(level > 0.0f) ? 0u : level >= 255.0f ? 255u : static_cast<DWORD>(level);
  });
}

template <typename AlphaOf>
HRESULT D3DMesh::RewriteAlphas(ID3DXMesh* const target, const DWORD offset, const std::uint32_t level,
                               const AlphaOf alpha_of) {
  BYTE* data = nullptr;
  const HRESULT hr = target->LockVertexBuffer(0, reinterpret_cast<void**>(&data));
  if (FAILED(hr)) return hr;
  const DWORD stride = target->GetNumBytesPerVertex();
  const DWORD count = target->GetNumVertices();
  if (base_colors.size() != count) {
    base_colors.resize(count);
    for (DWORD v = 0; v < count; ++v) std::memcpy(&base_colors[v], data + v * stride + offset, 4);
  }
  for (DWORD v = 0; v < count; ++v) {
    BYTE* const vertex = data + v * stride;
    const D3DCOLOR base = base_colors[v];
    const D3DCOLOR color = (static_cast<DWORD>(alpha_of(vertex, base)) << 24) | (base & 0x00FFFFFFu);
    std::memcpy(vertex + offset, &color, 4);
  }
  target->UnlockVertexBuffer();
  vertex_alpha = level;
  return S_OK;
}

int D3DMesh::VertexAlphaVisitor(D3DObject*, D3DXFRAME*, D3DMesh* container, void* user) {
  return SUCCEEDED(container->SetVertexAlpha(static_cast<int>(reinterpret_cast<std::intptr_t>(user)))) ? 1 : 0;
}

}  // namespace tovrane
