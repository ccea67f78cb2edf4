// The MP drawer: its number, its pips and the flash of a pip.
#include <algorithm>
#include <cmath>

#include "battle/hud/status_drawers.h"
#include "core/graphic/matrices.h"
#include "core/scene/core.h"
#include "gui/widget/image_box.h"
#include "gui/widget/image_text.h"

namespace tovrane::Interface {
namespace {

constexpr std::int32_t kMpFrameImage = 1101;
constexpr std::int32_t kMpEmptyPipImage = 1003;
constexpr std::int32_t kMpFullPipImage = 1004;
constexpr std::int32_t kMpFont = 11;

// Drops the fraction, so 7.9 shows as 7. Testing above zero first keeps negative values and NaN
// away from the unsigned conversion.
std::uint32_t whole_mp(const double shown) { return shown > 0.0 ? static_cast<std::uint32_t>(std::trunc(shown)) : 0; }

}  // namespace

mp_drawer_t::flasher_t::flasher_t(const std::weak_ptr<flasher_t>& self, core::core_t& core, widgets_drawer_t& drawer,
                                  const D3DXVECTOR2& position)
    : picture(std::make_shared<widget::image_box_t>(kMpFullPipImage, position, 1.0, 1.0f)) {
  drawer.add_child(picture);
  const std::shared_ptr<flasher_t> me = self.lock();
  core.advance_list().add(std::static_pointer_cast<advancer::node_t>(me));
  suicider::adopt(core.holder_list(), me);
}

void mp_drawer_t::flasher_t::advance(const advancer::state_t& state) {
  if (!state.running) return;
  elapsed += state.delta;
  // Written as a negation so that a NaN time also ends the flash. Past this point elapsed is below
  // lifetime, so p stays under 1.
  if (!(elapsed < lifetime)) {
    suicide();
    return;
  }
  // The square root makes the flash quick at first: after a quarter of the lifetime p is 0.5,
  // which gives scale 2.5 and alpha 0.5.
  const double p = std::sqrt(elapsed / lifetime);
  picture->set_scale(static_cast<float>(1.0 + 3.0 * p)).set_alpha(1.0 - p);
}

// Without show, the frame stays at alpha 0 and there are no pips or number until set_mp brings a
// changed value.
mp_drawer_t::mp_drawer_t(const std::weak_ptr<mp_drawer_t>& self, core::core_t& core, const std::int32_t current_mp,
                         const std::int32_t maximum_mp, const bool show)
    : widgets_drawer_t(self, core, draw_priority),
      frame(std::make_shared<widget::image_box_t>(kMpFrameImage, D3DXVECTOR2(0.0f, 0.0f), 0.0, 1.0f)),
      maximum(std::max(maximum_mp, 0)),
      number(std::make_shared<widget::image_text_t>(kMpFont, D3DXVECTOR2(82.0f, 23.0f), 1.0, 1.0f)) {
  matrix = graphic::make_translation_matrix(280.0f, 10.0f);
  // The maximum was raised to at least 0 in the initialisers, which std::clamp needs because its
  // upper bound may not lie below its lower one.
  current = std::clamp(current_mp, 0, maximum);
  number->set_align(0, 1);
  add_child(frame);
  add_child(number);
  mp.set(current, true);
  if (show) {
    number->set_number(static_cast<std::uint32_t>(current));
    rebuild_pips();
  }
  if (const std::shared_ptr<mp_drawer_t> me = self.lock())
    core.advance_list().add(std::static_pointer_cast<advancer::node_t>(me));
}

// Pips stand in two staggered rows: index 0 is at (109, 9), 1 at (120, 21) and 2 at (131, 9).
D3DXVECTOR2 mp_drawer_t::pip_position(const std::int32_t index) {
  return {static_cast<float>(109 + 11 * index), static_cast<float>(9 + 12 * (index % 2))};
}

// Also reveals the frame, which starts transparent. With current 3 and maximum 5, pips 0 to 2 are
// full and 3 and 4 empty; new pips take the present opacity so a rebuild during a loss does not
// brighten them.
void mp_drawer_t::rebuild_pips() {
  frame->set_alpha(1.0);
  pips.clear();
  for (std::int32_t i = 0; i < maximum; ++i) {
    const std::int32_t image = i < current ? kMpFullPipImage : kMpEmptyPipImage;
    pips.push_back(std::make_shared<widget::image_box_t>(image, pip_position(i), opacity, 1.0f));
    add_child(pips.back());
  }
}

void mp_drawer_t::set_mp(const std::int32_t current_mp, const std::int32_t maximum_mp, const bool animate) {
  const std::int32_t top = std::max(maximum_mp, 0);
  const std::int32_t value = std::clamp(current_mp, 0, top);
  const bool changed = value != current || top != maximum;
  current = value;
  maximum = top;
  // Comes before the early return, so the rolling number gets its target and the animate choice
  // even when the values are the same.
  mp.set(current, !animate);
  if (!changed) return;
  // A drawer made without show shows its number from its first feed on.
  if (!number->number()) number->set_number(whole_mp(mp.shown));
  // The pips jump to the new value at once, while the number may still be rolling towards it in
  // advance.
  rebuild_pips();
}

// The place comes from the index alone, not from the pip list. The flasher registers itself with
// the core and ends itself, so the result need not be kept.
void mp_drawer_t::mp_flash(const std::int32_t index, core::core_t& core) {
  pre_shared::make<flasher_t>(core, *this, pip_position(index));
}

void mp_drawer_t::advance(const advancer::state_t& state) {
  if (state.running && mp.step(state.delta)) number->set_number(whole_mp(mp.shown));
}

// The frame is left out: a loss dims only the pips and the number.
void mp_drawer_t::update_loss() {
  for (const std::shared_ptr<widget::image_box_t>& pip : pips) pip->set_alpha(opacity);
  number->set_alpha(opacity);
}

std::shared_ptr<mp_drawer_t> make_mp_drawer(core::core_t& core, const std::int32_t current, const std::int32_t maximum,
                                            const bool show) {
  return pre_shared::make<mp_drawer_t>(core, current, maximum, show);
}

}  // namespace tovrane::Interface
