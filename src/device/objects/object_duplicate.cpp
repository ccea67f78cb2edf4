// Duplicating a 3D object: its own frames and meshes (textures shared), its own controller on
// the same animation sets with every track disabled, and copies of the event records (sounds
// shared). The copy's event keys are rebuilt over its own records, so that it does not depend
// on the source's records once the source is gone.
#include <cstring>
#include <new>

#include "device/d3d/texture.h"
#include "device/objects/allocate_hierarchy.h"
#include "device/objects/d3d_mesh.h"
#include "device/objects/d3d_object.h"
#include "device/objects/skinning_pool.h"
#include "device/sound/direct_sound.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane {
namespace {

// Null comes back both for a null text and when memory runs out.
char* CopyText(const char* text) {
  if (!text) return nullptr;
  char* const copy = new (std::nothrow) char[std::strlen(text) + 1];
  if (copy) std::strcpy(copy, text);
  return copy;
}

// One frame with its name, matrices and cloned containers, put into `slot`.
HRESULT CloneFrame(const D3DXFRAME* from, D3DXFRAME** slot) {
  // CreateFrame has to yield a D3DObjectFrame, because the cast below relies on it.
  AllocateHierarchy allocator(nullptr);
  HRESULT hr = allocator.CreateFrame(from->Name, slot);
  if (FAILED(hr)) return hr;
  D3DObjectFrame* const frame = static_cast<D3DObjectFrame*>(*slot);
  frame->TransformationMatrix = from->TransformationMatrix;
  frame->combined = static_cast<const D3DObjectFrame*>(from)->combined;
  if (!from->pMeshContainer) return S_OK;
  D3DMesh* copy = nullptr;
  // Copies the whole chain of containers, not just the first. On failure it hands back null, so
  // the frame never holds part of a chain.
  hr = static_cast<const D3DMesh*>(from->pMeshContainer)->Clone(&copy);
  frame->pMeshContainer = copy;
  return hr;
}

// The frame tree, built into `out` as it goes (so that a failure leaves a tree to destroy).
HRESULT CloneFrames(const D3DXFRAME* source, D3DObjectFrame** out) {
  D3DXFRAME* top = nullptr;
  HRESULT hr = CloneFrame(source, &top);
  *out = static_cast<D3DObjectFrame*>(top);
  // A frame on the stack is already copied, but its sibling and child links are not. The explicit
  // stack keeps long sibling chains from deepening the call stack.
  std::vector<std::pair<const D3DXFRAME*, D3DXFRAME*>> stack;  // source, its copy
  if (SUCCEEDED(hr)) stack.push_back({source, top});
  while (SUCCEEDED(hr) && !stack.empty()) {
    const auto [from, made] = stack.back();
    stack.pop_back();
    if (from->pFrameSibling) {
      // The new frame is written straight into its parent copy's link, so it belongs to the tree
      // even when cloning its containers fails.
      hr = CloneFrame(from->pFrameSibling, &made->pFrameSibling);
      if (made->pFrameSibling) stack.push_back({from->pFrameSibling, made->pFrameSibling});
    }
    if (SUCCEEDED(hr) && from->pFrameFirstChild) {
      hr = CloneFrame(from->pFrameFirstChild, &made->pFrameFirstChild);
      if (made->pFrameFirstChild) stack.push_back({from->pFrameFirstChild, made->pFrameFirstChild});
    }
  }
  return hr;
}

}  // namespace

// Walks the pNextMeshContainer chain and copies it in order. The result is either the full chain
// or null with the failing result.
HRESULT D3DMesh::Clone(D3DMesh** copy) const {
  *copy = nullptr;
  D3DMesh* last = nullptr;
  for (const D3DMesh* from = this; from; from = static_cast<const D3DMesh*>(from->pNextMeshContainer)) {
    D3DMesh* const made = new (std::nothrow) D3DMesh();
    const HRESULT hr = made ? from->CloneOne(*made) : E_OUTOFMEMORY;
    // Linked before the result is checked, so that a container whose CloneOne failed halfway is
    // released with the others.
    if (made && last) {
      last->pNextMeshContainer = made;
    } else if (made) {
      *copy = made;
    }
    if (FAILED(hr)) {
      if (*copy) (*copy)->ReleaseChain();
      *copy = nullptr;
      return hr;
    }
    last = made;
  }
  return S_OK;
}

// The next container is read before Release, which can destroy the current one. The link is cut
// first, so each container is let go on its own.
void D3DMesh::ReleaseChain() {
  D3DMesh* mesh = this;
  while (mesh) {
    D3DMesh* const next = static_cast<D3DMesh*>(mesh->pNextMeshContainer);
    mesh->pNextMeshContainer = nullptr;
    mesh->Release();
    mesh = next;
  }
}

// May return with the copy partly filled; Clone then releases it. The mesh and the bind pose are
// cloned with the same layout choice, read once at the top.
HRESULT D3DMesh::CloneOne(D3DMesh& copy) const {
  const bool by_declaration = MeshShaderPathOn();
  copy.MeshData.Type = D3DXMESHTYPE_MESH;
  HRESULT hr = CloneMeshLayout(mesh(), by_declaration, false, &copy.MeshData.pMesh);
  if (SUCCEEDED(hr) && bind_pose) hr = CloneMeshLayout(bind_pose, by_declaration, false, &copy.bind_pose);
  if (SUCCEEDED(hr) && pSkinInfo) hr = pSkinInfo->Clone(&copy.pSkinInfo);
  if (FAILED(hr)) return hr;
  copy.Name = CopyText(Name);
  copy.NumMaterials = NumMaterials;
  if (NumMaterials) {
    copy.pMaterials = new (std::nothrow) D3DXMATERIAL[NumMaterials];
    if (!copy.pMaterials) return E_OUTOFMEMORY;
    for (DWORD i = 0; i < NumMaterials; ++i) {
      copy.pMaterials[i] = pMaterials[i];
      // The assignment above also copied the pointer to the source's file name. The copy gets its
      // own text in its place, or both containers would hold the same one.
      copy.pMaterials[i].pTextureFilename = CopyText(pMaterials[i].pTextureFilename);
    }
  }
  // Three entries per face, one for each edge: 100 faces take 300 entries, or 1200 bytes.
  const std::size_t adjacency = static_cast<std::size_t>(mesh()->GetNumFaces()) * 3;
  if (pAdjacency) {
    copy.pAdjacency = new (std::nothrow) DWORD[adjacency];
    if (!copy.pAdjacency) return E_OUTOFMEMORY;
    std::memcpy(copy.pAdjacency, pAdjacency, adjacency * sizeof(DWORD));
  }
  copy.source_path = source_path;
  copy.material_names = material_names;
  copy.material_flags = material_flags;
  copy.textures = textures;
  copy.second_textures = second_textures;
  // One reference for each filled slot, so a texture used by two materials gains two. No failure
  // return follows the copying of the pointers, so a pointer is not left without its count.
  for (D3DTexture* const texture : copy.textures)
    if (texture) ++texture->reference_count;
  for (D3DTexture* const texture : copy.second_textures)
    if (texture) ++texture->reference_count;
  DWORD ranges = 0;
  // The first call only asks for the number of ranges, the second fills the table. It is read from
  // the cloned mesh, not taken from the source's table.
  copy.mesh()->GetAttributeTable(nullptr, &ranges);
  copy.attribute_table.resize(ranges);
  if (ranges) copy.mesh()->GetAttributeTable(copy.attribute_table.data(), &ranges);
  copy.vertex_alpha = vertex_alpha;
  copy.base_colors = base_colors;
  return S_OK;
}

// The controller on the same sets, the copy's frames as its outputs, every track disabled.
HRESULT D3DObject::CopyAnimationTo(D3DObject& copy) const {
  // Needs the copy's frames, flags and event records in place: the frames become the outputs, and
  // AssignEvent reads the other two.
  ID3DXAnimationController* clone = nullptr;
  HRESULT hr = controller->CloneAnimationController(
      controller->GetMaxNumAnimationOutputs(), controller->GetMaxNumAnimationSets(), controller->GetMaxNumTracks(),
      controller->GetMaxNumEvents(), &clone);
  if (FAILED(hr)) return hr;
  // Handed over before the next step can fail, so that the clone goes with the copy.
  copy.controller = clone;
  // Outputs are matched by frame name, which is why CloneFrame carries the names over.
  hr = D3DXFrameRegisterNamedMatrices(copy.root, clone);
  if (SUCCEEDED(hr) && (flags & D3DObjectEventsAssigned)) hr = copy.AssignEvent();
  // AssignEvent sets the clock to zero, so the source's value has to be taken after it.
  copy.animation_clock = animation_clock;
  copy.current_track = current_track;
  copy.set_name_cache.clear();
  // The copy's track_active entries are not taken from the source either, so it stays still until
  // its owner calls SetAnimation.
  for (UINT t = 0; t < clone->GetMaxNumTracks(); ++t) clone->SetTrackEnable(t, FALSE);
  return hr;
}

D3DObject* D3DObject::Duplicate() {
  // Queued skinning jobs finish before the meshes are cloned.
  if (SkinningPending()) WaitSkinning();
  D3DObject* const copy = new (std::nothrow) D3DObject();
  HRESULT hr = copy ? S_OK : E_OUTOFMEMORY;
  if (copy) {
    // D3DObjectEventsAssigned comes along here and tells the copy's AssignEvent that the sets it
    // shares are already compressed.
    copy->flags = flags;
    copy->path = path;
    hr = copy->SetName(name.c_str());
    copy->event_records = event_records;
    // The copied records hold the same sound pointers, so each one needs its own reference. This
    // runs even when SetName failed, which keeps the counts right for the release below.
    for (auto& [set_name, record] : copy->event_records)
      for (D3DObjectEvent& event : record.events)
        if (event.datum.kind == 0 && event.datum.sound) event.datum.sound->AddRef();
    if (SUCCEEDED(hr) && root) hr = CloneFrames(root, &copy->root);
    if (SUCCEEDED(hr)) hr = copy->BindBones();
    if (SUCCEEDED(hr) && controller) hr = CopyAnimationTo(*copy);
  }
  if (FAILED(hr)) {
    LogPrintfA("%s: %s", "D3DObject::Duplicate", GetHResultText(hr));
    // Drops the copy's only reference, which destroys it along with whatever was built so far.
    if (copy) copy->Release();
    return nullptr;
  }
  copy->position = position;
  copy->scale = scale;
  copy->rotation = rotation;
  // A handler points at one object and cannot be shared. AssignEvent may have made the copy's
  // already.
  if (handler && !copy->handler) copy->handler = new (std::nothrow) D3DObjectHandler(copy);
  copy->event_callback = event_callback;
  // The callback gets the copy as its object but the same user pointer as the source.
  // destroy_callback and attached_buffer are not carried over.
  copy->event_user = event_user;
  copy->current_set = current_set;
  copy->current_period = current_period;
  copy->base_matrix = base_matrix;
  // Together with the combined matrices copied in CloneFrame, this leaves the copy placed like the
  // source before its first Update.
  copy->world_matrix = world_matrix;
  return copy;
}

}  // namespace tovrane
