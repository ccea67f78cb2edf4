// Loading a 3D object: the file's bytes, the material-name pass, the mesh options a device
// without the managed pool needs, the hierarchy load with one retry in system memory when
// memory runs out, and the binding of every bone to its frame's combined matrix.
#include "device/d3d/d3d_application.h"
#include "device/objects/allocate_hierarchy.h"
#include "device/objects/d3d_mesh.h"
#include "device/objects/d3d_object.h"
#include "device/objects/skinning_pool.h"
#include "platform/d3dx/frame_walk.h"
#include "platform/files/paths.h"
#include "platform/kernel/local_memory.h"
#include "tlib/files/file_load.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane {
namespace {

constexpr DWORD kVertexMemory = D3DXMESH_VB_SYSTEMMEM | D3DXMESH_VB_MANAGED;
constexpr DWORD kIndexMemory = D3DXMESH_IB_SYSTEMMEM | D3DXMESH_IB_MANAGED;

// The device has no managed pool: a managed buffer goes to system memory, unless it is
// write-only or dynamic, which then stays in the default pool.
DWORD WithoutManagedPool(DWORD options) {
  if (options & D3DXMESH_VB_MANAGED) {
    options &= ~D3DXMESH_VB_MANAGED;
    if (!(options & (D3DXMESH_VB_WRITEONLY | D3DXMESH_VB_DYNAMIC))) options |= D3DXMESH_VB_SYSTEMMEM;
  }
  if (options & D3DXMESH_IB_MANAGED) {
    options &= ~D3DXMESH_IB_MANAGED;
    if (!(options & (D3DXMESH_IB_WRITEONLY | D3DXMESH_IB_DYNAMIC))) options |= D3DXMESH_IB_SYSTEMMEM;
  }
  return options;
}

// The options of the one retry in system memory, or 0 when there is nothing left to move.
DWORD RetryOptions(const DWORD options) {
  if (options & kVertexMemory) return (options & kIndexMemory) ? 0 : options | D3DXMESH_IB_SYSTEMMEM;
  if (options & kIndexMemory) return options | D3DXMESH_VB_SYSTEMMEM;
  return options | D3DXMESH_SYSTEMMEM;
}

}  // namespace

HRESULT D3DObject::Load(const WCHAR* file_path, const DWORD mesh_options) {
  if (SkinningPending()) WaitSkinning();
  DWORD size = 0;
  BYTE* const bytes = file_path ? LoadDataFile(file_path, &size, 0) : nullptr;
  HRESULT hr = bytes ? S_OK : E_FAIL;
  if (bytes) {
    path = file_path;
    hr = LoadHierarchy(bytes, size, WithoutManagedPool(mesh_options));
    LocalFree(bytes);
  }
  if (SUCCEEDED(hr)) hr = BindBones();
  if (SUCCEEDED(hr) && name.empty()) hr = SetName(PathFindFileNameW(file_path));
  if (FAILED(hr)) LogPrintfW(u"%S: %S \"%s\"", "", GetHResultText(hr), file_path ? file_path : u"(NILL)");
  return hr;
}

HRESULT D3DObject::LoadHierarchy(const BYTE* bytes, const DWORD size, const DWORD options) {
  AllocateHierarchy allocator(this);
  allocator.LoadMaterialNames(bytes, size);  // failures are logged there and change nothing
  D3DObjLoadUserData user_data(this);
  IDirect3DDevice9* const device = GetD3DDevice();
  D3DXFRAME* loaded = nullptr;
  HRESULT hr = D3DXLoadMeshHierarchyFromXInMemory(bytes, size, options, device, &allocator, &user_data, &loaded,
                                                  &controller);
  if (hr == D3DERR_OUTOFVIDEOMEMORY || hr == E_OUTOFMEMORY) {
    const DWORD retry = RetryOptions(options);
    if (retry != 0)
      hr = D3DXLoadMeshHierarchyFromXInMemory(bytes, size, retry, device, &allocator, &user_data, &loaded,
                                              &controller);
  }
  if (SUCCEEDED(hr)) root = static_cast<D3DObjectFrame*>(loaded);
  return hr;
}

// Each bone of a skinned container points at the combined matrix of the frame of its name.
HRESULT D3DObject::BindBones() {
  HRESULT hr = S_OK;
  platform::d3dx::WalkContainers(root, [&](D3DXFRAME*, D3DXMESHCONTAINER* container) {
    D3DMesh* const mesh = static_cast<D3DMesh*>(container);
    if (!mesh->pSkinInfo) return true;
    const DWORD bones = mesh->pSkinInfo->GetNumBones();
    mesh->bone_matrices.assign(bones, nullptr);
    for (DWORD b = 0; b < bones; ++b) {
      D3DXFRAME* const frame = D3DXFrameFind(root, mesh->pSkinInfo->GetBoneName(b));
      if (!frame) {
        hr = E_FAIL;
        return false;
      }
      mesh->bone_matrices[b] = &static_cast<D3DObjectFrame*>(frame)->combined;
    }
    return true;
  });
  return hr;
}

}  // namespace tovrane
