// The stagings of figures that come and merge on track B of an action: a unit's figure made by
// its appearance kind (`add_actor_t`) and one figure combining with another (`combine_t`).
#include <limits>
#include <utility>

#include "battle/act/action.h"
#include "battle/act/suborders/suborders.h"
#include "battle/act/timing.h"
#include "battle/act/unit_helpers.h"
#include "battle/presentation/actor/actor.h"
#include "battle/presentation/callbacks/actor_callbacks.h"
#include "battle/presentation/callbacks/interface_callbacks.h"
#include "battle/presentation/chains/timeline.h"
#include "battle/presentation/commands/moves.h"
#include "battle/presentation/facade/interface.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"
#include "puppet/definitions/definition.h"

namespace tovrane::battle::act {

namespace {

// Appearance kinds of an entering figure.
enum : std::int32_t {
  appear_drop = 1,     // dropped from above
  appear_flash = 2,    // after effect 35
  appear_burst = 3,    // after effect 32
  appear_hidden = 4,   // hidden for its first second
  appear_entry = 5,    // its "ENTRY" animation
};
constexpr std::int32_t landing_effect = 41;
constexpr std::int32_t flash_effect = 35;
constexpr std::int32_t burst_effect = 32;
constexpr float drop_height = 10.0f;
constexpr double effect_lead = 0.2;   // the figure of kinds 2 and 3 follows its effect
constexpr double hidden_time = 1.0;   // kind 4 stays hidden this long
constexpr std::int32_t named_animation_mode = 5;  // the mode named animations play in

// The combination: the figure's last turn comes 16 frames before moment 3; motion 11 plays at
// the ends with its own length when it has a usable one, else it is held for half a second.
constexpr double last_turn_lead = 16.0 / 30.0;
// A sixtieth of a second between the release of the held object and the erasure of the two
// figures.
constexpr double erase_after_release = 1.0 / 60.0;
constexpr std::int32_t end_motion = 11;
// push_ends compares strictly against both bounds, so a length of 0 or of exactly 10 s counts as
// unusable.
constexpr double shortest_motion = 2.220446049250313e-16;  // 2^-52
constexpr double longest_motion = 10.0;
constexpr double end_motion_hold = 0.5;

// Entry `index` of the named points of the unit's figure; empty without figure or entry.
wstring_t named_point_of(Interface::interface_t& iface, const gameid::UNIT_ID unit, const std::int32_t index) {
  const std::shared_ptr<Interface::actor_t> actor = iface.impl->find_actor(unit);
  if (!actor || !actor->puppet || actor->puppet->get() == nullptr) return {};
  const puppet::definition_t* const definition = actor->puppet->get()->definition();
  // The index is checked at both ends before it is used: with three names, -1 and 3 both give the
  // empty name, which push_carry takes as nothing to do.
  if (definition == nullptr || index < 0 || static_cast<std::size_t>(index) >= definition->locater_names.size()) return {};
  return definition->locater_names[static_cast<std::size_t>(index)];
}

}  // namespace

// Takes the list out of the suborder as soon as it is called, while the objects stay with the
// callback until its turn in the chain. A second call would hand over an empty list, so a path
// through stage() must not call it twice.
Interface::node_handle_t add_actor_t::release_held(Interface::interface_t& iface) {
  std::vector<std::shared_ptr<void>> given = std::move(held_list);
  held_list.clear();
  return Interface::make_clear_list_callback(*iface.impl, std::move(given));
}

// Pushes what belongs to the appearance kind and returns the handle of the figure's making. run()
// hangs the fade, the footer and the conditions on that handle, so they follow the making and not
// the side branches pushed here.
push_handle_t add_actor_t::stage(Interface::interface_t& iface, const Interface::node_handle_t& at,
                                 unit::unit_t& entering) {
  Interface::implement_t& owner_impl = *iface.impl;
  system_t& system = owner_impl.battle_system();
  const h_rect_t<int> area = entering.area();
  const auto make = [&](const Interface::node_handle_t& after) { return system.add_unit_actor(iface, after, entering); };
  switch (appearance) {
    case appear_drop: {
      // The figure has to exist before it can be raised, so the making comes first. It is then
      // lifted to 10, the held objects are released, it sinks at speed 1, and effect 41 is chained
      // last, behind the descent.
      const push_handle_t made = make(at);
      made->push(Interface::make_height_callback(owner_impl, unit, drop_height))
          ->push(release_held(iface))
          ->push(Interface::make_subside(owner_impl, unit, 1.0))
          ->push(iface.effect(landing_effect, area, unit, area));
      return made;
    }
    case appear_flash:
    case appear_burst:
      // The effect with its release and the 0.2 s wait are two branches from the same node. The
      // figure therefore comes 0.2 s after the effect is started, however long the effect itself
      // lasts.
      at->push(iface.effect(appearance == appear_flash ? flash_effect : burst_effect, area, unit, area))
          ->push(release_held(iface));
      return make(at->push(iface.wait_time(effect_lead)));
    case appear_entry: {
      const push_handle_t made = make(at);
      made->push(iface.play_animation_switched(unit, string_t("ENTRY"), named_animation_mode, true, 0.0, nullptr));
      return made;
    }
    // Takes the hidden kind and also values outside the enum, which get a figure without any
    // staging of its own. The held objects go on a branch beside the making, so neither waits for
    // the other.
    default: {
      at->push(release_held(iface));
      const push_handle_t made = make(at);
      if (appearance == appear_hidden) {
        // One token is shared by the fade and by the release chained one second later; that
        // release is what ends the hiding. Dropping the release branch would leave the hiding
        // without its set end.
        auto token = std::make_shared<int>(0);
        made->push(iface.fade_actor(unit, token, Interface::fade_speed_t(true), Interface::fade_speed_t(false), -1, 0.0));
        made->push(iface.wait_time(hidden_time))->push(Interface::release_at(owner_impl, std::move(token)));
      }
      return made;
    }
  }
}

void add_actor_t::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  // The unit is held weakly. If it is gone by now nothing is staged, and otherwise this local
  // pointer keeps it alive until run() returns.
  const std::shared_ptr<unit::unit_t> entering = battle_unit.lock();
  if (!entering) return;
  // Has to stay in scope until stage() returns, because the area and the figure are both taken
  // from `entering` in there.
  const unit_placement_swap_t swap(*entering, x, y, facing);
  const Interface::node_handle_t at = ctx.wait(ctx.b, timing.moment3);
  const push_handle_t made = stage(iface, at, *entering);
  // The fade is asked for only while its owner lives, and it branches off beside the footer, so
  // the HP and the conditions are pushed either way.
  if (!owner.expired()) {
    made->push(iface.fade_actor(unit, owner, Interface::fade_speed_t(false), Interface::fade_speed_t(false), -1, 0.0));
  }
  made->push(iface.footer_hp(unit, hp, hp_max, 0))->push(iface.conditions(unit, conditions, extra));
}

// Moves the figure with a named point of the partner's figure from moment 1 to moment 3. With
// moments at 0.5 s and 2.0 s it waits 0.5 s from the track's start and then carries for 1.5 s.
void combine_t::push_carry(Interface::interface_t& iface, const Interface::node_handle_t& base,
                           const timing_t& timing) const {
  const wstring_t point_name = named_point_of(iface, partner, point);
  if (point_name.empty()) return;  // a point the partner's figure does not name moves nothing
  base->push(iface.wait_time(timing.moment1))
      ->push(iface.dynamic(unit, kind, toward, partner_facing, partner, point_name, 0.0f,
                           timing.moment3 - timing.moment1));
}

// Dereferences `ends` without a test, so it may be called only when that record is present; run()
// checks this first. Both figures are turned and put on their end cells before their end motions
// are pushed.
void combine_t::push_ends(Interface::interface_t& iface, const Interface::node_handle_t& at4) const {
  Interface::implement_t& owner = *iface.impl;
  const float on_ground = std::numeric_limits<float>::quiet_NaN();
  at4->push(iface.set_facing(partner, ends->partner_direction, false, true));
  at4->push(iface.set_facing(unit, ends->own_direction, false, true));
  at4->push(Interface::make_combine_callback(owner, partner, ends->partner_cell.x, ends->partner_cell.y, on_ground));
  at4->push(Interface::make_combine_callback(owner, unit, ends->own_cell.x, ends->own_cell.y, on_ground));
  // Made only when a figure needs the timed hold, and then shared by both, so a single release
  // half a second later ends the hold for each.
  std::shared_ptr<int> token;
  for (const gameid::UNIT_ID figure : {partner, unit}) {
    const double length = iface.motion_length_by_code(figure, end_motion);
    // A length of 1.2 s is played as it is. A length of 0, 10 or not a number fails the test and
    // falls to the held form below.
    if (length > shortest_motion && length < longest_motion) {
      at4->push(iface.play_motion_code(figure, end_motion, length, nullptr));
      continue;
    }
    if (!token) token = std::make_shared<int>(0);
    at4->push(iface.animate_and_watch(figure, end_motion, token, nullptr, false));
  }
  if (token) at4->push(iface.wait_time(end_motion_hold))->push(Interface::release_at(owner, std::move(token)));
}

void combine_t::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  const Interface::node_handle_t base = ctx.b.start;
  base->push(iface.play_animation_switched(unit, string_t("COMBINE"), named_animation_mode, false, 0.0, nullptr));
  // The first turn is made at once and the second after the wait: with moment 3 at 2.0 s, the
  // figure turns to `partner_facing` at about 1.47 s.
  base->push(iface.set_facing(unit, toward, false, false))
      ->push(iface.wait_time(timing.moment3 - last_turn_lead))
      ->push(iface.set_facing(unit, partner_facing, false, false));
  push_carry(iface, base, timing);
  // A copy of the handle, because it is moved along the chain below and the shared wait node of
  // moment 3 must stay where it is for others that ask for it.
  Interface::node_handle_t at = ctx.wait(ctx.b, timing.moment3);
  if (held) {
    at = at->push(Interface::release_at(*iface.impl, std::move(held)))->push(iface.wait_time(erase_after_release));
    held.reset();
  }
  // Without end places the combination leaves neither figure, and both are erased here. With them
  // the held object is still released at moment 3, but the figures stay and are placed at moment
  // 4.
  if (!ends) {
    at->push(iface.erase_actor(unit));
    at->push(iface.erase_actor(partner));
    return;
  }
  push_ends(iface, ctx.wait(ctx.b, timing.moment4));
}

}  // namespace tovrane::battle::act
