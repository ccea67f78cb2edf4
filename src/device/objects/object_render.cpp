// Drawing a 3D object: every container of its frame tree with its world transform (identity
// when skinned: the skinned vertices are already in world space), skinned just before, subset
// by subset with the subset's material and stage-0 texture.
#include "device/d3d/d3d_application.h"
#include "device/d3d/texture.h"
#include "device/objects/d3d_mesh.h"
#include "device/objects/d3d_object.h"
#include "device/objects/skinning_pool.h"
#include "platform/d3dx/frame_walk.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane {
namespace {

// The transform comes first, then skinning, then the subsets, and the first failure skips the
// rest.
HRESULT DrawContainer(D3DXFRAME* frame, D3DMesh& mesh) {
  HRESULT hr = D3DMesh::SetWorldTransform(frame, &mesh);
  if (SUCCEEDED(hr) && mesh.skinned()) hr = SkinMeshNow(&mesh);
  if (mesh.skinned()) {
    // The table's ids need not run without gaps: rows with ids 0 and 2 draw subsets 0 and 2, never
    // 1.
    for (std::size_t r = 0; SUCCEEDED(hr) && r < mesh.attribute_table.size(); ++r)
      hr = mesh.DrawMaterialSubset(mesh.attribute_table[r].AttribId);
  } else {
    for (DWORD m = 0; SUCCEEDED(hr) && m < mesh.NumMaterials; ++m) hr = mesh.DrawMaterialSubset(m);
  }
  if (FAILED(hr)) LogPrintfA("%s: %s", "D3DMesh::Draw", GetHResultText(hr));
  return hr;
}

}  // namespace

HRESULT D3DMesh::DrawMaterialSubset(const DWORD attribute) {
  IDirect3DDevice9* const device = GetD3DDevice();
  if (!device) return E_FAIL;
  // An attribute beyond the materials still draws, with the material and texture the device
  // already holds.
  if (attribute < NumMaterials) {
    HRESULT hr = device->SetMaterial(&pMaterials[attribute].MatD3D);
    if (FAILED(hr)) return hr;
    // The texture list may be shorter than the materials. A null texture clears stage 0, so the
    // texture of the previous subset does not carry over.
    D3DTexture* const texture = attribute < textures.size() ? textures[attribute] : nullptr;
    hr = device->SetTexture(0, texture ? texture->texture : nullptr);
    if (FAILED(hr)) {
      LogPrintfA("%s: %s", "D3D_SetTexture", GetHResultText(hr));
      return hr;
    }
  }
  return mesh()->DrawSubset(attribute);
}

HRESULT D3DMesh::SetWorldTransform(D3DXFRAME* frame, D3DMesh* container) {
  D3DXMATRIX identity;
  const D3DXMATRIX* matrix = &static_cast<D3DObjectFrame*>(frame)->combined;
  // D3DXMatrixIdentity returns the pointer it is given, so the local must live until the call
  // below.
  if (container->skinned()) matrix = D3DXMatrixIdentity(&identity);
  return D3D_SetTransform(D3DTS_WORLD, matrix);
}

HRESULT D3DMesh::Draw(D3DXFRAME* frame) {
  IDirect3DDevice9* const device = GetD3DDevice();
  if (!device) return E_FAIL;
  HRESULT hr = S_OK;
  platform::d3dx::WalkContainers(frame, [&](D3DXFRAME* owner, D3DXMESHCONTAINER* container) {
    hr = DrawContainer(owner, *static_cast<D3DMesh*>(container));
    // A failed container ends the walk, and its result is what the caller gets.
    return SUCCEEDED(hr);
  });
  return hr;
}

HRESULT D3DObject::Render() {
  // Pending jobs write the vertex buffers about to be drawn, so they must finish first. With none
  // pending, passing the lock still blocks while another thread holds it.
  if (SkinningPending()) {
    WaitSkinning();
  } else {
    PassSkinningLock();
  }
  // An object without a hierarchy draws nothing and succeeds.
  const HRESULT hr = root ? D3DMesh::Draw(root) : S_OK;
  if (FAILED(hr)) LogPrintfA("%s: %s", "D3DObject::Render", GetHResultText(hr));
  return hr;
}

}  // namespace tovrane
