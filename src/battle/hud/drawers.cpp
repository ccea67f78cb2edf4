// The drawers' registration, moves and glide.
#include "battle/hud/drawers.h"

#include <algorithm>
#include <cmath>

#include "core/graphic/matrices.h"
#include "core/scene/core.h"

namespace tovrane::Interface {

// Registers drawers with their scene core and moves the movable ones. A drawer joins the lists
// only if its `self` pointer can already be locked during construction. move_to records where to
// go, and glide_step carries that out on running frames by rewriting the bone matrix. `position`
// holds the latest target while the glide holds the point actually shown, so the two differ during
// a move.
widgets_drawer_t::widgets_drawer_t(const std::weak_ptr<widgets_drawer_t>& self, core::core_t& core,
                                   const draw::priority_id priority)
    : has_children_t(priority), core(&core) {
  if (const std::shared_ptr<widgets_drawer_t> me = self.lock()) core.draw_list().add(me);
}

movable_widgets_drawer_t::movable_widgets_drawer_t(const std::weak_ptr<movable_widgets_drawer_t>& self,
                                                   core::core_t& core, const D3DXVECTOR2& position)
    : widgets_drawer_t(self, core, draw_priority), position(position) {
  place_at(position.x, position.y);
  if (const std::shared_ptr<movable_widgets_drawer_t> me = self.lock())
    core.advance_list().add(std::static_pointer_cast<advancer::node_t>(me));
}

void movable_widgets_drawer_t::place_at(const double x, const double y) {
  matrix = graphic::make_translation_matrix(static_cast<float>(x), static_cast<float>(y));
}

void movable_widgets_drawer_t::move_to(const D3DXVECTOR2& target, const bool immediate, const bool suicide_when_done) {
  if (immediate) {
    position = target;
    place_at(target.x, target.y);
    // A glide of zero length: the next running step finds distance 0 and removes the drawer there,
    // not inside the caller's move_to.
    if (suicide_when_done) glide = glide_t{target.x, target.y, target.x, target.y, true};
    else glide.reset();
    return;
  }
  // With the removal flag set the move must go on even at the target, since only a glide can carry
  // the flag to glide_step.
  if (target.x == position.x && target.y == position.y && !suicide_when_done) return;
  if (glide) {
    glide->target_x = target.x;
    glide->target_y = target.y;
    glide->suicide_when_done = suicide_when_done;
  } else {
    // Without a glide the drawer is shown where its last move put it.
    glide = glide_t{position.x, position.y, target.x, target.y, suicide_when_done};
  }
  position = target;
}

void movable_widgets_drawer_t::advance(const advancer::state_t& state) { glide_step(state); }

void movable_widgets_drawer_t::glide_step(const advancer::state_t& state) {
  if (!state.running || !glide) return;
  const double dx = glide->target_x - glide->x, dy = glide->target_y - glide->y;
  if (std::sqrt(dx * dx + dy * dy) <= 1.0) {
    place_at(glide->target_x, glide->target_y);
    // Read before the reset, which destroys the glide and its flag.
    const bool leave = glide->suicide_when_done;
    glide.reset();
    if (leave && holder_list() != nullptr) suicide();  // may release this drawer
    return;
  }
  // Faster the further it has to go, each axis on its own.
  const auto step = [seconds = state.delta](const double d) {
    // At a distance of 100 and 0.02 s the step is 10 * 0.02 * 50 = 10. The minimum prevents
    // overshoot: at distance 4 and 0.1 s the formula gives 10, so the step is cut to 4.
    const double length = std::min(std::abs(d), std::sqrt(std::abs(d)) * seconds * 50.0);
    return d < 0.0 ? -length : length;
  };
  const double before_x = std::trunc(glide->x), before_y = std::trunc(glide->y);
  glide->x += step(dx);
  glide->y += step(dy);
  // The bone is rewritten only when a coordinate reaches another whole number; smaller steps still
  // add up in the glide.
  if (std::trunc(glide->x) != before_x || std::trunc(glide->y) != before_y) place_at(glide->x, glide->y);
}

}  // namespace tovrane::Interface
