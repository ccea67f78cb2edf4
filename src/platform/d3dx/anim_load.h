// The animation part of the hierarchy loader: the keyframed sets of a .x file and the
// controller that plays them on the loaded frames.
#pragma once

#include <vector>

#include "platform/d3dx/d3dx9_anim.h"
#include "platform/d3dx/frame_walk.h"

namespace platform::d3dx {

struct AnimationSets {
  AnimationSets() = default;
  AnimationSets(const AnimationSets&) = delete;
  AnimationSets& operator=(const AnimationSets&) = delete;
  ~AnimationSets();
  std::vector<ID3DXKeyframedAnimationSet*> sets;  // one reference each, in file order
};

HRESULT ReadAnimationSets(ID3DXFileEnumObject* enumeration, AnimationSets& out);
// A controller with every named frame's matrix as an output, the sets registered in order and
// the first set on track 0, enabled. The sets must not be empty.
HRESULT MakeController(D3DXFRAME* root, const AnimationSets& animation, ID3DXAnimationController** out);

}  // namespace platform::d3dx
