// Locaters: handles to named points of a puppet (a hand, a weapon tip) that answer where the
// point is now. A model locater holds its owner weakly and gives neutral answers once the owner
// has ended, so an effect that keeps one never keeps the puppet alive. The pointers returned
// point into the locater and stay valid until it is asked again or destroyed.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/d3dx/d3dx9_math.h"
#include "platform/d3dx/d3dx9_mesh.h"

namespace tovrane {
class CModel;
}

namespace tovrane::puppet {

class puppet_t;

class locater_t {
 public:
  locater_t() = default;
  locater_t(const locater_t&) = delete;
  locater_t& operator=(const locater_t&) = delete;
  virtual ~locater_t() = default;
  virtual const D3DXMATRIX* matrix() = 0;
  virtual const D3DXVECTOR3* position() = 0;
  virtual const D3DXVECTOR3* direction() = 0;
  virtual const D3DXVECTOR3* scale() = 0;
  virtual const D3DXQUATERNION* rotation() = 0;
  virtual const D3DXVECTOR3* translation() = 0;
  // Writes the three parts; false (and the neutral parts) when they cannot be had.
  virtual bool decompose(D3DXVECTOR3* scale, D3DXQUATERNION* rotation, D3DXVECTOR3* translation) = 0;
  virtual std::unique_ptr<locater_t> copy() const = 0;
};

// A point on a model: a frame of the model's hierarchy, valid while its owner lives (the puppet
// implementation for a puppet's points, the accessory for its own frames).
class model_locater_t final : public locater_t {
 public:
  // `model` (may be null) keeps the frames' model alive while the locater lives.
  model_locater_t(std::weak_ptr<const void> owner, D3DXFRAME* frame, std::shared_ptr<CModel> model = nullptr);

  const D3DXMATRIX* matrix() override;
  const D3DXVECTOR3* position() override;
  const D3DXVECTOR3* direction() override;
  const D3DXVECTOR3* scale() override;
  const D3DXQUATERNION* rotation() override;
  const D3DXVECTOR3* translation() override;
  bool decompose(D3DXVECTOR3* scale, D3DXQUATERNION* rotation, D3DXVECTOR3* translation) override;
  std::unique_ptr<locater_t> copy() const override;

  const std::shared_ptr<CModel>& model() const { return model_; }

 private:
  bool valid() const { return !owner_.expired() && frame_ != nullptr; }

  std::weak_ptr<const void> owner_;
  D3DXFRAME* frame_;
  std::shared_ptr<CModel> model_;
  D3DXVECTOR3 position_{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 direction_{0.0f, 0.0f, -1.0f};
  D3DXVECTOR3 scale_{1.0f, 1.0f, 1.0f};
  D3DXQUATERNION rotation_{0.0f, 0.0f, 0.0f, 1.0f};
  D3DXVECTOR3 translation_{0.0f, 0.0f, 0.0f};
};

// A locater of `frame` for `owner`, keeping `model` (may be null) alive.
std::unique_ptr<locater_t> make_model_locater(std::shared_ptr<CModel> model, D3DXFRAME* frame,
                                              std::weak_ptr<const void> owner);

// What the puppet hands its render callback around the drawing of its model.
class render_callback_param_t {
 public:
  render_callback_param_t(puppet_t* owner, bool before) : owner(owner), before(before) {}
  virtual ~render_callback_param_t() = default;
  puppet_t* owner;
  bool before;  // true before the drawing, false after it
};

class model_render_callback_param_t final : public render_callback_param_t {
 public:
  model_render_callback_param_t(puppet_t* owner, bool before, std::int32_t list, std::int32_t layer, std::uint32_t mask)
      : render_callback_param_t(owner, before), list(list), layer(layer), mask(mask) {}
  std::int32_t list;
  std::int32_t layer;
  std::uint32_t mask;
};

}  // namespace tovrane::puppet
