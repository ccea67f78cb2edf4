// The field's order over a frame tree: a frame, then its sibling's subtree, then its first
// child's; with an explicit stack, so a deep tree read from a file costs no recursion.
#pragma once

#include <vector>

#include "platform/d3dx/d3dx9_mesh.h"

namespace tovrane {

enum class FrameStep { Go, SkipChildren, Stop };

// Calls visit(frame) -> FrameStep in the field's order; false when a visit stopped the walk.
template <class Visit>
bool WalkFieldFrames(D3DXFRAME* root, Visit&& visit) {
  std::vector<D3DXFRAME*> stack;
  if (root) stack.push_back(root);
  while (!stack.empty()) {
    D3DXFRAME* const frame = stack.back();
    stack.pop_back();
    const FrameStep step = visit(frame);
    if (step == FrameStep::Stop) return false;
    if (frame->pFrameFirstChild && step == FrameStep::Go) stack.push_back(frame->pFrameFirstChild);
    if (frame->pFrameSibling) stack.push_back(frame->pFrameSibling);
  }
  return true;
}

}  // namespace tovrane
