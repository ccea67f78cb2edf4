// The transform from the logical 1280 x 720 screen to client pixels: made once per process
// from the logical-screen rectangle and shared by pointer. A rectangle of exactly 1280 x 720
// at the origin gives the shared identity itself, so no transform costs no matrix.
#pragma once

#include <memory>

#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::core {

const std::shared_ptr<D3DXMATRIX>& screen_transform();

}  // namespace tovrane::core

namespace tovrane::core::test {
// Forgets the transform, so that the next use makes it again. Tests only.
void ResetScreenTransform();
}  // namespace tovrane::core::test
