// Frame hierarchies: finding a frame by name and destroying a hierarchy through its allocator.
// Both walk with an explicit stack, so a deep or long hierarchy costs no call depth.
#include <cstring>

#include "platform/d3dx/d3dx9_mesh.h"

D3DXFRAME* D3DXFrameFind(const D3DXFRAME* root, LPCSTR name) {
  std::vector<const D3DXFRAME*> stack;
  if (root) stack.push_back(root);
  while (!stack.empty()) {
    const D3DXFRAME* const frame = stack.back();
    stack.pop_back();
    const bool match = name ? frame->Name && std::strcmp(frame->Name, name) == 0 : frame->Name == nullptr;
    if (match) return const_cast<D3DXFRAME*>(frame);
    if (frame->pFrameSibling) stack.push_back(frame->pFrameSibling);
    if (frame->pFrameFirstChild) stack.push_back(frame->pFrameFirstChild);
  }
  return nullptr;
}

HRESULT D3DXFrameDestroy(D3DXFRAME* root, ID3DXAllocateHierarchy* allocator) {
  if (!root || !allocator) return D3DERR_INVALIDCALL;
  std::vector<D3DXFRAME*> frames;
  std::vector<D3DXFRAME*> stack{root};
  while (!stack.empty()) {
    D3DXFRAME* const frame = stack.back();
    stack.pop_back();
    frames.push_back(frame);
    if (frame->pFrameSibling) stack.push_back(frame->pFrameSibling);
    if (frame->pFrameFirstChild) stack.push_back(frame->pFrameFirstChild);
  }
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
