// The allocation callbacks of a 3D object's load: frames, and mesh containers with their
// materials, material names, adjacency and, for a skinned mesh, the bind-pose mesh and the
// clone that receives the skinned vertices.
#include "device/objects/allocate_hierarchy.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "device/objects/d3d_mesh.h"
#include "device/objects/d3d_object.h"
#include "platform/kernel/strings.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane {
namespace {

// Returns null both for a null name and when memory runs out, so callers check the name to tell
// the two apart. The copy must be freed with delete[].
char* CopyName(const char* name) {
  if (!name) return nullptr;
  const std::size_t length = std::strlen(name);
  char* const copy = new (std::nothrow) char[length + 1];
  if (copy) std::memcpy(copy, name, length + 1);
  return copy;
}

}  // namespace

// The base fields are cleared before the matrices are set, as clearing them afterwards would wipe
// the identity in TransformationMatrix.
HRESULT AllocateHierarchy::CreateFrame(LPCSTR name, D3DXFRAME** frame) {
  *frame = nullptr;
  auto* const made = new (std::nothrow) D3DObjectFrame();
  if (!made) return E_OUTOFMEMORY;
  *static_cast<D3DXFRAME*>(made) = D3DXFRAME{};
  D3DXMatrixIdentity(&made->TransformationMatrix);
  D3DXMatrixIdentity(&made->combined);
  made->Name = CopyName(name);
  if (name && !made->Name) {
    delete made;
    return E_OUTOFMEMORY;
  }
  *frame = made;
  return S_OK;
}

// Frees this one frame; D3DXFrameDestroy walks the children and siblings. The cast is needed
// because the frame was allocated as a D3DObjectFrame.
HRESULT AllocateHierarchy::DestroyFrame(D3DXFRAME* frame) {
  delete[] frame->Name;
  delete static_cast<D3DObjectFrame*>(frame);
  return S_OK;
}

// Only drops the hierarchy's reference, so a container that is also held elsewhere outlives its
// frame.
HRESULT AllocateHierarchy::DestroyMeshContainer(D3DXMESHCONTAINER* container) {
  static_cast<D3DMesh*>(container)->Release();
  return S_OK;
}

// Accepts plain meshes only; progressive and patch meshes end in E_FAIL.
HRESULT AllocateHierarchy::CreateMeshContainer(LPCSTR name, const D3DXMESHDATA* mesh_data,
                                               const D3DXMATERIAL* materials, const D3DXEFFECTINSTANCE*,
                                               const DWORD material_count, const DWORD* adjacency,
                                               ID3DXSkinInfo* skin_info, D3DXMESHCONTAINER** container) {
  *container = nullptr;
  HRESULT hr = E_FAIL;
  D3DMesh* mesh = nullptr;
  if (mesh_data && mesh_data->Type == D3DXMESHTYPE_MESH && mesh_data->pMesh) {
    mesh = new (std::nothrow) D3DMesh();
    hr = mesh ? FillContainer(*mesh, name, mesh_data, materials, material_count, adjacency, skin_info)
              : E_OUTOFMEMORY;
  }
  if (FAILED(hr)) {
    LogPrintfA("%s: %s", "AllocateHierarchy::CreateMeshContainer", GetHResultText(hr));
    // The container has a single reference here, so this destroys it along with whatever
    // FillContainer had already put in it.
    if (mesh) mesh->Release();
    return hr;
  }
  *container = mesh;
  return S_OK;
}

// May return halfway: each pointer is stored together with its own reference, so the destructor
// can release a partly filled container.
HRESULT AllocateHierarchy::FillContainer(D3DMesh& mesh, LPCSTR name, const D3DXMESHDATA* mesh_data,
                                         const D3DXMATERIAL* materials, const DWORD material_count,
                                         const DWORD* adjacency, ID3DXSkinInfo* skin_info) {
  mesh.Name = CopyName(name);
  if (name && !mesh.Name) return E_OUTOFMEMORY;
  HRESULT hr = mesh.SetMaterials(materials, material_count, object_ ? object_->path.c_str() : nullptr);
  if (FAILED(hr)) return hr;
  // Must follow SetMaterials, which sets NumMaterials and sizes material_names. A group name
  // therefore replaces one taken from a texture file name.
  ApplyGroupNames(mesh);
  ID3DXMesh* const loaded = mesh_data->pMesh;
  const DWORD faces = loaded->GetNumFaces();
  // One entry per triangle edge, so 200 faces need 600. Without adjacency data each entry is set
  // to 0xFFFFFFFF, meaning no neighbour.
  mesh.pAdjacency = new (std::nothrow) DWORD[static_cast<std::size_t>(faces) * 3];
  if (!mesh.pAdjacency) return E_OUTOFMEMORY;
  if (adjacency) {
    std::memcpy(mesh.pAdjacency, adjacency, static_cast<std::size_t>(faces) * 3 * sizeof(DWORD));
  } else {
    std::fill(mesh.pAdjacency, mesh.pAdjacency + static_cast<std::size_t>(faces) * 3, 0xFFFFFFFFu);
  }
  mesh.MeshData.Type = D3DXMESHTYPE_MESH;
  mesh.MeshData.pMesh = loaded;
  loaded->AddRef();
  if (!skin_info) return S_OK;
  mesh.pSkinInfo = skin_info;
  skin_info->AddRef();
  // The loaded mesh now has two references from this container, one for MeshData and one for
  // bind_pose. Once the clone exists it takes the MeshData place and that reference is given back,
  // leaving the loaded mesh to bind_pose alone.
  mesh.bind_pose = loaded;
  loaded->AddRef();
  IDirect3DDevice9* device = nullptr;
  hr = loaded->GetDevice(&device);
  if (FAILED(hr)) return hr;
  ID3DXMesh* drawn = nullptr;
  hr = loaded->CloneMeshFVF(loaded->GetOptions(), loaded->GetFVF(), device, &drawn);
  device->Release();
  if (FAILED(hr)) return hr;
  mesh.MeshData.pMesh = drawn;
  loaded->Release();
  DWORD ranges = 0;
  // The first call only asks for the number of ranges, so that the table can be sized before the
  // second fills it.
  drawn->GetAttributeTable(nullptr, &ranges);
  mesh.attribute_table.resize(ranges);
  if (ranges) drawn->GetAttributeTable(mesh.attribute_table.data(), &ranges);
  return S_OK;
}

// The Material names of the group of this mesh (or of the first group) name the materials
// when the group has one name per material; an empty name leaves the material's name as it is.
void AllocateHierarchy::ApplyGroupNames(D3DMesh& mesh) const {
  if (groups_.empty()) return;
  // A nameless mesh looks for the group named "", which holds the materials outside any mesh.
  const char* const wanted = mesh.Name ? mesh.Name : "";
  const MaterialNameGroup* group = &groups_.front();
  for (const MaterialNameGroup& candidate : groups_) {
    if (_stricmp(candidate.name.c_str(), wanted) == 0) {
      group = &candidate;
      break;
    }
  }
  // With a different count the names can't be matched to materials by position, so none are
  // applied.
  if (group->names.size() != mesh.NumMaterials) return;
  for (std::size_t i = 0; i < group->names.size(); ++i)
    if (!group->names[i].empty()) mesh.material_names[i] = group->names[i];
}

}  // namespace tovrane
