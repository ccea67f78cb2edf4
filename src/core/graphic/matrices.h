// Shared matrices and the full-screen viewport: the identity that stands for "no transform"
// (tested by pointer), the start-up view and projection, and their copy-on-write rule.
#pragma once

#include <memory>

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::graphic {

// The shared identity; a draw state whose transform points here has no transform at all.
const std::shared_ptr<D3DXMATRIX>& shared_view_matrix();
// The start-up view: the global camera's eye looking at its target, up (0, 1, 0).
const std::shared_ptr<D3DXMATRIX>& update_view_matrix();
// The start-up projection from the global perspective, divided by its row 3, column 4
// element when that is neither 0 nor 1.
const std::shared_ptr<D3DXMATRIX>& update_projection_matrix();
// (0, 0) and the back buffer's size (the logical screen's before the device exists), depth
// 0 to 1; made at first use.
const std::shared_ptr<D3DVIEWPORT9>& shared_viewport();

// A shared matrix on a 16-byte boundary.
std::shared_ptr<D3DXMATRIX> make_shared_matrix(const D3DXMATRIX& value);
// A new shared matrix translating by (x, y, 0); the shared identity itself when both are 0.
std::shared_ptr<D3DXMATRIX> make_translation_matrix(float x, float y);
// Copy on write for matrices: as `unshare` of camera.h, with aligned copies.
D3DXMATRIX* unshare_matrix(std::shared_ptr<D3DXMATRIX>& matrix);

}  // namespace tovrane::graphic
