// Turning a raw .x mesh into a D3DX mesh: vertices split where one position carries several
// normals, faces fanned into triangles, the vertex and index buffers filled, the faces sorted
// by material (attribute table filled), adjacency from shared positions, and the skin
// information with every influence carried over to the split vertices.
#include <algorithm>
#include <cstring>
#include <numeric>
#include <unordered_map>

#include "platform/d3dx/mesh_adjacency.h"
#include "platform/d3dx/mesh_raw.h"

namespace platform::d3dx {
namespace {

constexpr DWORD kNone = 0xFFFFFFFFu;
// The same limit as CreateMeshWithLayout sets on faces; it also keeps three indices per triangle
// within a DWORD.
constexpr std::size_t kMaxTriangles = 0x0FFFFFFF;

// The first vertices are the raw positions under their own numbers, and added ones follow.
// BuildSkin depends on this, as it uses a position number directly as a vertex number.
struct SplitVertices {
  std::vector<DWORD> position;       // per vertex
  std::vector<DWORD> normal;         // per vertex, kNone when it has none
  std::vector<DWORD> corner_vertex;  // per face corner
  std::vector<std::pair<DWORD, DWORD>> extras;  // (position, vertex) of the added vertices, by position
};

// The first normal met at a position takes the original vertex, and each further normal index
// there gets one added vertex. With 3 positions, corners at position 0 with normals 0, 5, 5 use
// vertices 0, 3, 3. Normals are compared by index, not by value.
SplitVertices Split(const RawMesh& raw) {
  SplitVertices v;
  const DWORD count = raw.PositionCount();
  v.position.resize(count);
  std::iota(v.position.begin(), v.position.end(), 0);
  v.normal.assign(count, kNone);
  v.corner_vertex.resize(raw.face_indices.size());
  std::unordered_map<std::uint64_t, DWORD> added;
  for (std::size_t c = 0; c < raw.face_indices.size(); ++c) {
    const DWORD p = raw.face_indices[c];
    v.corner_vertex[c] = p;
    if (!raw.has_normals) continue;
    const DWORD n = raw.normal_indices[c];
    if (v.normal[p] == kNone) v.normal[p] = n;
    if (v.normal[p] == n) continue;
    // The size before the push is the number the new vertex will have. If the pair is already
    // known, emplace keeps the earlier entry and its vertex is used again.
    const auto [entry, fresh] = added.emplace(std::uint64_t{p} << 32 | n, static_cast<DWORD>(v.position.size()));
    if (fresh) {
      v.position.push_back(p);
      v.normal.push_back(n);
      v.extras.push_back({p, entry->second});
    }
    v.corner_vertex[c] = entry->second;
  }
  // BuildSkin searches this list by position, so it has to be sorted.
  std::sort(v.extras.begin(), v.extras.end());
  return v;
}

// Vertices go to the index buffer and positions to the adjacency search, where split vertices
// would otherwise make a shared edge look open.
struct Triangles {
  std::vector<DWORD> vertices;    // three per triangle
  std::vector<DWORD> positions;   // three per triangle
  std::vector<DWORD> attributes;  // one per triangle
};

// Faces of more than three corners become fans around their first corner.
Triangles Fan(const RawMesh& raw, const SplitVertices& split) {
  Triangles t;
  const std::size_t faces = raw.FaceCount();
  for (std::size_t f = 0; f < faces; ++f) {
    const DWORD first = raw.face_starts[f];
    const DWORD end = raw.face_starts[f + 1];
    // Corners 0, 1, 2, 3 give triangles 0, 1, 2 and 0, 2, 3. A face of fewer than three corners
    // gives none.
    for (DWORD c = first + 1; c + 1 < end; ++c) {
      for (const DWORD corner : {first, c, c + 1}) {
        t.vertices.push_back(split.corner_vertex[corner]);
        t.positions.push_back(raw.face_indices[corner]);
      }
      // Each triangle inherits the material of its face, or 0 when the mesh assigns none.
      t.attributes.push_back(raw.face_materials.empty() ? 0 : raw.face_materials[f]);
    }
  }
  return t;
}

// The flags chosen here fix the vertex layout that WriteVertices fills, so the two must change
// together.
DWORD FvfOf(const RawMesh& raw) {
  DWORD fvf = D3DFVF_XYZ;
  if (raw.has_normals) fvf |= D3DFVF_NORMAL;
  if (raw.has_colors) fvf |= D3DFVF_DIFFUSE;
  if (raw.has_texture_coords) fvf |= D3DFVF_TEX1;
  return fvf;
}

// Fields are written in FVF order: position, normal, colour, texture coordinates, or 12 + 12 + 4 +
// 8 = 36 bytes when all are present. Added vertices take colour and texture coordinates from their
// position.
void WriteVertices(const RawMesh& raw, const SplitVertices& split, BYTE* out, const DWORD stride) {
  static constexpr float kZero[3] = {0.0f, 0.0f, 0.0f};
  for (std::size_t v = 0; v < split.position.size(); ++v, out += stride) {
    const DWORD p = split.position[v];
    BYTE* field = out;
    std::memcpy(field, &raw.positions[p * 3], 12);
    field += 12;
    if (raw.has_normals) {
      const DWORD n = split.normal[v];
      // A position that no face corner uses has no normal and gets a zero one.
      std::memcpy(field, n == kNone ? kZero : &raw.normals[n * 3], 12);
      field += 12;
    }
    if (raw.has_colors) {
      std::memcpy(field, &raw.colors[p], 4);
      field += 4;
    }
    if (raw.has_texture_coords) std::memcpy(field, &raw.texture_coords[p * 2], 8);
  }
}

// Expects a mesh made with exactly these vertex and triangle counts, as the copies are not checked
// against the buffers.
HRESULT FillMesh(ID3DXMesh* mesh, const RawMesh& raw, const SplitVertices& split, const Triangles& triangles) {
  void* data = nullptr;
  HRESULT hr = mesh->LockVertexBuffer(0, &data);
  if (FAILED(hr)) return hr;
  WriteVertices(raw, split, static_cast<BYTE*>(data), mesh->GetNumBytesPerVertex());
  mesh->UnlockVertexBuffer();
  hr = mesh->LockIndexBuffer(0, &data);
  if (FAILED(hr)) return hr;
  const std::vector<DWORD>& indices = triangles.vertices;
  if (mesh->GetOptions() & D3DXMESH_32BIT) {
    std::memcpy(data, indices.data(), indices.size() * 4);
  } else {
    WORD* const narrow = static_cast<WORD*>(data);
    // Nothing is cut off, because BuildMesh asks for 32-bit indices above 0xFFFF vertices.
    for (std::size_t i = 0; i < indices.size(); ++i) narrow[i] = static_cast<WORD>(indices[i]);
  }
  mesh->UnlockIndexBuffer();
  DWORD* attributes = nullptr;
  hr = mesh->LockAttributeBuffer(0, &attributes);
  if (FAILED(hr)) return hr;
  std::copy(triangles.attributes.begin(), triangles.attributes.end(), attributes);
  return mesh->UnlockAttributeBuffer();
}

// A bone's influence on a position must reach every vertex split from it, or the surface would
// tear at those seams when the bone moves. The output is set only on success.
HRESULT BuildSkin(const RawMesh& raw, const SplitVertices& split, const DWORD fvf, ID3DXSkinInfo** out) {
  ID3DXSkinInfo* skin = nullptr;
  HRESULT hr = D3DXCreateSkinInfoFVF(static_cast<DWORD>(split.position.size()), fvf,
                                     static_cast<DWORD>(raw.bones.size()), &skin);
  if (FAILED(hr)) return hr;
  std::vector<DWORD> vertices;
  std::vector<float> weights;
  for (DWORD b = 0; b < raw.bones.size() && SUCCEEDED(hr); ++b) {
    const RawBone& bone = raw.bones[b];
    vertices.clear();
    weights.clear();
    for (std::size_t i = 0; i < bone.positions.size(); ++i) {
      const DWORD p = bone.positions[i];
      vertices.push_back(p);
      weights.push_back(bone.weights[i]);
      // Vertex 0 in the search pair finds the first entry for the position. With extras (2, 8),
      // (2, 9), (5, 10), position 2 also passes its weight to vertices 8 and 9.
      auto extra = std::lower_bound(split.extras.begin(), split.extras.end(), std::make_pair(p, DWORD{0}));
      for (; extra != split.extras.end() && extra->first == p; ++extra) {
        vertices.push_back(extra->second);
        weights.push_back(bone.weights[i]);
      }
    }
    hr = skin->SetBoneName(b, bone.name.c_str());
    if (SUCCEEDED(hr)) hr = skin->SetBoneOffsetMatrix(b, &bone.offset);
    if (SUCCEEDED(hr)) hr = skin->SetBoneInfluence(b, static_cast<DWORD>(vertices.size()), vertices.data(), weights.data());
  }
  if (FAILED(hr)) {
    skin->Release();
    return hr;
  }
  *out = skin;
  return D3D_OK;
}

void CopyMaterials(const RawMesh& raw, LoadedMesh& out) {
  out.materials.resize(raw.materials.size());
  out.texture_names.resize(raw.materials.size());
  for (std::size_t i = 0; i < raw.materials.size(); ++i) {
    out.materials[i].MatD3D = raw.materials[i].material;
    out.texture_names[i] = raw.materials[i].texture;
    // Points into the name stored in texture_names, so that vector is sized before the loop and
    // must not be resized, nor its names changed, while the materials are in use.
    out.materials[i].pTextureFilename = raw.materials[i].has_texture ? out.texture_names[i].data() : nullptr;
  }
}

}  // namespace

// Splits, fans, creates, fills, then sorts. A mesh that yields no triangles is refused by the
// creation call. After a later failure, out.mesh still holds the mesh made so far.
HRESULT BuildMesh(const RawMesh& raw, DWORD options, IDirect3DDevice9* device, LoadedMesh& out) {
  const SplitVertices split = Split(raw);
  const Triangles triangles = Fan(raw, split);
  const std::size_t triangle_count = triangles.attributes.size();
  if (triangle_count > kMaxTriangles) return D3DXERR_INVALIDDATA;
  // Splitting can push the count past what 16-bit indices allow, so this is decided on the split
  // vertices, whatever the caller asked for.
  if (split.position.size() > 0xFFFF) options |= D3DXMESH_32BIT;
  const DWORD fvf = FvfOf(raw);
  HRESULT hr = D3DXCreateMeshFVF(static_cast<DWORD>(triangle_count), static_cast<DWORD>(split.position.size()),
                                 options, fvf, device, &out.mesh);
  if (FAILED(hr)) return hr;
  hr = FillMesh(out.mesh, raw, split, triangles);
  if (FAILED(hr)) return hr;
  const std::vector<DWORD> adjacency = AdjacencyOfCorners(triangles.positions);
  out.adjacency.resize(adjacency.size());
  // The adjacency was found in the unsorted face order; this call moves the faces and writes it
  // out renumbered to match, along with building the attribute table.
  hr = out.mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT, adjacency.data(), out.adjacency.data(), nullptr, nullptr);
  if (FAILED(hr)) return hr;
  CopyMaterials(raw, out);
  // The skin is sized by the split vertices, which still match the mesh because the sort moves
  // only faces.
  if (!raw.bones.empty()) hr = BuildSkin(raw, split, fvf, &out.skin);
  return hr;
}

}  // namespace platform::d3dx
