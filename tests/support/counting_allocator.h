// An allocator of .x frame hierarchies that keeps frames and mesh containers on the heap and
// counts what is alive; a container can be made to fail. Used by the .x tests and the model-file
// fuzz target.
#pragma once

#include <cstring>

#include "platform/d3dx/d3dx9_mesh.h"

namespace test_support {

// The copy comes from new[], so the destroy methods below free it with delete[]. A null name stays
// null, which delete[] accepts.
inline char* CopyName(const char* name) {
  if (!name) return nullptr;
  char* const copy = new char[std::strlen(name) + 1];
  std::strcpy(copy, name);
  return copy;
}

class CountingAllocator final : public ID3DXAllocateHierarchy {
 public:
  HRESULT CreateFrame(LPCSTR name, D3DXFRAME** frame) override {
    *frame = new D3DXFRAME{};
    (*frame)->Name = CopyName(name);
    ++frames;
    return S_OK;
  }
  HRESULT CreateMeshContainer(LPCSTR name, const D3DXMESHDATA* data, const D3DXMATERIAL* materials,
                              const D3DXEFFECTINSTANCE*, DWORD count, const DWORD* adjacency, ID3DXSkinInfo* skin,
                              D3DXMESHCONTAINER** out) override {
    // The count of calls only advances while a limit is set, because && stops at a negative one.
    // With a limit of 2, the first two calls compare 0 and 1 and succeed; the third compares 2 and
    // fails before anything is allocated.
    if (fail_containers_after >= 0 && containers_made++ >= fail_containers_after) return E_OUTOFMEMORY;
    auto* c = new D3DXMESHCONTAINER{};
    c->Name = CopyName(name);
    c->MeshData = *data;
    // The container holds its own reference to the mesh, given back in DestroyMeshContainer; the
    // skin below is treated the same way.
    data->pMesh->AddRef();
    c->NumMaterials = count;
    c->pMaterials = count ? new D3DXMATERIAL[count] : nullptr;
    for (DWORD i = 0; i < count; ++i) {
      c->pMaterials[i] = materials[i];
      // The assignment above copied only the caller's pointer, so the container needs a string of
      // its own to delete later.
      c->pMaterials[i].pTextureFilename = CopyName(materials[i].pTextureFilename);
    }
    const DWORD faces = data->pMesh->GetNumFaces();
    // Three neighbour entries per face: 12 faces take 36 DWORDs.
    c->pAdjacency = new DWORD[faces * 3];
    std::memcpy(c->pAdjacency, adjacency, faces * 3 * sizeof(DWORD));
    c->pSkinInfo = skin;
    if (skin) skin->AddRef();
    *out = c;
    ++containers;
    return S_OK;
  }
  HRESULT DestroyFrame(D3DXFRAME* frame) override {
    delete[] frame->Name;
    delete frame;
    --frames;
    return S_OK;
  }
  HRESULT DestroyMeshContainer(D3DXMESHCONTAINER* c) override {
    delete[] c->Name;
    // The file names go before the array that holds their pointers.
    for (DWORD i = 0; i < c->NumMaterials; ++i) delete[] c->pMaterials[i].pTextureFilename;
    delete[] c->pMaterials;
    delete[] c->pAdjacency;
    c->MeshData.pMesh->Release();
    if (c->pSkinInfo) c->pSkinInfo->Release();
    delete c;
    --containers;
    return S_OK;
  }

  int frames = 0;
  int containers = 0;
  int fail_containers_after = -1;
  int containers_made = 0;
};

}  // namespace test_support
