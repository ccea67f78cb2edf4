// Frame hierarchies: finding a frame by name and destroying a hierarchy through its allocator.
// Both walk with an explicit stack, so a deep or long hierarchy costs no call depth.
#include <cstring>

#include "platform/d3dx/d3dx9_mesh.h"
#include "platform/d3dx/frame_walk.h"

D3DXFRAME* D3DXFrameFind(const D3DXFRAME* root, LPCSTR name) {
  D3DXFRAME* found = nullptr;
  platform::d3dx::WalkFrames(const_cast<D3DXFRAME*>(root), [&](D3DXFRAME* frame) {
    const bool match = name ? frame->Name && std::strcmp(frame->Name, name) == 0 : frame->Name == nullptr;
    if (match) found = frame;
    return !match;
  });
  return found;
}

HRESULT D3DXFrameDestroy(D3DXFRAME* root, ID3DXAllocateHierarchy* allocator) {
  if (!root || !allocator) return D3DERR_INVALIDCALL;
  std::vector<D3DXFRAME*> frames;  // all of them first: destroying one loses its links
  platform::d3dx::WalkFrames(root, [&](D3DXFRAME* frame) {
    frames.push_back(frame);
    return true;
  });
  HRESULT result = D3D_OK;
  for (D3DXFRAME* const frame : frames) {
    D3DXMESHCONTAINER* container = frame->pMeshContainer;
    while (container) {
      D3DXMESHCONTAINER* const next = container->pNextMeshContainer;
      const HRESULT hr = allocator->DestroyMeshContainer(container);
      if (FAILED(hr) && SUCCEEDED(result)) result = hr;
      container = next;
    }
    const HRESULT hr = allocator->DestroyFrame(frame);
    if (FAILED(hr) && SUCCEEDED(result)) result = hr;
  }
  return result;
}
