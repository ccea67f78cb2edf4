// Pop-ups: small pictures that rise out of a cell of the battle floor, grow, hold and fade away,
// drawn in 2D at the screen point of their cell, which is projected again every frame so that
// they follow the camera. A pop-up node moves a shape (a picture, or a small copy of an actor's
// figure) along one of five constant motion records; the exclamation mark has a node of its
// own. Nothing keeps a reference to them: each ends by itself, or with the core. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/presentation/shapes/shapes.h"
#include "battle/stratum/grid_types.h"
#include "core/node/advancer.h"
#include "core/node/suicider.h"
#include "platform/d3dx/d3dx9_math_types.h"

namespace tovrane::core {
class core_t;
}

namespace tovrane::widget {
class image_box_t;
}

namespace tovrane::Interface {

// Image codes of the pop-ups' pictures; an item's picture is its picture code with this bit.
inline constexpr std::int32_t exclamation_image = 1011;
inline constexpr std::int32_t popup_mark_image = 1014;
inline constexpr std::int32_t first_numbered_mark_image = 1015;
inline constexpr std::int32_t item_picture_bit = 0x200000;

inline constexpr draw::priority_id exclamation_priority = static_cast<draw::priority_id>(0x7fff8005);
inline constexpr draw::priority_id popup_picture_priority = static_cast<draw::priority_id>(0x7fff8006);

// A cell's floor point (height 0) on the logical screen, projected with the view of the last 3D
// draw; NaN for a missing component.
D3DXVECTOR2 cell_on_screen(horizontal_t<int> cell);

namespace POP_ANY {

// How a pop-up moves: its alpha timeline (fade-in end, hold end, end: its life), its rise
// (y0 and rise in logical pixels, negative upwards) and its growth.
struct pop_motion_t {
  double fade_in_end, hold_end, end;
  double rise_time;
  float y0, rise;
  double scale_time;
  float start_scale, end_scale;
};

// The records: A a picture, B an actor's figure rising higher, C a quick one that neither grows
// nor fades in, D one starting lower, E a short one. The fade-out lasts the last 0.33 s.
extern const pop_motion_t motion_a, motion_b, motion_c, motion_d, motion_e;

// A picture by image code at priority 0x7fff8006, moving by fractions of a pixel.
class image_shape_t final : public shape_t {
 public:
  image_shape_t(core::core_t& core, std::int32_t image);

  void set_position(float x, float y) override;  // logical pixels
  void set_scale(float s) override;
  void set_alpha(double a) override;

  std::shared_ptr<widget::image_box_t> picture;
};

// An actor's own shape placed by logical pixels and scaled by its record's pop-up scale and
// size, the display scale and battle configuration entry 82 (0.5 when absent).
class shape_ex final : public shape_t {
 public:
  shape_ex(std::shared_ptr<shape_t> inner, float factor);

  void set_position(float x, float y) override;  // logical pixels
  void set_scale(float s) override;
  void set_alpha(double a) override;

  std::shared_ptr<shape_t> inner;
  float factor;
};

// The figure of btActor look `actor_id` for a pop-up, or empty (no record, a look that is no
// model or sprite, or a model without a 3D part).
std::shared_ptr<shape_ex> make_actor_popup_shape(core::core_t& core, core::has_3d_t* scene3d, std::int32_t actor_id);

class pop_any_t final : public advancer::node_t, public suicider::node_t {
 public:
  // Placed and faded for elapsed time 0 before its first frame; joins the core's lists.
  pop_any_t(const std::weak_ptr<pop_any_t>& self, core::core_t& core, horizontal_t<int> cell,
            const pop_motion_t& motion, std::shared_ptr<shape_t> shape);

  // Frames with time go on; at the record's end it removes itself with its shape.
  void advance(const advancer::state_t& state) override;
  void update(double e);

  D3DXVECTOR3 world;
  const pop_motion_t& motion;
  std::shared_ptr<shape_t> shape;
  double elapsed = 0.0;
};

std::shared_ptr<pop_any_t> pop_any(core::core_t& core, horizontal_t<int> cell, const pop_motion_t& motion,
                                   std::shared_ptr<shape_t> shape);

}  // namespace POP_ANY

// The exclamation mark: springs up 100 logical pixels above its cell, flat to full height in
// 0.15 s, dips to 95 % at 0.25 s, settles at 0.35 s and is gone after a second; "sc701" once.
class pop_exclamation_t final : public suicider::node_t, public advancer::node_t {
 public:
  pop_exclamation_t(const std::weak_ptr<pop_exclamation_t>& self, core::core_t& core, horizontal_t<int> cell);

  void advance(const advancer::state_t& state) override;
  void update(double t);

  std::shared_ptr<widget::image_box_t> picture;
  float base_scale = 0.25f;
  horizontal_t<int> cell;
  double elapsed = 0.0;
};

}  // namespace tovrane::Interface
