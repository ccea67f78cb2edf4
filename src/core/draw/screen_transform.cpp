// Making the screen transform: scale to the rectangle's size, then move to its corner, in
// 32-bit floats.
#include "core/draw/screen_transform.h"

#include "core/graphic/matrices.h"
#include "device/d3d/shell_globals.h"

namespace tovrane::core {
namespace {

// Builds the logical-to-client matrix on first use from the screen rectangle of that moment and
// hands out the same one afterwards. It starts from a shared matrix and takes a private copy only
// when a scale or an offset is needed.
std::shared_ptr<D3DXMATRIX> g_transform;  // empty until made

std::shared_ptr<D3DXMATRIX> MakeScreenTransform(const RECT& screen) {
  std::shared_ptr<D3DXMATRIX> transform = graphic::shared_view_matrix();
  const float scale_x = (static_cast<float>(screen.right) - static_cast<float>(screen.left)) / 1280.0f;
  const float scale_y = (static_cast<float>(screen.bottom) - static_cast<float>(screen.top)) / 720.0f;
  if (scale_x != 1.0f || scale_y != 1.0f) {
    // Writing through the shared pointer directly would change the matrix for its other holders.
    D3DXMATRIX* const matrix = graphic::unshare_matrix(transform);
    D3DXMATRIX scaling;
    D3DXMatrixScaling(&scaling, scale_x, scale_y, 1.0f);
    D3DXMatrixMultiply(matrix, matrix, &scaling);
  }
  if (screen.left != 0 || screen.top != 0) {
    D3DXMATRIX* const matrix = graphic::unshare_matrix(transform);
    D3DXMATRIX translation;
    D3DXMatrixTranslation(&translation, static_cast<float>(screen.left), static_cast<float>(screen.top), 0.0f);
    // The offset is multiplied in after the scale, so it is not scaled itself: for a 1920 x 1080
    // rectangle at (100, 50), the point (640, 360) becomes (960, 540) and then (1060, 590).
    D3DXMatrixMultiply(matrix, matrix, &translation);
  }
  return transform;
}

}  // namespace

const std::shared_ptr<D3DXMATRIX>& screen_transform() {
  if (!g_transform) g_transform = MakeScreenTransform(ShellGlobals().ScreenRect);
  return g_transform;
}

}  // namespace tovrane::core

namespace tovrane::core::test {

void ResetScreenTransform() { core::g_transform.reset(); }

}  // namespace tovrane::core::test
