// A mesh as a .x file describes it, before it becomes a D3DX mesh: positions, faces as index
// lists into them (and into the normals), per-position texture coordinates and colours, a
// material per face, the materials and the bones with their influences on positions. Every
// index has been checked against its array by the reader.
#pragma once

#include <string>
#include <vector>

#include "platform/d3dx/mesh_from_xfile.h"

namespace platform::d3dx {

struct RawMaterial {
  D3DMATERIAL9 material{};
  std::string texture;
  bool has_texture = false;
};

struct RawBone {
  std::string name;
  std::vector<DWORD> positions;
  std::vector<float> weights;
  D3DXMATRIX offset;
};

struct RawMesh {
  std::vector<float> positions;      // x, y, z per position
  std::vector<DWORD> face_starts;    // face f's corners are [face_starts[f], face_starts[f + 1])
  std::vector<DWORD> face_indices;   // position per corner
  bool has_normals = false;
  std::vector<float> normals;        // x, y, z per normal
  std::vector<DWORD> normal_indices; // normal per corner
  bool has_texture_coords = false;
  std::vector<float> texture_coords; // u, v per position
  bool has_colors = false;
  std::vector<D3DCOLOR> colors;      // per position
  std::vector<DWORD> face_materials; // per face; empty: all 0
  std::vector<RawMaterial> materials;
  std::vector<RawBone> bones;

  DWORD PositionCount() const { return static_cast<DWORD>(positions.size() / 3); }
  std::size_t FaceCount() const { return face_starts.empty() ? 0 : face_starts.size() - 1; }
};

// Builds the mesh, materials, adjacency and skin of `out` from the raw mesh.
HRESULT BuildMesh(const RawMesh& raw, DWORD options, IDirect3DDevice9* device, LoadedMesh& out);

}  // namespace platform::d3dx
