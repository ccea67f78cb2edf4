// Depth-first walks of a D3DX frame tree with an explicit stack: a frame, then its first
// child's subtree, then its sibling's. A tree read from a file may be deep; no walk recurses.
#pragma once

#include <vector>

#include "platform/d3dx/d3dx9_mesh.h"

namespace platform::d3dx {

// Calls visit(frame) in depth-first order until it returns false; true when every frame was
// visited.
template <class Visit>
bool WalkFrames(D3DXFRAME* root, Visit&& visit) {
  std::vector<D3DXFRAME*> stack;
  if (root) stack.push_back(root);
  while (!stack.empty()) {
    D3DXFRAME* const frame = stack.back();
    stack.pop_back();
    if (!visit(frame)) return false;
    if (frame->pFrameSibling) stack.push_back(frame->pFrameSibling);
    if (frame->pFrameFirstChild) stack.push_back(frame->pFrameFirstChild);
  }
  return true;
}

// Calls visit(frame, container) for every mesh container, frames depth first and each frame's
// containers in chain order, until it returns false; true when the walk completed.
template <class Visit>
bool WalkContainers(D3DXFRAME* root, Visit&& visit) {
  return WalkFrames(root, [&](D3DXFRAME* frame) {
    for (D3DXMESHCONTAINER* c = frame->pMeshContainer; c; c = c->pNextMeshContainer)
      if (!visit(frame, c)) return false;
    return true;
  });
}

}  // namespace platform::d3dx
