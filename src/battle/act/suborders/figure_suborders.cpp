// The figure suborders: objects kept alive until a moment, figures shown, hidden, erased, changed,
// lit, dashed and hugged at their moments of the action.
#include <algorithm>
#include <limits>
#include <utility>

#include "battle/act/action.h"
#include "battle/act/suborders/suborders.h"
#include "battle/act/timing.h"
#include "battle/presentation/callbacks/actor_callbacks.h"
#include "battle/presentation/callbacks/interface_callbacks.h"
#include "battle/presentation/callbacks/pose_callbacks.h"
#include "battle/presentation/callbacks/visibility_callbacks.h"
#include "battle/presentation/chains/timeline.h"
#include "battle/presentation/facade/interface.h"

namespace tovrane::battle::act {

namespace {

// What a figure's fade-out to nothing asks: the request's priority and target opacity.
constexpr std::int32_t fade_out_priority = -1;
constexpr double faded_out = 0.0;

}  // namespace

// Hands the held object to a release node at this kind's moment, so the object lives at least
// until that node has run.
void discard_object_t<0>::work(Interface::interface_t& iface, Interface::node_handle_t& at) {
  at->push(Interface::release_at(*iface.impl, std::move(held)));
  // Makes the suborder let go of its own reference even if the call above took a copy; otherwise
  // the object would live as long as the suborder.
  held.reset();
}

// The list form of the same hand-over: the objects move into one callback and leave this
// suborder's list empty, so they are released together at the moment.
void discard_objects_t<0>::work(Interface::interface_t& iface, Interface::node_handle_t& at) {
  std::vector<std::shared_ptr<void>> given = std::move(held);
  held.clear();
  at->push(Interface::make_clear_list_callback(*iface.impl, std::move(given)));
}

void shows_so<0>::work(Interface::interface_t& iface, Interface::node_handle_t& at) {
  for (auto& [figure, owner] : targets) {
    // The owner is locked when the step is staged, not when the figure is shown. A target whose
    // owner has gone is skipped, and the callback receives the locked pointer.
    const std::shared_ptr<void> keeper = owner.lock();
    if (!keeper) continue;
    // Clearing the weak reference spends the target: a second run would find no owner and push
    // nothing for it.
    owner.reset();
    at->push(Interface::make_show_actor_callback(*iface.impl, figure, keeper, Interface::fade_speed_t(timing_flag),
                                                 Interface::fade_speed_t(second_flag), priority));
  }
}

// Works as shows_so does, with the same skipping and spending of targets, but each target brings
// the opacity it is faded to.
void hides_so<0>::work(Interface::interface_t& iface, Interface::node_handle_t& at) {
  for (auto& [figure, opacity, owner] : targets) {
    const std::shared_ptr<void> keeper = owner.lock();
    if (!keeper) continue;
    owner.reset();
    at->push(Interface::make_fade_actor_callback(*iface.impl, figure, keeper, Interface::fade_speed_t(timing_flag),
                                                 Interface::fade_speed_t(second_flag), priority, opacity));
  }
}

void erase_actor_t::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  const Interface::node_handle_t at = ctx.wait(ctx.a, late ? timing.moment4 : timing.moment3);
  // Written as a negated comparison so that a fade that is not a number takes this branch too,
  // together with zero and negative ones, and the figure is erased at once.
  if (!(fade > 0.0)) {
    at->push(iface.erase_actor(unit));
    return;
  }
  // The token is released last, after the erasure, so the fade keeps its owner for as long as the
  // figure is there. With a fade of 0.5 the erasure waits half a second behind the start of the
  // fade.
  auto token = std::make_shared<int>(0);
  at->push(iface.fade_actor(unit, token, Interface::fade_speed_t(false), Interface::fade_speed_t(false),
                            fade_out_priority, faded_out))
      ->push(iface.wait_time(fade))
      ->push(iface.erase_actor(unit))
      ->push(Interface::release_at(*iface.impl, std::move(token)));
}

void erase_actors_t::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  Interface::node_handle_t at = ctx.wait(ctx.a, late ? timing.moment4 : timing.moment3);
  // The held object is released ahead of the erasures, which are then chained behind that release.
  // `at` is a copy, so the shared wait node stays in place.
  if (held) {
    at = at->push(Interface::release_at(*iface.impl, std::move(held)));
    held.reset();
  }
  // The figures branch from one node and so go together. With a style other than 0 the styled
  // callback runs first and the erasure is chained behind it, since it needs the figure still
  // there.
  for (const gameid::UNIT_ID figure : units) {
    if (style != 0) {
      at->push(Interface::make_erase_actors_callback(*iface.impl, figure, style))->push(iface.erase_actor(figure));
    } else {
      at->push(iface.erase_actor(figure));
    }
  }
}

void hide_actor_t::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  const Interface::node_handle_t at = ctx.wait(ctx.a, timing.moment3);
  // The token is a member, so it outlives this call. It has to be made before the two pushes
  // because both take it; without `animate` the fade gets the token as it already stands.
  if (animate) {
    token = std::make_shared<int>(0);
    at->push(iface.keep_alive(unit, token));
  }
  at->push(iface.fade_actor(unit, token, Interface::fade_speed_t(timing_flag), Interface::fade_speed_t(second_flag),
                            fade_out_priority, faded_out));
}

void modify_actor_s::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  // An immediate change starts at time 0 of track A instead of moment 3.
  const Interface::node_handle_t at = ctx.wait(ctx.a, immediate ? 0.0 : timing.moment3);
  // The footer node is chosen here but chained behind the figure's change. A footer text, when
  // there is one, takes the place of the HP figures.
  const auto footer = footer_text.empty() ? iface.footer_hp(unit, hp, hp_max, footer_tag) : iface.footer(unit, footer_text);
  at->push(Interface::make_modify_actor_callback(*iface.impl, unit, model.presentation_id, model.scale, model.opacity,
                                                 model.flag ? 1 : 0, model.marker))
      ->push(footer);
}

void ignite_actor_t::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  const Interface::node_handle_t faded = ctx.wait(ctx.a, timing.moment3)->push(iface.fade_in_out(unit, on, false));
  // The sound belongs to lighting up only: it comes 0.1 s after the fade's node, and putting the
  // figure out is silent.
  if (on && with_sound) faded->push(iface.wait_time(0.1))->push(Interface::se(*iface.impl, u"sb050", 1.0f));
}

void dash_actor_t::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  Interface::node_handle_t at = ctx.wait(ctx.a, timing.moment6);
  // With the camera wanted, ending the regard and moving the camera come first in the chain, and
  // the turn and the placement follow them; otherwise the turn hangs directly on moment 6.
  if (camera) {
    at = at->push(Interface::end_regard(*iface.impl))
             ->push(iface.camera(unit, cell, std::numeric_limits<float>::quiet_NaN()));
  }
  at->push(iface.set_facing(unit, direction, false, false))->push(iface.place_actor(unit, cell.x, cell.y));
}

void begin_hug_so::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  // Keeps the wait from going below the track's start: a moment 3 of -0.2 s begins the hug at 0.
  ctx.wait(ctx.a, std::max(0.0, timing.moment3))
      ->push(Interface::make_begin_hug_callback(*iface.impl, unit, partner, flag));
}

void end_hug_so::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  // The figure is put on its cell and turned before the hug is ended, each step chained behind the
  // one before.
  ctx.wait(ctx.a, timing.moment3)
      ->push(iface.place_actor(unit, cell.x, cell.y))
      ->push(iface.set_facing(unit, direction, false, false))
      ->push(iface.end_hug(unit));
}

// The number is the moment whose wait node work() is given, so discard_object_t<6> lets go of its
// object at moment 6.
template class discard_object_t<2>;
template class discard_object_t<3>;
template class discard_object_t<4>;
template class discard_object_t<6>;
template class discard_object_t<7>;
template class discard_objects_t<4>;
template class shows_so<3>;
template class hides_so<5>;
template class hides_so<7>;

}  // namespace tovrane::battle::act
