// D3DXLoadMeshFromXInMemory: the .x hierarchy loaded through a private allocator, then every
// mesh container moved into world space by its frames' combined transforms and appended to
// one mesh, with the materials concatenated and each mesh's attributes shifted past the
// materials before it.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/d3dx/com_object.h"
#include "platform/d3dx/d3dx9_mesh.h"
#include "platform/d3dx/mesh_vertices.h"

namespace platform::d3dx {
namespace {

// Adds storage to the plain container. The pointers in material_list refer to the characters in
// texture_names, so the two must live and die together.
struct Container : D3DXMESHCONTAINER {
  std::vector<D3DXMATERIAL> material_list;
  std::vector<std::string> texture_names;
};

// Keeps the meshes and materials of the containers; frames keep their matrices only.
class CollectingAllocator final : public ID3DXAllocateHierarchy {
 public:
  // The frame name is dropped, since merging needs just the matrices and links. The matrix starts
  // as identity, so a frame that is given no transform leaves its meshes in place.
  HRESULT CreateFrame(LPCSTR, D3DXFRAME** frame) override {
    *frame = new D3DXFRAME{};
    D3DXMatrixIdentity(&(*frame)->TransformationMatrix);
    return D3D_OK;
  }
  HRESULT CreateMeshContainer(LPCSTR, const D3DXMESHDATA* mesh_data, const D3DXMATERIAL* materials,
                              const D3DXEFFECTINSTANCE*, const DWORD material_count, const DWORD*, ID3DXSkinInfo*,
                              D3DXMESHCONTAINER** out) override {
    auto container = std::make_unique<Container>();
    // Base fields not set below stay null, pMaterials among them; the code in this file reads the
    // materials from material_list instead.
    static_cast<D3DXMESHCONTAINER&>(*container) = D3DXMESHCONTAINER{};
    container->MeshData = *mesh_data;
    // The container holds its own reference to the mesh, given back in DestroyMeshContainer.
    if (container->MeshData.pMesh) container->MeshData.pMesh->AddRef();
    container->texture_names.resize(material_count);
    for (DWORD m = 0; m < material_count; ++m) {
      D3DXMATERIAL material = materials[m];
      if (material.pTextureFilename) container->texture_names[m] = material.pTextureFilename;
      container->material_list.push_back(material);
    }
    // The pointers are redirected to the container's own copies, as the caller's strings need not
    // outlive this call. The names vector got its full size beforehand, so its strings do not move
    // afterwards. A null file name stays null.
    for (DWORD m = 0; m < material_count; ++m) {
      if (container->material_list[m].pTextureFilename)
        container->material_list[m].pTextureFilename = container->texture_names[m].data();
    }
    container->NumMaterials = material_count;
    *out = container.release();
    return D3D_OK;
  }
  HRESULT DestroyFrame(D3DXFRAME* frame) override {
    delete frame;
    return D3D_OK;
  }
  HRESULT DestroyMeshContainer(D3DXMESHCONTAINER* container) override {
    if (container->MeshData.pMesh) container->MeshData.pMesh->Release();
    // The cast back is required: the base has no virtual destructor, and deleting through it would
    // not destroy the vectors. It holds because CreateMeshContainer makes a Container each time.
    delete static_cast<Container*>(container);
    return D3D_OK;
  }
};

// The container is borrowed from the frame tree, so a Placed must not be used after
// D3DXFrameDestroy.
struct Placed {
  Container* container;
  D3DXMATRIX world;
};

// The containers in depth-first frame order with their frames' combined transforms.
std::vector<Placed> PlaceContainers(D3DXFRAME* root) {
  std::vector<Placed> placed;
  // An explicit stack replaces recursion, so a deep hierarchy cannot exhaust the call stack. Each
  // entry pairs a frame with the combined transform of its parent.
  std::vector<std::pair<D3DXFRAME*, D3DXMATRIX>> stack;
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  if (root) stack.push_back({root, identity});
  while (!stack.empty()) {
    const auto [frame, parent] = stack.back();
    stack.pop_back();
    D3DXMATRIX world;
    // D3DX uses row vectors, so the frame's own matrix stands on the left and is applied before
    // the parent's.
    D3DXMatrixMultiply(&world, &frame->TransformationMatrix, &parent);
    // Containers without a mesh are left out here, and so are their materials, because later steps
    // count materials over this same list.
    for (D3DXMESHCONTAINER* c = frame->pMeshContainer; c; c = c->pNextMeshContainer)
      if (c->MeshData.pMesh) placed.push_back({static_cast<Container*>(c), world});
    // A sibling shares the parent's transform, while a child gets this frame's. The child is
    // pushed last and so is popped first, which makes the walk depth-first.
    if (frame->pFrameSibling) stack.push_back({frame->pFrameSibling, parent});
    if (frame->pFrameFirstChild) stack.push_back({frame->pFrameFirstChild, world});
  }
  return placed;
}

// The elements every mesh's layout has in common use: position always, then normal, colour and
// texture coordinates when any mesh has them.
DWORD MergedFvf(const std::vector<Placed>& placed) {
  // Builds the union over the meshes: one with normals and another with texture coordinates give
  // XYZ, NORMAL and TEX1 together. Other elements, such as a second texture set, are not carried
  // into the merged mesh.
  DWORD fvf = D3DFVF_XYZ;
  for (const Placed& p : placed) {
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    if (FAILED(p.container->MeshData.pMesh->GetDeclaration(declaration))) continue;
    const std::vector<D3DVERTEXELEMENT9> elements = ElementsOf(declaration);
    if (FindElement(elements, D3DDECLUSAGE_NORMAL, 0)) fvf |= D3DFVF_NORMAL;
    if (FindElement(elements, D3DDECLUSAGE_COLOR, 0)) fvf |= D3DFVF_DIFFUSE;
    if (FindElement(elements, D3DDECLUSAGE_TEXCOORD, 0)) fvf |= D3DFVF_TEX1;
  }
  return fvf;
}

// Appends one mesh, cloned into the merged layout, at the given vertex and face starts.
HRESULT AppendMesh(const Placed& p, const DWORD fvf, IDirect3DDevice9* device, const DWORD first_vertex,
                   const DWORD first_face, const DWORD first_material, ID3DXMesh* merged) {
  ID3DXMesh* clone = nullptr;
  // The clone uses the merged format, so whole vertices can be copied with one stride, and 32-bit
  // indices, so the index loop below can read DWORDs whatever the source used.
  HRESULT hr = p.container->MeshData.pMesh->CloneMeshFVF(D3DXMESH_SYSTEMMEM | D3DXMESH_32BIT, fvf, device, &clone);
  if (FAILED(hr)) return hr;
  const Releaser release(clone);
  const DWORD stride = merged->GetNumBytesPerVertex();
  const DWORD vertices = clone->GetNumVertices();
  const DWORD faces = clone->GetNumFaces();
  const bool wide = (merged->GetOptions() & D3DXMESH_32BIT) != 0;
  D3DXMATRIX normal_matrix;
  D3DXMATRIX inverse;
  // Normals need the inverse transpose to stay perpendicular under uneven scaling. Scaling x by 2
  // turns (1, 1, 0) into (0.5, 1, 0) before it is normalised. A matrix without an inverse, such as
  // one with a zero scale, falls back to the world matrix.
  if (D3DXMatrixInverse(&inverse, nullptr, &p.world)) {
    D3DXMatrixTranspose(&normal_matrix, &inverse);
  } else {
    normal_matrix = p.world;
  }
  void* from = nullptr;
  void* to = nullptr;
  hr = clone->LockVertexBuffer(D3DLOCK_READONLY, &from);
  if (FAILED(hr)) return hr;
  hr = merged->LockVertexBuffer(0, &to);
  if (SUCCEEDED(hr)) {
    BYTE* const target = static_cast<BYTE*>(to) + std::size_t{first_vertex} * stride;
    std::memcpy(target, from, std::size_t{vertices} * stride);
    for (DWORD v = 0; v < vertices; ++v) {
      // The position lies at offset 0 because MergedFvf starts from D3DFVF_XYZ.
      D3DXVECTOR3* const position = reinterpret_cast<D3DXVECTOR3*>(target + std::size_t{v} * stride);
      const D3DXVECTOR3 local = *position;
      D3DXVec3TransformCoord(position, &local, &p.world);
      if (fvf & D3DFVF_NORMAL) {
        // In this format the normal directly follows the three position floats, so it is the next
        // vector.
        D3DXVECTOR3* const normal = position + 1;
        const D3DXVECTOR3 n = *normal;
        D3DXVec3TransformNormal(normal, &n, &normal_matrix);
        D3DXVec3Normalize(normal, normal);
      }
    }
    merged->UnlockVertexBuffer();
  }
  // The clone is unlocked before the result is tested, so a failed lock on the merged buffer does
  // not leave it locked.
  clone->UnlockVertexBuffer();
  if (FAILED(hr)) return hr;
  hr = clone->LockIndexBuffer(D3DLOCK_READONLY, &from);
  if (FAILED(hr)) return hr;
  hr = merged->LockIndexBuffer(0, &to);
  if (SUCCEEDED(hr)) {
    for (std::size_t i = 0; i < std::size_t{faces} * 3; ++i) {
      // Indices are moved past the vertices already appended: with first_vertex 100, index 5
      // becomes 105.
      const DWORD index = static_cast<const DWORD*>(from)[i] + first_vertex;
      const std::size_t slot = std::size_t{first_face} * 3 + i;
      if (wide) {
        static_cast<DWORD*>(to)[slot] = index;
      } else {
        // Narrowing loses nothing, because Merge limits a mesh without D3DXMESH_32BIT to 0xFFFF
        // vertices.
        static_cast<WORD*>(to)[slot] = static_cast<WORD>(index);
      }
    }
    merged->UnlockIndexBuffer();
  }
  clone->UnlockIndexBuffer();
  if (FAILED(hr)) return hr;
  DWORD* source_attributes = nullptr;
  DWORD* attributes = nullptr;
  if (SUCCEEDED(clone->LockAttributeBuffer(D3DLOCK_READONLY, &source_attributes)) &&
      SUCCEEDED(merged->LockAttributeBuffer(0, &attributes))) {
    // Attribute 1 of a mesh that follows three materials becomes 4, the place MaterialBuffer gives
    // that material.
    for (DWORD f = 0; f < faces; ++f) attributes[first_face + f] = source_attributes[f] + first_material;
    merged->UnlockAttributeBuffer();
    clone->UnlockAttributeBuffer();
  }
  return D3D_OK;
}

// The materials and the texture names they point at, in one buffer.
HRESULT MaterialBuffer(const std::vector<Placed>& placed, const DWORD count, ID3DXBuffer** out) {
  // A first pass adds up the name lengths, so one buffer can hold the material array followed by
  // the text. Here count must equal the number of materials over the placed containers, since it
  // fixes where the text begins.
  std::size_t names = 0;
  for (const Placed& p : placed)
    for (const D3DXMATERIAL& m : p.container->material_list)
      if (m.pTextureFilename) names += std::strlen(m.pTextureFilename) + 1;
  const std::size_t bytes = std::size_t{count} * sizeof(D3DXMATERIAL) + names;
  // At least one byte is requested, so a mesh without materials still gets a buffer.
  HRESULT hr = D3DXCreateBuffer(static_cast<DWORD>(bytes == 0 ? 1 : bytes), out);
  if (FAILED(hr)) return hr;
  BYTE* const base = static_cast<BYTE*>((*out)->GetBufferPointer());
  D3DXMATERIAL* material = reinterpret_cast<D3DXMATERIAL*>(base);
  char* text = reinterpret_cast<char*>(base + std::size_t{count} * sizeof(D3DXMATERIAL));
  for (const Placed& p : placed) {
    for (const D3DXMATERIAL& m : p.container->material_list) {
      *material = m;
      if (m.pTextureFilename) {
        const std::size_t length = std::strlen(m.pTextureFilename) + 1;
        std::memcpy(text, m.pTextureFilename, length);
        // The name pointer leads into this same buffer, so it stays valid after the containers are
        // destroyed and for as long as the buffer lives.
        material->pTextureFilename = text;
        text += length;
      }
      ++material;
    }
  }
  return D3D_OK;
}

HRESULT Merge(const std::vector<Placed>& placed, const DWORD options, IDirect3DDevice9* device, ID3DXMesh** out) {
  std::size_t vertices = 0;
  std::size_t faces = 0;
  for (const Placed& p : placed) {
    vertices += p.container->MeshData.pMesh->GetNumVertices();
    faces += p.container->MeshData.pMesh->GetNumFaces();
  }
  // The largest 16-bit mesh has 0xFFFF vertices, so its highest index is 0xFFFE. The face limit
  // keeps later products within a DWORD: 0x0FFFFFFF faces times 12 bytes of adjacency is
  // 0xBFFFFFF4.
  const std::size_t limit = (options & D3DXMESH_32BIT) ? 0xFFFFFFFEu : 0xFFFFu;
  if (vertices == 0 || faces == 0 || vertices > limit || faces > 0x0FFFFFFFu) return D3DXERR_INVALIDDATA;
  const DWORD fvf = MergedFvf(placed);
  ID3DXMesh* merged = nullptr;
  HRESULT hr = D3DXCreateMeshFVF(static_cast<DWORD>(faces), static_cast<DWORD>(vertices), options, fvf, device, &merged);
  if (FAILED(hr)) return hr;
  DWORD first_vertex = 0;
  DWORD first_face = 0;
  DWORD first_material = 0;
  // The three starts advance by each source mesh's counts, in the same order in which
  // MaterialBuffer writes the materials; changing one order alone would attach faces to wrong
  // materials.
  for (const Placed& p : placed) {
    hr = AppendMesh(p, fvf, device, first_vertex, first_face, first_material, merged);
    if (FAILED(hr)) break;
    first_vertex += p.container->MeshData.pMesh->GetNumVertices();
    first_face += p.container->MeshData.pMesh->GetNumFaces();
    first_material += p.container->NumMaterials;
  }
  // Sorting waits until the last mesh is appended, so that faces with the same attribute are
  // grouped across meshes. It reorders faces, which is why the caller generates the adjacency
  // afterwards.
  if (SUCCEEDED(hr)) hr = merged->OptimizeInplace(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, nullptr, nullptr);
  if (FAILED(hr)) {
    merged->Release();
    return hr;
  }
  *out = merged;
  return D3D_OK;
}

}  // namespace
}  // namespace platform::d3dx

HRESULT D3DXLoadMeshFromXInMemory(LPCVOID data, const DWORD size, const DWORD options, IDirect3DDevice9* device,
                                  ID3DXBuffer** adjacency, ID3DXBuffer** materials, ID3DXBuffer** effect_instances,
                                  DWORD* material_count, ID3DXMesh** mesh) {
  using namespace platform::d3dx;
  // The outputs are cleared before the arguments are checked, so a failing call leaves no stale
  // pointer for the caller to release.
  for (ID3DXBuffer** const out : {adjacency, materials, effect_instances})
    if (out) *out = nullptr;
  if (material_count) *material_count = 0;
  if (!mesh) return D3DERR_INVALIDCALL;
  *mesh = nullptr;
  CollectingAllocator allocator;
  D3DXFRAME* root = nullptr;
  HRESULT hr = D3DXLoadMeshHierarchyFromXInMemory(data, size, options, device, &allocator, nullptr, &root, nullptr);
  if (FAILED(hr)) return hr;
  const std::vector<Placed> placed = PlaceContainers(root);
  DWORD count = 0;
  // Counts over the placed containers rather than the whole hierarchy, to agree with the attribute
  // offsets and the material buffer.
  for (const Placed& p : placed) count += p.container->NumMaterials;
  ID3DXMesh* merged = nullptr;
  hr = Merge(placed, options, device, &merged);
  if (SUCCEEDED(hr) && materials) hr = MaterialBuffer(placed, count, materials);
  if (SUCCEEDED(hr) && effect_instances) {
    // One zeroed effect instance per material: no effect file name and no defaults. The effects in
    // the data are not passed on, as the allocator ignores them.
    hr = D3DXCreateBuffer(static_cast<DWORD>(std::max<std::size_t>(1, count * sizeof(D3DXEFFECTINSTANCE))),
                          effect_instances);
    if (SUCCEEDED(hr)) std::memset((*effect_instances)->GetBufferPointer(), 0, (*effect_instances)->GetBufferSize());
  }
  if (SUCCEEDED(hr) && adjacency) {
    hr = D3DXCreateBuffer(merged->GetNumFaces() * 3 * sizeof(DWORD), adjacency);
    // An epsilon of 0 joins faces just where their vertex positions are equal.
    if (SUCCEEDED(hr)) hr = merged->GenerateAdjacency(0.0f, static_cast<DWORD*>((*adjacency)->GetBufferPointer()));
  }
  // The tree must live until this point, because placed and the material names refer to it. It is
  // destroyed on success and failure alike.
  D3DXFrameDestroy(root, &allocator);
  if (FAILED(hr)) {
    // Buffers made before the failing step are released and their outputs set back to null. The
    // merged pointer is still null if Merge itself failed.
    for (ID3DXBuffer** const out : {adjacency, materials, effect_instances}) {
      if (out && *out) (*out)->Release();
      if (out) *out = nullptr;
    }
    if (merged) merged->Release();
    return hr;
  }
  // The count and the mesh are handed over last, so on failure the caller sees 0 and null.
  if (material_count) *material_count = count;
  *mesh = merged;
  return D3D_OK;
}
