/*
 * Answers where a model's frame is by reading the frame's combined matrix anew at each call. Every
 * query goes through `matrix`, which checks the owner and falls back to identity, so the derived
 * answers turn neutral together once the owner has ended. Results other than the matrix are kept
 * in members, which gives the returned pointers something lasting to point to.
 */
#include <utility>

#include "field/model/model.h"
#include "puppet/locaters/locater.h"
#include "device/objects/d3d_object.h"

namespace tovrane::puppet {
namespace {

const D3DXMATRIX& identity() {
  static const D3DXMATRIX matrix(1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, 1.0f);
  return matrix;
}

}  // namespace

model_locater_t::model_locater_t(std::weak_ptr<const void> owner, D3DXFRAME* frame, std::shared_ptr<CModel> model)
    : owner_(std::move(owner)), frame_(frame), model_(std::move(model)) {}

const D3DXMATRIX* model_locater_t::matrix() {
  // Tests the owner before the frame is touched, as the frame pointer itself cannot tell whether
  // its frame still exists.
  if (!valid()) return &identity();
  // Points into the frame, not at a copy, so it shows later changes to the frame. The cast
  // requires every frame handed to a locater to be a `D3DObjectFrame`.
  return &static_cast<D3DObjectFrame*>(frame_)->combined;
}

const D3DXVECTOR3* model_locater_t::position() {
  const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
  // Transforming the origin leaves just the matrix's translation: a fourth row of (5, 2, 0, 1)
  // gives (5, 2, 0).
  D3DXVec3TransformCoord(&position_, &origin, matrix());
  return &position_;
}

const D3DXVECTOR3* model_locater_t::direction() {
  const D3DXVECTOR3 forward(0.0f, 0.0f, -1.0f);
  // The normal transform leaves out translation but keeps scale, so the result is not a unit
  // vector in general: under a uniform scale of 2 the length is 2.
  D3DXVec3TransformNormal(&direction_, &forward, matrix());
  return &direction_;
}

const D3DXVECTOR3* model_locater_t::scale() {
  D3DXQUATERNION rotation;
  D3DXVECTOR3 translation;
  // All three parts come out together; the two not asked for go to locals, so the members behind
  // `rotation` and `translation` keep their values.
  decompose(&scale_, &rotation, &translation);
  return &scale_;
}

const D3DXQUATERNION* model_locater_t::rotation() {
  D3DXVECTOR3 scale, translation;
  decompose(&scale, &rotation_, &translation);
  return &rotation_;
}

const D3DXVECTOR3* model_locater_t::translation() {
  D3DXVECTOR3 scale;
  D3DXQUATERNION rotation;
  decompose(&scale, &rotation, &translation_);
  return &translation_;
}

bool model_locater_t::decompose(D3DXVECTOR3* scale, D3DXQUATERNION* rotation, D3DXVECTOR3* translation) {
  // A matrix that cannot be decomposed ends like an expired owner: all three outputs are
  // overwritten, so no partial result remains.
  if (valid() && SUCCEEDED(D3DXMatrixDecompose(scale, rotation, translation, matrix()))) return true;
  *scale = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
  *rotation = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
  *translation = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
  return false;
}

std::unique_ptr<locater_t> model_locater_t::copy() const {
  // The twin shares the owner and model references but has its own result members, so asking one
  // locater does not change what the other's pointers show.
  auto twin = std::make_unique<model_locater_t>(owner_, frame_, model_);
  twin->position_ = position_;
  twin->direction_ = direction_;
  twin->scale_ = scale_;
  twin->rotation_ = rotation_;
  twin->translation_ = translation_;
  return twin;
}

std::unique_ptr<locater_t> make_model_locater(std::shared_ptr<CModel> model, D3DXFRAME* frame,
                                              std::weak_ptr<const void> owner) {
  return std::make_unique<model_locater_t>(std::move(owner), frame, std::move(model));
}

}  // namespace tovrane::puppet
