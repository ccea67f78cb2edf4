// A unit's simplest figure outside the battle field's scene: one sprite or one model placed at a
// point of the screen (device pixels), with a scale and an opacity. The HUD's pop-up figure and
// the camp's unit figure are shapes; `interface_t::load_puppet` wraps one in a figure that can
// also bob (`puppet_ex`). Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/presentation/actor/actor_puppet.h"
#include "core/node/advancer.h"
#include "core/node/draw_node.h"
#include "core/node/render_node.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane {
class CModel;
class ISprite;
}  // namespace tovrane

namespace tovrane::core {
class core_t;
class has_3d_t;
}  // namespace tovrane::core

namespace tovrane::Interface {

struct actorinf_t;

// Where a shape is shown from: 1 sizes a model figure by 1.4, every other value by 2.15.
using shape_from = std::int32_t;

// Draw priorities of sprite shapes: the ones `make_shape` makes and the figures of `load_puppet`.
inline constexpr draw::priority_id shape_sprite_priority = static_cast<draw::priority_id>(0x7FFF8006);
inline constexpr draw::priority_id puppet_sprite_priority = static_cast<draw::priority_id>(0x7FFF8011);

inline constexpr std::int32_t shape_model = 'M';
inline constexpr std::int32_t shape_sprite = 'S';

class shape_t {
 public:
  // Device pixels.
  virtual void set_position(float x, float y) = 0;
  // A factor on the shape's base scale.
  virtual void set_scale(float s) = 0;
  // Opacity 0 to 1.
  virtual void set_alpha(double a) = 0;
  virtual ~shape_t() = default;
};

// Opacity 0 to 1 as a byte, rounded and clamped (NaN gives 0).
std::int32_t alpha_byte(double a);

class sprite_shape_t : public draw::node_t, public shape_t {
 public:
  // Loads the record's sprite and plays its standing animation; drawn at `priority` once listed.
  sprite_shape_t(const actorinf_t& record, draw::priority_id priority);
  ~sprite_shape_t() override;

  void set_position(float x, float y) override;
  void set_scale(float s) override;
  void set_alpha(double a) override;
  void draw(const draw::state_t& state) override;

  // Null when the sprite data could not be loaded.
  ISprite* sprite() const { return sprite_; }
  float base_scale() const { return base_scale_; }

 private:
  ISprite* sprite_ = nullptr;  // owned
  float base_scale_;
};

class model_shape_t : public render::node_t, public shape_t {
 public:
  // Loads the record's model (none when it fails); rendered once listed.
  model_shape_t(const actorinf_t& record, shape_from from);
  // Takes over one reference of `model` (may be null).
  model_shape_t(CModel* model, const actorinf_t& record, shape_from from);
  ~model_shape_t() override;

  void set_position(float x, float y) override;
  void set_scale(float s) override;
  void set_alpha(double a) override;
  // Faces the camera at the shape's screen point, sized by the screen distance of 64 logical
  // pixels there; gives the model a new world matrix or alpha only when they changed. Also run
  // when the scene prepares its frame, before the scene draws the model.
  void prepare(const render::state_t& state) override;
  void render(const render::state_t& state) override;

  CModel* model = nullptr;  // one reference
  float x = 0.0f, y = 0.0f;
  float tilt = 0.0f;  // about the X axis, radians
  float scale = 1.0f;
  float base_scale;
  std::int32_t alpha = 255;
  std::int32_t applied_alpha = 255;
  D3DXMATRIX world{};
  shape_from from;

 protected:
  // What the render step hands the model.
  virtual void give_world(const D3DXMATRIX& matrix);
  virtual void give_alpha(std::int32_t value);
  virtual void refresh();

 private:
  // The world matrix for the current view; false when the view or its projection cannot be
  // inverted, or without a device.
  bool place_in_view(D3DXMATRIX& placed) const;
};

// A shape made into a figure: placed, scaled and faded once, and bobbing 5 logical pixels at
// 2 radians a second when it joined an advance list.
class puppet_ex : public advancer::node_t, public puppet_t {
 public:
  puppet_ex(std::shared_ptr<shape_t> shape, const D3DXVECTOR2& position, float size, double alpha);

  void advance(const advancer::state_t& state) override;
  void set_alpha(double alpha) override;

  std::shared_ptr<shape_t> shape;
  float x, y;
  double phase = 0.0;
};

// The record's shape: a model shape for 'M' (empty without a 3D part), a sprite shape drawn at
// `shape_sprite_priority` for 'S', else empty. The caller sets the position, scale and alpha.
std::shared_ptr<shape_t> make_shape(core::core_t& core, core::has_3d_t* scene3d, const actorinf_t& record,
                                    shape_from from);

}  // namespace tovrane::Interface
