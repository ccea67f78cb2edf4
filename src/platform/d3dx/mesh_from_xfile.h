// Building one D3DX mesh from a Mesh data object of a .x file and its children: positions and
// faces (split into triangles as fans), normals (vertices are split where a position has
// several), texture coordinates, vertex colours, the material list with its materials and
// texture names, and the skin weights. The faces are sorted by material with the attribute
// table filled, and the adjacency is computed from shared positions. Children the loader does
// not read itself are handed back for the user-data callback.
#pragma once

#include <string>
#include <vector>

#include "platform/d3dx/d3dx9_mesh.h"

namespace platform::d3dx {

struct LoadedMesh {
  LoadedMesh() = default;
  LoadedMesh(const LoadedMesh&) = delete;
  LoadedMesh& operator=(const LoadedMesh&) = delete;
  ~LoadedMesh();

  std::string name;
  bool named = false;
  ID3DXMesh* mesh = nullptr;
  ID3DXSkinInfo* skin = nullptr;  // null without skin weights
  std::vector<D3DXMATERIAL> materials;
  std::vector<std::string> texture_names;  // what the materials' texture name pointers point at
  std::vector<DWORD> adjacency;            // three per face
  std::vector<ID3DXFileData*> other_children;  // one reference each
};

// D3DXERR_INVALIDDATA for data that does not hold together (a count beyond the bytes, an index
// beyond its array); the mesh's own creation result otherwise.
HRESULT LoadMeshData(ID3DXFileData* data, DWORD options, IDirect3DDevice9* device, LoadedMesh& out);

}  // namespace platform::d3dx
