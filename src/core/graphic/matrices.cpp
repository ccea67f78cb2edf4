// The viewport made at first use, and aligned shared matrices.
#include "core/graphic/matrices.h"

#include "device/d3d/d3d_application.h"

namespace tovrane::graphic {
namespace {

struct alignas(16) aligned_matrix_t {
  D3DXMATRIX matrix;
};

}  // namespace

const std::shared_ptr<D3DVIEWPORT9>& shared_viewport() {
  // The initializer runs on the first call alone, so the size it finds then is kept when the
  // device or its back buffer changes later.
  static D3DVIEWPORT9 viewport = [] {
    const D3DApplication* const app = GetD3DApplication();
    const bool has_device = app && app->device;
    return D3DVIEWPORT9{0, 0,
                        has_device ? app->present_parameters.BackBufferWidth : DWORD{LogicalScreenWidth},
                        has_device ? app->present_parameters.BackBufferHeight : DWORD{LogicalScreenHeight}, 0.0f,
                        1.0f};
  }();
  // The viewport has static storage, so the deleter must do nothing.
  static const std::shared_ptr<D3DVIEWPORT9> holder(&viewport, [](D3DVIEWPORT9*) {});
  return holder;
}

std::shared_ptr<D3DXMATRIX> make_shared_matrix(const D3DXMATRIX& value) {
  const auto holder = std::make_shared<aligned_matrix_t>(aligned_matrix_t{value});
  // Shares ownership with the aligned block but points at the matrix inside it. Once the local
  // holder is gone the count is 1, which is what lets unshare_matrix write in place.
  return std::shared_ptr<D3DXMATRIX>(holder, &holder->matrix);
}

std::shared_ptr<D3DXMATRIX> make_translation_matrix(const float x, const float y) {
  // Handing out the identity itself, not an equal copy, keeps the pointer test for "no transform"
  // working.
  if (x == 0.0f && y == 0.0f) return shared_view_matrix();
  D3DXMATRIX translation;
  D3DXMatrixTranslation(&translation, x, y, 0.0f);
  return make_shared_matrix(translation);
}

// The result belongs to the handle and is valid while the handle keeps that matrix. Other owners
// go on seeing the old values after a copy.
D3DXMATRIX* unshare_matrix(std::shared_ptr<D3DXMATRIX>& matrix) {
  if (!matrix) matrix = make_shared_matrix(D3DXMATRIX{});
  else if (matrix.use_count() != 1) matrix = make_shared_matrix(*matrix);
  return matrix.get();
}

}  // namespace tovrane::graphic
