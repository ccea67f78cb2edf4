// Decomposing a draw state's transform and choosing the filter a node draws with.
#include "core/node/draw_state.h"

#include <cmath>

#include "core/graphic/matrices.h"

namespace tovrane::draw {
namespace {

// 2 pi as the float the angle is wrapped with.
constexpr float kFullTurn = 6.2831854820251465f;

// Exact comparison without tolerance: 1.0001 on the diagonal or a NaN anywhere makes it false,
// while -0.0 passes as zero.
bool IsIdentity(const D3DXMATRIX& m) {
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      if (m.m[row][column] != (row == column ? 1.0f : 0.0f)) return false;
    }
  }
  return true;
}

// The rotation's angle, wrapped into [0, 2 pi).
float WrappedAngle(D3DXQUATERNION rotation) {
  // The axis and angle are defined for a unit quaternion only; `rotation` is a copy, so the
  // caller's value stays as it was.
  if (D3DXQuaternionLengthSq(&rotation) != 1.0f) D3DXQuaternionNormalize(&rotation, &rotation);
  D3DXVECTOR3 axis;
  float angle = 0.0f;
  D3DXQuaternionToAxisAngle(&rotation, &axis, &angle);
  angle = std::fmod(angle, kFullTurn);
  // `fmod` keeps the sign of its input, so a negative remainder needs one more turn: -1.5708
  // becomes 4.7124.
  if (angle < 0.0f) angle += kFullTurn;
  return angle;
}

}  // namespace

bool decompose(const std::shared_ptr<D3DXMATRIX>& transform, D3DXVECTOR3* const scale,
               D3DXQUATERNION* const rotation, D3DXVECTOR3* const translation) {
  if (transform.get() == graphic::shared_view_matrix().get()) {
    *scale = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
    *rotation = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
    *translation = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    return true;
  }
  // Null or a matrix that cannot be decomposed gives false; the outputs must not be read then.
  return transform && SUCCEEDED(D3DXMatrixDecompose(scale, rotation, translation, transform.get()));
}

chosen_filter_t choose_filter(const std::int32_t requested, const std::int32_t current,
                              std::shared_ptr<D3DXMATRIX>& transform) {
  if (requested != 0) return {current, requested};
  // Point is 1 and linear 2, so the better filters, which have higher values, stay as well.
  if (current >= D3DTEXF_LINEAR) return {current, current};
  const std::shared_ptr<D3DXMATRIX>& identity = graphic::shared_view_matrix();
  if (transform.get() == identity.get()) return {current, D3DTEXF_POINT};
  if (transform && IsIdentity(*transform)) {
    // Only the caller's pointer changes, not the matrix it pointed to; later pointer tests down
    // the tree then take the short path.
    transform = identity;
    return {current, D3DTEXF_POINT};
  }
  D3DXVECTOR3 scale, translation;
  D3DXQUATERNION rotation;
  // The decomposition must stay first, as the other tests read its outputs. A pure move by (10, 5)
  // has scale 1 and angle 0 and gives point; a scale of 2, or a failed decomposition, gives
  // linear.
  const bool unscaled_and_unrotated = decompose(transform, &scale, &rotation, &translation) && scale.x == 1.0f &&
                                      scale.y == 1.0f && scale.z == 1.0f && WrappedAngle(rotation) == 0.0f;
  return {current, unscaled_and_unrotated ? D3DTEXF_POINT : D3DTEXF_LINEAR};
}

}  // namespace tovrane::draw
