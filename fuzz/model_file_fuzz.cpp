// Model files (.x, text and binary) as the 3D objects load them: the frame hierarchy with its
// meshes, materials and skin built on a software device; every mesh's vertices and indices
// are read, then everything is destroyed through the allocator.
#include <vector>

#include "fuzz_support.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_anim.h"
#include "platform/d3dx/d3dx9_mesh.h"
#include "support/counting_allocator.h"

namespace {

// A software device for the whole run; it never presents, so its window is a made-up handle.
IDirect3DDevice9Ex* Device() {
  static IDirect3D9Ex* d3d = nullptr;
  static IDirect3DDevice9Ex* const device = [] {
    IDirect3DDevice9Ex* made = nullptr;
    if (FAILED(Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d))) return made;
    const HWND window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1234));
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = 16;
    p.BackBufferHeight = 16;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = window;
    p.Windowed = TRUE;
    d3d->CreateDeviceEx(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, nullptr,
                        &made);
    return made;
  }();
  return device;
}

void ReadMesh(ID3DXMesh* mesh) {
  void* bytes = nullptr;
  if (SUCCEEDED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &bytes))) {
    fuzz::Consume(bytes, static_cast<std::size_t>(mesh->GetNumVertices()) * mesh->GetNumBytesPerVertex());
    mesh->UnlockVertexBuffer();
  }
  if (SUCCEEDED(mesh->LockIndexBuffer(D3DLOCK_READONLY, &bytes))) {
    const std::size_t index_bytes = (mesh->GetOptions() & D3DXMESH_32BIT) ? 4 : 2;
    fuzz::Consume(bytes, static_cast<std::size_t>(mesh->GetNumFaces()) * 3 * index_bytes);
    mesh->UnlockIndexBuffer();
  }
}

void Walk(const D3DXFRAME* root) {
  std::vector<const D3DXFRAME*> pending{root};
  while (!pending.empty()) {
    const D3DXFRAME* frame = pending.back();
    pending.pop_back();
    if (!frame) continue;
    fuzz::Consume(&frame->TransformationMatrix, sizeof frame->TransformationMatrix);
    for (const D3DXMESHCONTAINER* c = frame->pMeshContainer; c; c = c->pNextMeshContainer)
      if (c->MeshData.pMesh) ReadMesh(c->MeshData.pMesh);
    pending.push_back(frame->pFrameSibling);
    pending.push_back(frame->pFrameFirstChild);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  IDirect3DDevice9Ex* const device = Device();
  if (!device) return 0;
  test_support::CountingAllocator allocator;
  D3DXFRAME* root = nullptr;
  ID3DXAnimationController* controller = nullptr;
  if (SUCCEEDED(D3DXLoadMeshHierarchyFromXInMemory(data, static_cast<DWORD>(size), D3DXMESH_MANAGED, device, &allocator,
                                                   nullptr, &root, &controller))) {
    Walk(root);
    D3DXFrameDestroy(root, &allocator);
  }
  if (controller) controller->Release();
  return 0;
}
