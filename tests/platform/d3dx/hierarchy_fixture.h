// Helpers of the .x and mesh tests: the fixture files, the counting allocator, and a text
// description of a loaded hierarchy for comparing two loads.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/d3dx/d3dx9_mesh.h"
#include "support/counting_allocator.h"

namespace xfile_test {

// Binary mode keeps the bytes exactly as stored. A missing file gives an empty string and no error
// here, so it only shows when the caller loads or searches the text.
inline std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(ZERIN_TEST_DATA) + "/device/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using test_support::CountingAllocator;

// Expects a container with a mesh and with three adjacency entries for each face; neither is
// tested for null. Materials, texture names and skin are optional.
inline void DescribeContainer(D3DXMESHCONTAINER* c, std::ostringstream& out) {
  ID3DXMesh* const mesh = c->MeshData.pMesh;
  out << " mesh(" << (c->Name ? c->Name : "-") << " v" << mesh->GetNumVertices() << " f" << mesh->GetNumFaces()
      << " fvf" << mesh->GetFVF() << ")";
  void* data = nullptr;
  mesh->LockVertexBuffer(D3DLOCK_READONLY, &data);
  const float* const f = static_cast<const float*>(data);
  // The whole vertex buffer is written as floats, whatever the vertex format. The stream's default
  // of six significant digits hides smaller differences between two loads.
  for (std::size_t i = 0; i < mesh->GetNumVertices() * mesh->GetNumBytesPerVertex() / 4; ++i) out << " " << f[i];
  mesh->UnlockVertexBuffer();
  mesh->LockIndexBuffer(D3DLOCK_READONLY, &data);
  // The index width follows the mesh option, since reading 16-bit indices as 32-bit ones would run
  // past the buffer.
  for (std::size_t i = 0; i < mesh->GetNumFaces() * 3; ++i)
    out << " i" << ((mesh->GetOptions() & D3DXMESH_32BIT) ? static_cast<DWORD*>(data)[i] : static_cast<WORD*>(data)[i]);
  mesh->UnlockIndexBuffer();
  DWORD ranges = 0;
  // With a null table the call only reports how many ranges there are.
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
  // The sixteen matrix elements lie one after another from _11, row by row.
  for (int i = 0; i < 16; ++i) out << " " << (&frame->TransformationMatrix._11)[i];
  for (D3DXMESHCONTAINER* c = frame->pMeshContainer; c; c = c->pNextMeshContainer) DescribeContainer(c, out);
  // Children go inside the frame's brackets and siblings after them, so two trees with the same
  // frames but different nesting give different text.
  if (frame->pFrameFirstChild) out << " children[" << DescribeHierarchy(frame->pFrameFirstChild) << "]";
  out << ")";
  if (frame->pFrameSibling) out << " " << DescribeHierarchy(frame->pFrameSibling);
  return out.str();
}

}  // namespace xfile_test
