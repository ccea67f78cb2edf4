// The pop-ups: the motion records, the two shapes, the pop-up node, the exclamation mark and the
// cockpit's ways to them.
#include "battle/hud/popups.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "app/shell_state.h"
#include "battle/hud/cockpit.h"
#include "battle/presentation/actor/actor.h"
#include "battle/presentation/facade/interface.h"
#include "battle/presentation/overlays/screen_point.h"
#include "battle/presentation/tables/presentation_tables.h"
#include "core/node/pre_shared.h"
#include "core/scene/core.h"
#include "core/sound/sound_player.h"
#include "data/config/bt_config.h"
#include "data/info/unit_records.h"
#include "device/d3d/shell_globals.h"
#include "gui/widget/image_box.h"

namespace tovrane::Interface {
namespace {

// Turns a cockpit request into a short-lived picture or figure above a battle cell and carries it
// through its whole life. A request is recorded, its picture or actor's figure is found, and a
// node is made that puts itself in the core's lists, so the caller can drop the returned pointer.
// Advancing the node adds up running time and projects the cell again, from which position, growth
// and opacity follow as plain functions of the elapsed seconds. At the end of its life a node
// first lets go of its picture and then removes itself, and nothing may touch its members after
// that.
constexpr double popup_exponent = 0.2;  // a fast start and a soft arrival
constexpr std::int32_t popup_scale_entry = 82;
constexpr double exclamation_life = 1.0;
constexpr float exclamation_lift = 100.0f;

std::string popup_cell_text(const horizontal_t<int> cell) {
  return std::to_string(cell.x) + "," + std::to_string(cell.y);
}

// The motion record of an item pop-up's kind.
const POP_ANY::pop_motion_t& item_popup_motion(const std::int32_t kind) {
  // The numbers do not follow the records' letters: 2 gives C and 3 gives B. Kind 1 and unknown
  // kinds share the short record E.
  switch (kind) {
    case 0: return POP_ANY::motion_a;
    case 2: return POP_ANY::motion_c;
    case 3: return POP_ANY::motion_b;
    case 4: return POP_ANY::motion_d;
    default: return POP_ANY::motion_e;
  }
}

std::shared_ptr<widget::image_box_t> popup_picture(core::core_t& core, const std::int32_t image,
                                                   const draw::priority_id priority, const float scale) {
  auto picture = std::make_shared<widget::image_box_t>(image, D3DXVECTOR2(0.0f, 0.0f), 0.0, scale);
  picture->set_priority(1.0f, priority);
  core.draw_list().add(picture);
  return picture;
}

}  // namespace

D3DXVECTOR2 cell_on_screen(const horizontal_t<int> cell) {
  // Two steps: the projection answers in device pixels, and the logical conversion then undoes the
  // display scale, so callers can add offsets in logical pixels.
  const screen_point_t point = project_to_screen(cell_to_world(cell.x, cell.y));
  return D3DXVECTOR2(logical_x(point.pixel.x), logical_y(point.pixel.y));
}

namespace POP_ANY {

// The hold ends 0.33 s before the end, worked out in doubles.
const pop_motion_t motion_a{0.5, 2.5 - 0.33, 2.5, 1.4, -75.0f, -75.0f, 0.6, 0.25f, 1.0f};
const pop_motion_t motion_b{0.5, 2.5 - 0.33, 2.5, 1.4, -75.0f, -100.0f, 0.6, 0.25f, 1.0f};
// Equal start and end scales mean no growth, so the 0.6 s growth time has no effect here. The
// fade-in end of 0 makes it opaque from its first moment.
const pop_motion_t motion_c{0.0, 0.7 - 0.33, 0.7, 0.4, -75.0f, -75.0f, 0.6, 0.66f, 0.66f};
const pop_motion_t motion_d{0.5, 2.5 - 0.33, 2.5, 1.4, -40.0f, -100.0f, 0.6, 0.25f, 1.0f};
const pop_motion_t motion_e{0.5, 1.25 - 0.33, 1.25, 0.9, -75.0f, -75.0f, 0.6, 0.25f, 1.0f};

image_shape_t::image_shape_t(core::core_t& core, const std::int32_t image)
    : picture(popup_picture(core, image, popup_picture_priority, 1.0f)) {
  picture->set_round(false);
}

void image_shape_t::set_position(const float x, const float y) { picture->set_position(D3DXVECTOR2(x, y)); }
void image_shape_t::set_scale(const float s) { picture->set_scale(s); }
void image_shape_t::set_alpha(const double a) { picture->set_alpha(a); }

shape_ex::shape_ex(std::shared_ptr<shape_t> inner, const float factor) : inner(std::move(inner)), factor(factor) {}

void shape_ex::set_position(const float x, const float y) {
  // The inner shape takes device pixels, so the display scale and the screen's corner are applied
  // here. With scale 1.5 and a left edge of 0, logical x 100 becomes 150.
  const auto scale = static_cast<float>(ShellState().screen_scale);
  const RECT& screen = ShellGlobals().ScreenRect;
  inner->set_position(scale * x + static_cast<float>(screen.left), scale * y + static_cast<float>(screen.top));
}

// The motion's scale multiplies the fixed factor instead of replacing it, so growth keeps the
// proportions of the actor's record.
void shape_ex::set_scale(const float s) { inner->set_scale(s * factor); }
void shape_ex::set_alpha(const double a) { inner->set_alpha(a); }

std::shared_ptr<shape_ex> make_actor_popup_shape(core::core_t& core, core::has_3d_t* const scene3d,
                                                 const std::int32_t actor_id) {
  const actorinf_t* const record = find_actorinf(actor_id);
  // Both empty returns come before a pop-up node exists, so a look that cannot be shown leaves
  // nothing behind in the core's lists.
  if (record == nullptr || (record->shape() != shape_model && record->shape() != shape_sprite)) return nullptr;
  std::shared_ptr<shape_t> inner = make_shape(core, scene3d, *record, 2);
  if (!inner) return nullptr;
  const float factor = record->popup_scale() * record->size() * static_cast<float>(ShellState().screen_scale) *
                       btconfig_float(popup_scale_entry, 0.5f);
  return std::make_shared<shape_ex>(std::move(inner), factor);
}

// The motion is kept by reference, so the record must outlive the pop-up; the five constant
// records do. The shape must not be empty, since the constructor uses it at once.
pop_any_t::pop_any_t(const std::weak_ptr<pop_any_t>& self, core::core_t& core, const horizontal_t<int> cell,
                     const pop_motion_t& motion, std::shared_ptr<shape_t> shape)
    : advancer::node_t(0), world(cell_to_world(cell.x, cell.y)), motion(motion), shape(std::move(shape)) {
  // A record without growth gets its scale here once, because update() leaves the scale alone when
  // both ends are equal. The member needs this->, as the parameter of the same name has already
  // been moved from.
  if (motion.start_scale == motion.end_scale) this->shape->set_scale(motion.start_scale);
  const std::shared_ptr<pop_any_t> me = self.lock();
  core.advance_list().add(std::static_pointer_cast<advancer::node_t>(me));
  suicider::adopt(core.holder_list(), me);
  update(0.0);
}

void pop_any_t::advance(const advancer::state_t& state) {
  // Written as a negated comparison so that a NaN delta is turned away along with zero and
  // negative ones, and elapsed stays a usable number.
  if (!state.running || !(state.delta > 0.0)) return;
  elapsed += state.delta;
  if (elapsed < motion.end) {
    update(elapsed);
    return;
  }
  shape.reset();  // leaves the draw list
  suicide();      // may destroy this pop-up
}

// Expects a time from 0 up to, but not including, the record's end; advance() keeps to that, so
// the fade never goes below 0.
void pop_any_t::update(const double e) {
  const screen_point_t point = project_to_screen(world);
  const float x = logical_x(point.pixel.x), y = logical_y(point.pixel.y);
  // A rise time of 0 counts as already arrived, which avoids dividing by zero. Because of the
  // exponent a tenth of the rise time already covers about 63 % of the way.
  const double t = motion.rise_time == 0.0 ? 1.0 : std::clamp(e / motion.rise_time, 0.0, 1.0);
  shape->set_position(x, y + motion.y0 + motion.rise * static_cast<float>(std::pow(t, popup_exponent)));
  if (motion.start_scale != motion.end_scale) {
    const double u = motion.scale_time == 0.0 ? 1.0 : e / motion.scale_time;
    const double low = std::min(motion.start_scale, motion.end_scale);
    const double high = std::max(motion.start_scale, motion.end_scale);
    // Growth is linear in v and then bent by the exponent, so the drawn scale is not the record's
    // own start value. From 0.25 to 1 it begins at about 0.76, and halfway v is 0.625 and the
    // scale about 0.91. The clamp holds the end scale once the growth time has passed, and sorting
    // the bounds lets a record shrink as well.
    const double v = std::clamp(motion.start_scale + (motion.end_scale - motion.start_scale) * u, low, high);
    shape->set_scale(static_cast<float>(std::pow(v, popup_exponent)));
  }
  double alpha = 1.0;
  // A fade-in end of 0 never enters this branch, as elapsed time is not negative, so there is no
  // division by zero. The fade-out is linear: in record A, 2.335 s lies halfway between 2.17 and
  // 2.5 and gives 0.5.
  if (e < motion.fade_in_end) alpha = std::pow(e / motion.fade_in_end, popup_exponent);
  else if (e >= motion.hold_end)
    alpha = motion.end == motion.hold_end ? 0.0 : 1.0 - (e - motion.hold_end) / (motion.end - motion.hold_end);
  shape->set_alpha(alpha);
}

std::shared_ptr<pop_any_t> pop_any(core::core_t& core, const horizontal_t<int> cell, const pop_motion_t& motion,
                                   std::shared_ptr<shape_t> shape) {
  // The pre-shared maker hands the constructor a weak pointer that can already be locked, which
  // the constructor needs to join the core's lists.
  return pre_shared::make<pop_any_t>(core, cell, motion, std::move(shape));
}

}  // namespace POP_ANY

pop_exclamation_t::pop_exclamation_t(const std::weak_ptr<pop_exclamation_t>& self, core::core_t& core,
                                     const horizontal_t<int> cell)
    : advancer::node_t(0), picture(popup_picture(core, exclamation_image, exclamation_priority, 0.25f)), cell(cell) {
  const std::shared_ptr<pop_exclamation_t> me = self.lock();
  core.advance_list().add(std::static_pointer_cast<advancer::node_t>(me));
  suicider::adopt(core.holder_list(), me);
  // Placing it for time 0 gives alpha 0 and the flattest height before the first frame, so the
  // picture is not seen at its default place.
  update(0.0);
  sound::play(u"sc701", 1.0f, 0.0f);
}

void pop_exclamation_t::advance(const advancer::state_t& state) {
  if (!state.running) return;
  elapsed += state.delta;
  if (elapsed < exclamation_life) {
    update(elapsed);
    return;
  }
  picture.reset();
  suicide();  // may destroy the exclamation
}

void pop_exclamation_t::update(const double t) {
  const D3DXVECTOR2 at = cell_on_screen(cell);
  picture->set_position(D3DXVECTOR2(at.x, at.y - exclamation_lift));
  double alpha = 1.0;
  if (t < 0.1) alpha = t / 0.1;
  else if (t > 0.9) alpha = 1.0 - (t - 0.9) / 0.1;
  // The clamp absorbs rounding at the ends of the two tenth-second fades.
  picture->set_alpha(std::clamp(alpha, 0.0, 1.0));
  // The vertical squash: up from a flat line, a dip to 95 % and back to full height.
  double squash;
  // The stages meet without a jump: 0.05 at 0 s, 1 at 0.15 s, 0.975 at 0.2 s, 0.95 at 0.25 s and 1
  // again from 0.35 s. The bounds are float constants widened to double, so they equal the values
  // used in the sums exactly.
  if (t < 0.15) squash = std::clamp(t / 0.15 * 0.95f + 0.05f, double{0.05f}, 1.0);
  else if (t < 0.25) squash = std::clamp(1.0 - (t - 0.15) / 0.1 * 0.05f, double{0.95f}, 1.0);
  else squash = std::clamp(0.95f + (t - 0.25) / 0.1 * 0.05f, double{0.95f}, 1.0);
  // Width keeps the base scale while height alone is squashed.
  picture->set_scale(D3DXVECTOR2(base_scale, base_scale * static_cast<float>(squash)));
}

void cockpit_t::pop_item(const std::int32_t item, const horizontal_t<int> cell, const std::int32_t style) {
  // Recorded before the lookup, so a request for an unknown item is still noted although nothing
  // pops up.
  record_cockpit_call("pop_item " + std::to_string(item) + " " + popup_cell_text(cell) + " " + std::to_string(style));
  const info::unitinf_t* const record = info::unitinf_find(item);
  if (record == nullptr) return;
  const std::int32_t code = record->category();  // the item's picture code, 0 for none
  // Code 0 must stay 0: adding the bit would turn "no picture" into a picture code. The pop-up is
  // made in either case.
  const std::int32_t image = code != 0 ? code | item_picture_bit : 0;
  POP_ANY::pop_any(*core, cell, item_popup_motion(style), std::make_shared<POP_ANY::image_shape_t>(*core, image));
}

void cockpit_t::pop_exclamation(const horizontal_t<int> position) {
  record_cockpit_call("pop_exclamation " + popup_cell_text(position));
  pre_shared::make<pop_exclamation_t>(*core, position);
}

void cockpit_t::pop_picture(const std::int32_t image, const horizontal_t<int> position) {
  record_cockpit_call("pop_picture " + std::to_string(image) + " " + popup_cell_text(position));
  POP_ANY::pop_any(*core, position, POP_ANY::motion_a, std::make_shared<POP_ANY::image_shape_t>(*core, image));
}

void cockpit_t::pop_actor(const std::int32_t actor_id, const horizontal_t<int> position) {
  record_cockpit_call("pop_actor " + std::to_string(actor_id) + " " + popup_cell_text(position));
  std::shared_ptr<POP_ANY::shape_ex> shape = POP_ANY::make_actor_popup_shape(*core, owner->scene3d, actor_id);
  // The shape is made first because it may be empty; then no node is created.
  if (shape) POP_ANY::pop_any(*core, position, POP_ANY::motion_b, std::move(shape));
}

}  // namespace tovrane::Interface
