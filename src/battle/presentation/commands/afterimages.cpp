// The afterimage trail, its fading copies, and the swing of an exchange of places.
#include "battle/presentation/commands/afterimages.h"

#include <algorithm>
#include <cmath>

#include "battle/presentation/actor/actor.h"
#include "battle/presentation/actor/geometry.h"
#include "battle/presentation/facade/interface.h"
#include "battle/stratum/grid.h"
#include "core/scene/core.h"

namespace tovrane::Interface {

namespace {

constexpr float pi = 3.14159265f;
constexpr double least_time = 2.2250738585072014e-308;

}  // namespace

bool blur_t::step(actor_t& actor, const double seconds) {
  countdown -= seconds;
  if (countdown > 0.0) return false;
  if (watched.expired()) return true;
  // Adding the interval instead of resetting keeps the overshoot: a 0.1 s frame leaves about
  // -0.075, and the next frames leave one copy each until the countdown is above 0 again.
  countdown += interval;
  std::shared_ptr<puppet::puppet_t> copy = actor.puppet ? actor.puppet->clone() : nullptr;
  if (!copy) return true;
  const auto afterimage = std::make_shared<fadeout_t>(std::move(copy));
  owner->core->advance_list().add(std::static_pointer_cast<advancer::node_t>(afterimage));
  // The step keeps no pointer of its own past its return, so the afterimage is handed to the
  // holder list to go on fading until it calls suicide.
  suicider::adopt(owner->core->holder_list(), afterimage);
  return false;
}

// The initialisers read this->copy, since the parameter of the same name is empty after the move;
// copy must therefore stay declared before alpha.
blur_t::fadeout_t::fadeout_t(std::shared_ptr<puppet::puppet_t> copy)
    : advancer::node_t(0),
      copy(std::move(copy)),
      alpha(this->copy->push_factor(1.0)),
      tint(std::make_shared<puppet::colour_factors_t>(puppet::colour_factors_t{1.0f, 1.0f, 1.0f, 1.0f})) {
  this->copy->add_colour_factors({tint});
  look(0.0);
}

void blur_t::fadeout_t::look(const double t) {
  *alpha = 0.75 - 0.75 * t;
  // Halfway, t = 0.5 gives an alpha of 0.375 and v = 88, so red and green are about 0.345 while
  // blue stays 1.
  const auto v = static_cast<std::int32_t>(std::clamp(128.0 - 80.0 * t, 48.0, 128.0));
  const float channel = static_cast<float>(v) / 255.0f;
  *tint = {channel, channel, 1.0f, 1.0f};
}

void blur_t::fadeout_t::advance(const advancer::state_t& state) {
  if (!state.running) return;
  elapsed += state.delta;
  if (elapsed < duration) {
    look(elapsed / duration);
    return;
  }
  look(1.0);
  alpha.reset();
  tint.reset();
  suicide();
}

swap_t::swap_t(implement_t& owner, const gameid::UNIT_ID unit, const bool fade_in, const stratum::grid_fpoint centre,
               const stratum::grid_fpoint end, const double duration, std::weak_ptr<const void> watched)
    : sustained_command_t(owner),
      advancer::node_t(1),
      watched(std::move(watched)),
      unit(unit),
      radius(std::hypot(end.x - centre.x, end.y - centre.y)),
      end(end),
      centre(centre),
      duration(std::max(duration, least_time)),
      alpha_from(fade_in ? 0.0 : 1.0),
      alpha_to(fade_in ? 1.0 : 0.0) {
  // The angle of the end point seen from the centre. With the end straight along +x, a is 0:
  // fading out swings from 0 to -pi, fading in from pi to 0, both the same way round.
  const float a = wrap_to_period(2.0f * pi, std::atan2(end.y - centre.y, end.x - centre.x) + pi) - pi;
  angle_from = fade_in ? a + pi : a;
  angle_to = fade_in ? a : a - pi;
}

void swap_t::advance(const advancer::state_t& state) {
  if (finished() || !watched.expired()) return;
  // The lookup waits for the watched object to go and happens once, before the running test, so
  // alpha_from applies even in a frozen frame. A unit without an actor still takes the full
  // duration.
  if (pending) {
    pending = false;
    const std::shared_ptr<actor_t> found = owner->find_actor(unit);
    actor = found;
    if (found && found->puppet) alpha = found->puppet->push_factor(alpha_from);
  }
  if (!state.running) return;
  elapsed += state.delta;
  const std::shared_ptr<actor_t> swung = actor.lock();
  puppet::implement_t* const figure = swung && swung->puppet ? swung->puppet->get() : nullptr;
  if (elapsed < duration) {
    const double t = elapsed / duration;
    if (alpha) *alpha = alpha_from + (alpha_to - alpha_from) * t;
    angle = static_cast<float>(angle_from + (static_cast<double>(angle_to) - angle_from) * t);
    if (figure != nullptr) {
      const stratum::grid_fpoint at{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
      figure->base_position = stratum::fpoint_to_world_at_height(at, 0.0f);
    }
    return;
  }
  // A fade-out has swung to the far side by now, so this puts the figure back on the end point
  // where it began.
  if (figure != nullptr) figure->base_position = stratum::fpoint_to_world_at_height(end, 0.0f);
  lock_and_finish();
}

std::shared_ptr<blur_t> make_blur(implement_t& owner, const gameid::UNIT_ID unit, std::weak_ptr<const void> watched) {
  return std::make_shared<blur_t>(owner, unit, std::move(watched));
}

}  // namespace tovrane::Interface
