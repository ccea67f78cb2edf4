// The warp's executor: the jump out when it is made, the jump back when it ends, and the
// shrinking copy and the growing actor of each jump.
#include "battle/presentation/actor/warp.h"

#include <string>

#include "battle/presentation/actor/actor.h"
#include "battle/presentation/actor/actor_puppet.h"
#include "battle/presentation/actor/fader.h"
#include "battle/presentation/actor/geometry.h"
#include "battle/presentation/chains/timeline.h"
#include "battle/presentation/facade/interface.h"
#include "battle/presentation/tables/presentation_tables.h"
#include "core/scene/core.h"
#include "core/sound/sound_player.h"

namespace tovrane::Interface {

namespace {

// The top clip of a warped actor above the look's extent: low for one facing the camera.
float destination_clip(const std::int32_t direction) { return direction == 4 ? 0.5f : 2.0f; }

// Lists a node with the core's advance list and its holder list, which keeps it alive until it
// removes itself.
template <class Node>
void join_core(core::core_t& core, const std::shared_ptr<Node>& node) {
  core.advance_list().add(std::static_pointer_cast<advancer::node_t>(node));
  suicider::adopt(core.holder_list(), node);
}

// Gives the copy the figure's place, turn, looks, animation and clip.
void copy_figure(const puppet::implement_t& figure, puppet::implement_t& copy) {
  copy.base_position = figure.base_position;
  copy.offset = figure.offset;
  copy.tilt = figure.tilt;
  copy.tilt_pivot = figure.tilt_pivot;
  if (figure.holder() != nullptr && copy.holder() != nullptr) {
    copy.holder()->facing = figure.holder()->facing;
    copy.holder()->facing_offset = figure.holder()->facing_offset;
  }
  copy.add_colour_factors(puppet::lock_factors(figure.colour_factors()));
  copy.add_brightness_factors(puppet::lock_factors(figure.brightness_factors()));
  copy.copy_animation_from(figure);
  for (const std::shared_ptr<float>& request : puppet::lock_factors(figure.pull_requests()))
    copy.add_pull_request(request);
  copy.holder_parameter = figure.holder_parameter;
  copy.set_pull(figure.base_pull(), figure.render_pull());
}

}  // namespace

// While an executor lives, every caller for this unit shares it, so the jump out happens once.
// `live` is only a weak reference: the warp ends when the last caller lets the executor go, and a
// later call starts a new one.
std::shared_ptr<warp_t::executor_t> warp_t::executor(actor_t& actor) {
  if (actor.unit != unit) return nullptr;
  if (std::shared_ptr<executor_t> running = live.lock()) return running;
  std::shared_ptr<executor_t> made = pre_shared::make<executor_t>(actor, places, return_flag);
  live = made;
  return made;
}

// Making the executor is what carries out the jump to the destination; its destructor carries out
// the return.
warp_t::executor_t::executor_t(const std::weak_ptr<executor_t>& /*self*/, actor_t& actor,
                               std::shared_ptr<const warp_places_t> places, const bool return_flag)
    : actor(actor.weak_from_this()), places(std::move(places)), return_flag(return_flag) {
  // The member is read through `this` because the parameter of the same name has been moved from
  // and is empty by now.
  const warp_places_t& place = *this->places;
  const D3DXVECTOR3 destination = cell_to_world(place.destination_x, place.destination_y);
  const std::shared_ptr<puppet::puppet_t> copy =
      jump(actor, destination, place.destination_direction, destination_clip(place.destination_direction));
  // An actor being faded leaves no visible copy and is shown while the warp lasts.
  if (copy && actor.fader && actor.fader->has_live_request()) {
    keep_visible = copy->push_factor(0.0);
    // show() needs a live factor to hold on to even when the copy supplies none.
    if (!keep_visible) keep_visible = std::make_shared<double>(0.0);
    actor.show(keep_visible, fade_speed_t(true), fade_speed_t(true), -2);
  }
}

// The members are released only at the end, since the jump back still needs `places`, `grow` and
// `keep_visible`. With `return_flag` false the actor stays at the destination.
warp_t::executor_t::~executor_t() {
  const std::shared_ptr<actor_t> warped = actor.lock();
  // Nothing jumps back into a presentation that is being taken down.
  const std::shared_ptr<implement_t> facade = warped ? warped->owner.lock() : nullptr;
  if (return_flag && warped && facade) {
    const D3DXVECTOR3 origin = cell_to_world(places->origin_x, places->origin_y);
    const std::shared_ptr<puppet::puppet_t> copy = jump(*warped, origin, places->origin_direction, 0.0f);
    if (copy && keep_visible) {
      // The copy stays unfaded for a moment while the actor's own fade takes over again.
      std::shared_ptr<double> shown = copy->push_factor(1.0);
      facade->root->push(facade->facade->wait_time(0.3))->push(release_at(*facade, std::move(shown)));
    }
  }
  // Releasing this factor ends the forced showing begun in the constructor, and the actor's own
  // fade counts again.
  keep_visible.reset();
  grow.reset();
  places.reset();
  actor.reset();
}

// Leaves a copy of the figure at the old place, moves the actor to the new one, and lets the copy
// shrink while the actor grows. The copy has to take over the figure before the actor is moved, or
// it would appear at the new place. Without a core neither size change runs, but the actor still
// moves.
std::shared_ptr<puppet::puppet_t> warp_t::executor_t::jump(actor_t& actor, const D3DXVECTOR3& position,
                                                           const std::int32_t direction, const float k) {
  float scale = 1.0f;
  if (const std::shared_ptr<scale_up_t> running = grow.lock()) {
    // If the growth of an earlier jump is still running, the copy begins at the size reached so
    // far: a `current` of 0.4 with an actor scale of 1 gives 0.4. That growth is ended so that two
    // do not act on the actor together.
    scale = running->current;
    running->suicide();
  }
  core::core_t* const core = actor.facade != nullptr ? actor.facade->core : nullptr;
  actor_puppet_t loaded = load_actor_puppet(core, *actor.info, actor.invertible, 1.0f, 1.0f, actor.puppet_option, true);
  const std::shared_ptr<puppet::puppet_t> copy = std::move(loaded.puppet);
  if (copy) {
    if (actor.puppet) copy_figure(*actor.puppet->get(), *copy->get());
    if (actor.opacity_factor) copy->add_opacity_factors({actor.opacity_factor});
  }
  scale *= actor.scale;
  if (core != nullptr) {
    // The shrinking node holds the copy, which therefore stays in existence until the node is
    // gone, even when the caller drops the returned pointer.
    if (copy) join_core(*core, std::make_shared<scale_down_t>(copy, scale));
    const auto grown = std::make_shared<scale_up_t>(actor);
    // `grow` only lets the next jump find this node; the core's holder list keeps it alive.
    grow = grown;
    join_core(*core, grown);
  }
  actor.set_base_position(position);
  actor.turn_to(direction_angle(direction));
  // The clip height is the look's extent plus `k`, which is 0.5 or 2 on the way out and 0 on the
  // way back.
  if (actor.puppet) actor.puppet->get()->set_pull(k + actor.info->extent(), 1.0f);
  sound::play(std::u16string(warp_sound), 1.0f, 0.0f);
  return copy;
}

warp_t::executor_t::scale_down_t::scale_down_t(std::shared_ptr<puppet::puppet_t> copy, const float from)
    : advancer::node_t(0), copy(std::move(copy)), from(from) {
  const puppet::implement_t& figure = *this->copy->get();
  // The loaded scales are remembered because advance() sets absolute values; multiplying by them
  // keeps the figure's proportions.
  base_x = figure.horizontal_scale;
  base_y = figure.vertical_scale;
}

void warp_t::executor_t::scale_down_t::advance(const advancer::state_t& state) {
  if (!state.running) return;
  elapsed += state.delta;
  if (elapsed < duration) {
    const double t = duration > 0.0 ? elapsed / duration : 1.0;
    // The size runs in a straight line over time: at half of `duration` it is the mean of `from`
    // and `to`.
    const auto v = static_cast<float>(from + (static_cast<double>(to) - from) * t);
    puppet::implement_t& figure = *copy->get();
    figure.horizontal_scale = v * base_x;
    figure.vertical_scale = v * base_y;
    return;
  }
  // The final size is not written: the node leaves in this frame and gives up its hold on the
  // copy.
  suicide();
}

// The growth acts through a scale factor of its own, starting at 0, so the actor's other scale
// values are not overwritten.
warp_t::executor_t::scale_up_t::scale_up_t(actor_t& actor)
    : advancer::node_t(0), actor(actor.weak_from_this()), factor(actor.push_scale_factor(0.0f)) {}

void warp_t::executor_t::scale_up_t::advance(const advancer::state_t& state) {
  if (!state.running) return;
  elapsed += state.delta;
  if (elapsed >= duration) {
    // The factor is not set to the final value here, because on_suicide() takes it away
    // altogether. `current` is still updated for a jump that reads it.
    current = to;
    suicide();
    return;
  }
  const auto v = static_cast<float>(from + (static_cast<double>(to) - from) * (elapsed / duration));
  if (v == current) return;
  current = v;
  *factor = v;
  if (const std::shared_ptr<actor_t> grown = actor.lock()) grown->apply_scale_factors();
}

void warp_t::executor_t::scale_up_t::on_suicide(bool /*owner_gone*/) {
  // The factor has to go before the scale is recomputed, so that the growth no longer counts in
  // the result. This also serves a growth cut short by a new jump.
  factor.reset();
  if (const std::shared_ptr<actor_t> grown = actor.lock()) grown->apply_scale_factors();
}

}  // namespace tovrane::Interface
