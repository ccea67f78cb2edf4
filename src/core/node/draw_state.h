// The draw state every draw node receives, and the two transform helpers with which a
// drawing-tree parent derives its children's states.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::draw {

struct state_t {
  // Logical screen to client pixels; the shared identity (`graphic::shared_view_matrix`)
  // means no transform at all, tested by pointer.
  std::shared_ptr<D3DXMATRIX> transform;
  std::int32_t applied_filter = 0;  // texture filter already set for this pass (0 none)
  std::int32_t filter = D3DTEXF_POINT;
  std::int32_t applied_blend = -1;  // blend preset already set (-1 none)
  std::int32_t blend = 1;           // blend preset to draw with
  bool pixel_snap = true;           // the filter is point: coordinates may snap to pixels
  double alpha = 1.0;
};

// Scale, rotation and translation of a transform; the shared identity gives the unit values.
bool decompose(const std::shared_ptr<D3DXMATRIX>& transform, D3DXVECTOR3* scale, D3DXQUATERNION* rotation,
               D3DXVECTOR3* translation);

struct chosen_filter_t {
  std::int32_t applied_filter;
  std::int32_t filter;
};

// The filter to draw with under `transform`: a requested filter wins, a linear (or better)
// current one stays; otherwise point exactly when the transform neither scales nor rotates.
// A transform equal to the identity is replaced by the shared identity pointer.
chosen_filter_t choose_filter(std::int32_t requested, std::int32_t current, std::shared_ptr<D3DXMATRIX>& transform);

}  // namespace tovrane::draw
