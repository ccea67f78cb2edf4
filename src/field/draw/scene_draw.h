// The scene draw of one field pass: every live model's subsets through the fixed sequence of
// blend lists, each with its blending, depth, culling and alpha-test state, the stencil marks
// of "@clip" shapes that "@poket" subsets show through, and the depth-sorted translucent lists;
// the scene's owner draws its own content at the render hook's stages between the lists.
#pragma once

#include <cstdint>

#include "platform/d3d9/d3d9.h"

namespace tovrane {

class CFieldMap;

// Draws the scene for the current pass flags. 1, or 0 when the render hook stopped it.
int DrawFieldScene(CFieldMap* map);
// Every visible live model draws the list: layer by layer up to the list's highest layer over
// all models for FieldAllLayers (all models for layer 0, then for layer 1, ...), else the layer.
void DrawBlendList(std::int32_t list, std::int32_t layer, std::uint32_t mask, CFieldMap* map);
// The list's subsets of every visible model, layer by layer, farthest centre first (equal depths
// in model then frame order). A failing preparation or subset draw ends it.
void DrawSortedBlendList(std::int32_t list, std::int32_t layer, std::uint32_t mask, CFieldMap* map);
// Minification, magnification and maximum anisotropy of the samplers first..last.
void SetSamplerFilters(DWORD first, DWORD last, DWORD minification, DWORD magnification, DWORD anisotropy);

}  // namespace tovrane
