// The TP drawer and the floor drawer: a frame at the right-hand edge and a number ending 38
// pixels short of it.
#include <algorithm>
#include <cmath>

#include "battle/hud/status_drawers.h"
#include "core/graphic/matrices.h"
#include "core/scene/core.h"
#include "gui/widget/image_box.h"
#include "gui/widget/image_text.h"

namespace tovrane::Interface {
namespace {

constexpr std::int32_t kTpFrameImage = 1103;
constexpr std::int32_t kTpFont = 5;
constexpr std::int32_t kFloorFrameImage = 1105;
constexpr std::int32_t kFloorFont = 6;

// Both numbers end here, relative to their drawer.
D3DXVECTOR2 counter_number_position() { return {-38.0f, 24.0f}; }

// The TP within [0, max(maximum, 0)].
std::int32_t clamped_tp(const std::int32_t current, const std::int32_t maximum) {
  // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined when
  // its bounds are reversed. A current 120 of 100 gives 100; a maximum of -5 gives 0.
  return std::clamp(current, 0, std::max(maximum, 0));
}

// The fraction is cut off, so 45.9 shows as 45. Zero, negative values and NaN fail the comparison
// and give 0, which keeps them out of the conversion to unsigned, undefined for negative whole
// values and NaN.
std::uint32_t whole_tp(const double shown) { return shown > 0.0 ? static_cast<std::uint32_t>(std::trunc(shown)) : 0; }

}  // namespace

tp_drawer_t::tp_drawer_t(const std::weak_ptr<tp_drawer_t>& self, core::core_t& core, const std::int32_t current,
                         const std::int32_t maximum, const bool show)
    : widgets_drawer_t(self, core, draw_priority),
      frame(std::make_shared<widget::image_box_t>(kTpFrameImage, D3DXVECTOR2(0.0f, 0.0f), 0.0, 1.0f)),
      number(std::make_shared<widget::image_text_t>(kTpFont, counter_number_position(), opacity, 1.0f)) {
  // The drawer's origin lies at x 1280, y 10, so the number's offset of (-38, 24) puts it at
  // (1242, 34).
  matrix = graphic::make_translation_matrix(1280.0f, 10.0f);
  number->set_align(1, 1);
  add_child(frame);
  add_child(number);
  tp.set(clamped_tp(current, maximum), true);
  if (show) {
    number->set_number(whole_tp(tp.shown));
    update_loss();
  }
  // The TP drawer needs frames to step its shown figure towards the target. The floor drawer has
  // no such motion and does not join the advance list.
  if (const std::shared_ptr<tp_drawer_t> me = self.lock())
    core.advance_list().add(std::static_pointer_cast<advancer::node_t>(me));
}

void tp_drawer_t::set_tp(const std::int32_t current, const std::int32_t maximum) {
  const std::int32_t value = clamped_tp(current, maximum);
  // The old target has to be read before `set` overwrites it. Clamped values are compared, so a
  // feed of 120 of 100 after 100 of 100 counts as no change and leaves the widgets alone.
  const std::int32_t before = tp.target;
  tp.set(value, false);
  if (value == before) return;
  // A drawer made without show shows its number from its first feed on.
  if (!number->number()) number->set_number(whole_tp(tp.shown));
  update_loss();
}

void tp_drawer_t::advance(const advancer::state_t& state) {
  // `tp` is stepped in running frames only, so a paused scene freezes the figure, and the number
  // is rewritten only when the step reports true.
  if (state.running && tp.step(state.delta)) number->set_number(whole_tp(tp.shown));
}

// The frame goes to full alpha while the number takes the drawer's `opacity`; both the constructor
// and a changed feed come through here.
void tp_drawer_t::update_loss() {
  frame->set_alpha(1.0);
  number->set_alpha(opacity);
}

// A floor below 1 is raised to 1, so 0 and -3 both show as 1 and the later cast to unsigned never
// meets a negative value.
floor_drawer_t::floor_drawer_t(const std::weak_ptr<floor_drawer_t>& self, core::core_t& core,
                               const std::int32_t floor, const bool show)
    : widgets_drawer_t(self, core, draw_priority),
      frame(std::make_shared<widget::image_box_t>(kFloorFrameImage, D3DXVECTOR2(0.0f, 0.0f), 0.0, 1.0f)),
      number(std::make_shared<widget::image_text_t>(kFloorFont, counter_number_position(), 1.0, 1.0f)),
      floor_number(std::max(floor, 1)) {
  // The origin is 40 pixels below that of the TP drawer, which puts the number at (1242, 74).
  matrix = graphic::make_translation_matrix(1280.0f, 50.0f);
  number->set_align(1, 1);
  add_child(frame);
  add_child(number);
  // Without `show` both children are already attached, but the frame keeps its initial 0.0 and the
  // number is given no figure.
  if (!show) return;
  frame->set_alpha(1.0);
  number->set_number(static_cast<std::uint32_t>(floor_number)).set_alpha(1.0);
}

// pre_shared::make supplies the `self` argument that the constructor locks to join the advance
// list.
std::shared_ptr<tp_drawer_t> make_tp_drawer(core::core_t& core, const std::int32_t current, const std::int32_t maximum,
                                            const bool show) {
  return pre_shared::make<tp_drawer_t>(core, current, maximum, show);
}

std::shared_ptr<floor_drawer_t> make_floor_drawer(core::core_t& core, const std::int32_t floor_number,
                                                  const bool show) {
  return pre_shared::make<floor_drawer_t>(core, floor_number, show);
}

}  // namespace tovrane::Interface
