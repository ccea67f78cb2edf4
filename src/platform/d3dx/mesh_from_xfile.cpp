// Reading a Mesh data object and its children into plain arrays, every count checked against
// the bytes present and every index against its array; building the D3DX mesh is in
// mesh_build.cpp.
#include "platform/d3dx/mesh_from_xfile.h"

#include "platform/d3dx/mesh_raw.h"
#include "platform/d3dx/xfile_bytes.h"

namespace platform::d3dx {
namespace {

using xfile::MemberBytes;

// More materials than the list names objects for are given default materials, but only a few:
// a count is never trusted beyond the data that backs it.
constexpr DWORD kMaxMissingMaterials = 256;

// Holds the lock for a scope. After a failed Lock the pointer is null and the size 0, so Reader
// covers no bytes. Views taken from the reader point into the locked data and must be copied
// before this object goes away.
struct Locked {
  explicit Locked(ID3DXFileData* data) : data_(data) {
    if (FAILED(data_->Lock(&size, &bytes))) bytes = nullptr, size = 0;
  }
  ~Locked() { data_->Unlock(); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
  MemberBytes Reader() const { return MemberBytes(bytes, bytes ? size : 0); }

  ID3DXFileData* data_;
  SIZE_T size = 0;
  LPCVOID bytes = nullptr;
};

GUID MeshTypeOf(ID3DXFileData* data) {
  GUID type{};
  data->GetType(&type);
  return type;
}

bool ReadFloatArray(MemberBytes& in, const DWORD count, const std::size_t per_item, std::vector<float>& out) {
  // The size is checked before the resize, so a count from the file cannot cause an allocation
  // larger than its data warrants.
  if (!in.Holds(count, per_item * 4)) return false;
  out.resize(static_cast<std::size_t>(count) * per_item);
  return in.Floats(out.data(), out.size());
}

// Faces: a count, then per face a corner count and that many indices below `limit`.
bool ReadFaces(MemberBytes& in, const DWORD limit, std::vector<DWORD>& starts, std::vector<DWORD>& indices) {
  DWORD faces = 0;
  // The smallest face takes 16 bytes: its corner count and three indices.
  if (!in.Dword(faces) || !in.Holds(faces, 16)) return false;
  // One more entry than there are faces: the corners of face f run from starts[f] up to, but not
  // including, starts[f + 1]. A quad followed by a triangle gives 0, 4, 7.
  starts.assign(1, 0);
  starts.reserve(faces + 1);
  for (DWORD f = 0; f < faces; ++f) {
    DWORD corners = 0;
    if (!in.Dword(corners) || corners < 3 || !in.Holds(corners, 4)) return false;
    for (DWORD c = 0; c < corners; ++c) {
      DWORD index = 0;
      // The result needs no test, since Holds has already confirmed the bytes for this face's
      // corners.
      in.Dword(index);
      if (index >= limit) return false;
      indices.push_back(index);
    }
    starts.push_back(static_cast<DWORD>(indices.size()));
  }
  return true;
}

bool ReadNormals(ID3DXFileData* data, RawMesh& mesh) {
  const Locked locked(data);
  MemberBytes in = locked.Reader();
  DWORD count = 0;
  if (!in.Dword(count) || !ReadFloatArray(in, count, 3, mesh.normals)) return false;
  // Normals have their own face list, with indices limited by the number of normals. Its starts
  // must equal those of the position faces, so that entry i of normal_indices and entry i of
  // face_indices describe the same corner.
  std::vector<DWORD> starts;
  if (!ReadFaces(in, count, starts, mesh.normal_indices)) return false;
  // One normal per corner of every face.
  if (starts != mesh.face_starts) return false;
  mesh.has_normals = true;
  return true;
}

bool ReadTextureCoords(ID3DXFileData* data, RawMesh& mesh) {
  const Locked locked(data);
  MemberBytes in = locked.Reader();
  DWORD count = 0;
  // Texture coordinates have no index list; pair i belongs to position i, so the counts must be
  // equal.
  if (!in.Dword(count) || count != mesh.PositionCount()) return false;
  mesh.has_texture_coords = true;
  return ReadFloatArray(in, count, 2, mesh.texture_coords);
}

// Channels are clamped to 0..1 and rounded, so 0.5 becomes 128. Alpha is last in the input and
// first in the macro.
D3DCOLOR ColorFromFloats(const float rgba[4]) {
  auto channel = [](const float value) {
    return static_cast<unsigned>(value <= 0.0f ? 0.0f : value >= 1.0f ? 255.0f : value * 255.0f + 0.5f);
  };
  return D3DCOLOR_ARGB(channel(rgba[3]), channel(rgba[0]), channel(rgba[1]), channel(rgba[2]));
}

bool ReadVertexColors(ID3DXFileData* data, RawMesh& mesh) {
  const Locked locked(data);
  MemberBytes in = locked.Reader();
  DWORD count = 0;
  // An entry is 20 bytes: a position index and four floats.
  if (!in.Dword(count) || !in.Holds(count, 20)) return false;
  // Positions the list does not name stay opaque white. If an index occurs twice, the later colour
  // wins.
  mesh.colors.assign(mesh.PositionCount(), 0xFFFFFFFFu);
  for (DWORD i = 0; i < count; ++i) {
    DWORD index = 0;
    float rgba[4];
    if (!in.Dword(index) || !in.Floats(rgba, 4) || index >= mesh.PositionCount()) return false;
    mesh.colors[index] = ColorFromFloats(rgba);
  }
  mesh.has_colors = true;
  return true;
}

// The values are read in file order: face colour, power, specular, emissive. The inner block ends
// the lock on this object before its children are visited.
bool ReadMaterial(ID3DXFileData* data, RawMaterial& material) {
  {
    const Locked locked(data);
    MemberBytes in = locked.Reader();
    float face[4], power = 0.0f, specular[3], emissive[3];
    if (!in.Floats(face, 4) || !in.Float(power) || !in.Floats(specular, 3) || !in.Floats(emissive, 3)) return false;
    D3DMATERIAL9& m = material.material;
    m = D3DMATERIAL9{};
    m.Diffuse = {face[0], face[1], face[2], face[3]};
    // Specular and emissive have three floats in the file, so their alpha is set to 1. Ambient
    // stays zero from the reset above.
    m.Specular = {specular[0], specular[1], specular[2], 1.0f};
    m.Emissive = {emissive[0], emissive[1], emissive[2], 1.0f};
    m.Power = power;
  }
  SIZE_T children = 0;
  data->GetChildren(&children);
  for (SIZE_T i = 0; i < children; ++i) {
    ID3DXFileData* child = nullptr;
    if (FAILED(data->GetChild(i, &child))) return false;
    bool ok = true;
    // The first texture name is used and later ones are ignored. The name is a view into the
    // locked bytes, so it is copied into the material inside this block, which also ends the lock
    // before the child is released.
    if (MeshTypeOf(child) == TID_D3DRMTextureFilename && !material.has_texture) {
      const Locked locked(child);
      MemberBytes in = locked.Reader();
      std::string_view name;
      ok = in.String(name);
      material.texture.assign(name);
      material.has_texture = ok;
    }
    child->Release();
    if (!ok) return false;
  }
  return true;
}

// Two counts lead the data: the number of materials, then the number of face entries. The faces
// must already be read, because the result has one material index per face.
bool ReadMaterialList(ID3DXFileData* data, RawMesh& mesh) {
  DWORD count = 0;
  {
    const Locked locked(data);
    MemberBytes in = locked.Reader();
    DWORD listed = 0;
    if (!in.Dword(count) || !in.Dword(listed) || !in.Holds(listed, 4)) return false;
    std::vector<DWORD> indices(listed);
    for (DWORD& index : indices) in.Dword(index);
    const std::size_t faces = mesh.FaceCount();
    mesh.face_materials.assign(faces, 0);
    for (std::size_t f = 0; f < faces && !indices.empty(); ++f) {
      // Faces past the list take its last entry.
      const DWORD index = f < indices.size() ? indices[f] : indices.back();
      // With a material count of 0 the index is not tested and the face gets 0. Otherwise three
      // entries 0, 0, 1 over five faces give 0, 0, 1, 1, 1.
      if (count != 0 && index >= count) return false;
      mesh.face_materials[f] = count != 0 ? index : 0;
    }
  }
  SIZE_T children = 0;
  data->GetChildren(&children);
  // Material objects beyond the declared count are not read.
  for (SIZE_T i = 0; i < children && mesh.materials.size() < count; ++i) {
    ID3DXFileData* child = nullptr;
    if (FAILED(data->GetChild(i, &child))) return false;
    bool ok = true;
    if (MeshTypeOf(child) == TID_D3DRMMaterial) {
      mesh.materials.emplace_back();
      ok = ReadMaterial(child, mesh.materials.back());
    }
    child->Release();
    if (!ok) return false;
  }
  // A count of 10 with two material objects is accepted and gets eight white defaults; a count of
  // 1000 with the same two is refused before the resize.
  if (count - mesh.materials.size() > kMaxMissingMaterials) return false;
  RawMaterial fallback;
  fallback.material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  mesh.materials.resize(count, fallback);
  return true;
}

// The bone is built locally and moved into the mesh at the end, so a failed read adds no partial
// bone.
bool ReadSkinWeights(ID3DXFileData* data, RawMesh& mesh) {
  const Locked locked(data);
  MemberBytes in = locked.Reader();
  RawBone bone;
  std::string_view name;
  DWORD count = 0;
  // Each influence needs 8 bytes, an index and a weight. They are stored as two arrays, the
  // indices first, followed by the 16 floats of the offset matrix.
  if (!in.String(name) || !in.Dword(count) || !in.Holds(count, 8)) return false;
  bone.name.assign(name);
  bone.positions.resize(count);
  for (DWORD& index : bone.positions) {
    in.Dword(index);
    if (index >= mesh.PositionCount()) return false;
  }
  bone.weights.resize(count);
  if (!in.Floats(bone.weights.data(), count) || !in.Floats(&bone.offset._11, 16)) return false;
  mesh.bones.push_back(std::move(bone));
  return true;
}

bool ReadPositionsAndFaces(ID3DXFileData* data, RawMesh& mesh) {
  const Locked locked(data);
  MemberBytes in = locked.Reader();
  DWORD count = 0;
  // The operands run in file order, and the position count becomes the limit for the face indices.
  // A mesh without positions or without faces is refused.
  return in.Dword(count) && count > 0 && ReadFloatArray(in, count, 3, mesh.positions) &&
         ReadFaces(in, count, mesh.face_starts, mesh.face_indices) && mesh.FaceCount() > 0;
}

// Types listed here are never handed to the user-data callback. Some have a reader in
// ReadChildren; the rest, such as the skin header and the face wraps, are skipped there.
bool IsLoaderTemplate(const GUID& type) {
  return type == TID_D3DRMMeshNormals || type == TID_D3DRMMeshTextureCoords || type == TID_D3DRMMeshVertexColors ||
         type == TID_D3DRMMeshMaterialList || type == DXFILEOBJ_XSkinMeshHeader || type == DXFILEOBJ_SkinWeights ||
         type == DXFILEOBJ_VertexDuplicationIndices || type == DXFILEOBJ_FVFData || type == DXFILEOBJ_DeclData ||
         type == TID_D3DRMMeshFaceWraps;
}

// The children in file order; the material list needs the faces, which the Mesh itself holds.
bool ReadChildren(ID3DXFileData* data, RawMesh& mesh, std::vector<ID3DXFileData*>& others) {
  SIZE_T children = 0;
  data->GetChildren(&children);
  for (SIZE_T i = 0; i < children; ++i) {
    ID3DXFileData* child = nullptr;
    if (FAILED(data->GetChild(i, &child))) return false;
    const GUID type = MeshTypeOf(child);
    bool ok = true;
    if (type == TID_D3DRMMeshNormals) {
      ok = ReadNormals(child, mesh);
    } else if (type == TID_D3DRMMeshTextureCoords) {
      ok = ReadTextureCoords(child, mesh);
    } else if (type == TID_D3DRMMeshVertexColors) {
      ok = ReadVertexColors(child, mesh);
    } else if (type == TID_D3DRMMeshMaterialList) {
      ok = ReadMaterialList(child, mesh);
    } else if (type == DXFILEOBJ_SkinWeights) {
      ok = ReadSkinWeights(child, mesh);
    } else if (!IsLoaderTemplate(type)) {
      // The reference from GetChild passes to the list, hence the jump past Release. LoadedMesh
      // releases it later, also when a following child fails to load.
      others.push_back(child);
      continue;
    }
    child->Release();
    if (!ok) return false;
  }
  return true;
}

}  // namespace

// A caller that keeps one of these pointers longer must add its own reference or clear the member
// first.
LoadedMesh::~LoadedMesh() {
  if (mesh) mesh->Release();
  if (skin) skin->Release();
  for (ID3DXFileData* const child : other_children) child->Release();
}

HRESULT LoadMeshData(ID3DXFileData* data, const DWORD options, IDirect3DDevice9* device, LoadedMesh& out) {
  SIZE_T length = 0;
  // The reported length includes the terminating zero, so 1 means an empty name and "Box" reports
  // 4. The string is sized for the terminator and then shortened by one.
  if (SUCCEEDED(data->GetName(nullptr, &length)) && length > 1) {
    out.name.resize(length);
    data->GetName(out.name.data(), &length);
    out.name.resize(length - 1);
    out.named = true;
  }
  RawMesh raw;
  // Positions and faces come first because the child readers check their data against those
  // counts.
  if (!ReadPositionsAndFaces(data, raw) || !ReadChildren(data, raw, out.other_children)) return D3DXERR_INVALIDDATA;
  return BuildMesh(raw, options, device, out);
}

}  // namespace platform::d3dx
