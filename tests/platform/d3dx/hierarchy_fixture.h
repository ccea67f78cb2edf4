// Helpers of the .x and mesh tests: the fixture files, a plain allocator that counts what is
// alive, and a text description of a loaded hierarchy for comparing two loads.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/d3dx/d3dx9_mesh.h"

namespace xfile_test {

inline std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(ZERIN_TEST_DATA) + "/device/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline char* CopyName(const char* name) {
  if (!name) return nullptr;
  char* const copy = new char[std::strlen(name) + 1];
  std::strcpy(copy, name);
  return copy;
}

// Frames and containers on the heap, counted; a container can be made to fail.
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
    if (fail_containers_after >= 0 && containers_made++ >= fail_containers_after) return E_OUTOFMEMORY;
    auto* c = new D3DXMESHCONTAINER{};
    c->Name = CopyName(name);
    c->MeshData = *data;
    data->pMesh->AddRef();
    c->NumMaterials = count;
    c->pMaterials = count ? new D3DXMATERIAL[count] : nullptr;
    for (DWORD i = 0; i < count; ++i) {
      c->pMaterials[i] = materials[i];
      c->pMaterials[i].pTextureFilename = CopyName(materials[i].pTextureFilename);
    }
    const DWORD faces = data->pMesh->GetNumFaces();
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

inline void DescribeContainer(D3DXMESHCONTAINER* c, std::ostringstream& out) {
  ID3DXMesh* const mesh = c->MeshData.pMesh;
  out << " mesh(" << (c->Name ? c->Name : "-") << " v" << mesh->GetNumVertices() << " f" << mesh->GetNumFaces()
      << " fvf" << mesh->GetFVF() << ")";
  void* data = nullptr;
  mesh->LockVertexBuffer(D3DLOCK_READONLY, &data);
  const float* const f = static_cast<const float*>(data);
  for (std::size_t i = 0; i < mesh->GetNumVertices() * mesh->GetNumBytesPerVertex() / 4; ++i) out << " " << f[i];
  mesh->UnlockVertexBuffer();
  mesh->LockIndexBuffer(D3DLOCK_READONLY, &data);
  for (std::size_t i = 0; i < mesh->GetNumFaces() * 3; ++i)
    out << " i" << ((mesh->GetOptions() & D3DXMESH_32BIT) ? static_cast<DWORD*>(data)[i] : static_cast<WORD*>(data)[i]);
  mesh->UnlockIndexBuffer();
  DWORD ranges = 0;
  mesh->GetAttributeTable(nullptr, &ranges);
  out << " ranges" << ranges;
  for (DWORD i = 0; i < c->NumMaterials; ++i)
    out << " m" << c->pMaterials[i].MatD3D.Diffuse.r << "," << (c->pMaterials[i].pTextureFilename ? c->pMaterials[i].pTextureFilename : "-");
  for (DWORD i = 0; i < mesh->GetNumFaces() * 3; ++i) out << " a" << c->pAdjacency[i];
  if (ID3DXSkinInfo* const skin = c->pSkinInfo) {
    for (DWORD b = 0; b < skin->GetNumBones(); ++b) out << " bone " << skin->GetBoneName(b) << " n" << skin->GetNumBoneInfluences(b);
  }
}

// Names, matrices, meshes (vertices, indices, materials, adjacency, bones), depth first.
inline std::string DescribeHierarchy(const D3DXFRAME* frame) {
  std::ostringstream out;
  if (!frame) return "(none)";
  out << "frame(" << (frame->Name ? frame->Name : "-");
  for (int i = 0; i < 16; ++i) out << " " << (&frame->TransformationMatrix._11)[i];
  for (D3DXMESHCONTAINER* c = frame->pMeshContainer; c; c = c->pNextMeshContainer) DescribeContainer(c, out);
  if (frame->pFrameFirstChild) out << " children[" << DescribeHierarchy(frame->pFrameFirstChild) << "]";
  out << ")";
  if (frame->pFrameSibling) out << " " << DescribeHierarchy(frame->pFrameSibling);
  return out.str();
}

}  // namespace xfile_test
