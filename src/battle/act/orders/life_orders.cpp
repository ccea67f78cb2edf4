// The figure life orders: figures that enter, leave, lie dead, die with their hook, change their
// model, let go of a hug, fade and mirror.
#include "battle/act/orders/orders.h"

#include <utility>

#include "battle/act/batch.h"
#include "battle/act/orders/death_staging.h"
#include "battle/act/unit_helpers.h"
#include "battle/presentation/callbacks/actor_callbacks.h"
#include "battle/presentation/callbacks/interface_callbacks.h"
#include "battle/presentation/callbacks/pose_callbacks.h"
#include "battle/presentation/chains/timeline.h"
#include "battle/presentation/commands/moves.h"
#include "battle/presentation/facade/interface.h"
#include "battle/system/system.h"
#include "battle/unit/unit.h"

namespace tovrane::battle::act {

namespace {

constexpr std::int32_t appear_effect = 41;
// The figure is put at this height first and subsides from there; the effect follows.
constexpr float appear_height = 10.0f;
constexpr std::int32_t mirror_effect = 46;
// The four effects of a model change, played in this order.
constexpr std::int32_t model_change_effects[] = {40, 41, 42, 43};
// The model change's waits when it is quick: the next step, without a visible pause.
constexpr double next_step_wait = 2.2250738585072014e-308;


}  // namespace

// `last` is set before the checks, so the chain stays connected even when the unit no longer
// exists and nothing is pushed.
void add_unit_actor_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  last = after;
  const std::shared_ptr<unit::unit_t> entering = battle_unit.lock();
  if (!entering) return;
  // Lives to the end of the method, so that both `add_unit_actor` and the later `area()` call run
  // under the order's placement.
  const unit_placement_swap_t swap(*entering, x, y, facing);
  const push_handle_t appeared = iface.impl->battle_system().add_unit_actor(iface, after, *entering);
  // Any other value of `appear` gives the bare actor without height, descent or effect.
  if (appear != 1) return;
  Interface::implement_t& owner = *iface.impl;
  const auto figure = static_cast<gameid::UNIT_ID>(entering->id);
  const h_rect_t<int> cell = entering->area();
  // Hangs behind the node that `add_unit_actor` answered, because the height can only be set on a
  // figure that is already there.
  appeared->push(Interface::make_height_callback(owner, figure, appear_height))
      ->push(Interface::make_subside(owner, figure, 1.0))
      ->push(iface.effect(appear_effect, cell, figure, cell));
}

void del_unit_actor_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  last = after;
  // Written as a negation so that a NaN also takes the direct path; zero and negative times erase
  // the figure at once.
  if (!(fade > 0.0)) {
    after->push(iface.erase_actor(figure));
    return;
  }
  // The token owns the fade. It is released after the erase, so the fade keeps its owner until the
  // figure is gone; a `fade` of 0.8 erases the figure after 0.8 seconds.
  auto token = std::make_shared<int>(0);
  after->push(iface.fade_actor(figure, token, Interface::fade_speed_t(false), Interface::fade_speed_t(false), -1, 0.0))
      ->push(iface.wait_time(fade))
      ->push(iface.erase_actor(figure))
      ->push(Interface::release_at(*iface.impl, std::move(token)));
}

// Starts the pose without a hook, wait or fade-out and never pushes a release, so the figure stays
// lying.
void dead_anime_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  push_dead_pose(iface, *after_delay(iface, after, delay), figure, std::make_shared<int>(0));
  last = after;
}

// `kind_id` serves twice: it finds the record that sets the waits and goes to the script as
// "BtlParam". The staging's last node is dropped, so later orders wait for neither hook nor
// fade-out.
void dead_to_hide_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  const death_waits_t waits = death_waits_of(kind_id);
  stage_death(iface, after, figure, kind_id, cell, no_hook, killed, gone, std::make_shared<int>(0), reason,
              waits.wait_motion, waits.short_wait);
  last = after;
}

// The delay also applies when `gone`; the pose's wait does not. A delay of 0.5 and a pose of 1
// second that is waited for, without `short_wait`, start the fade-out after 2 seconds.
void dead_to_hide_like_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  const death_waits_t waits = death_waits_of(kind_id);
  stage_death_tail(iface, after_delay(iface, after, delay), figure, gone, std::make_shared<int>(0),
                   waits.wait_motion, waits.short_wait);
  last = after;
}

// Without `staged` the figure gets the fade-out alone and no token is needed. `at` is not moved
// on, so the next step does not wait for the death.
void dead_to_hide_like_so::work(Interface::interface_t& iface, Interface::node_handle_t& at) {
  if (!staged) {
    at->push(iface.dead(figure, gone));
    return;
  }
  auto token = std::make_shared<int>(0);
  // The pose takes its share of the token before the tail moves it away; the other order would
  // hand over an empty pointer.
  if (!gone) push_dead_pose(iface, *at, figure, token);
  // Here the pose is always waited for with the extra half second.
  stage_death_tail(iface, at, figure, gone, std::move(token), death_waits_of(kind_id).wait_motion, false);
}

// A footer text of its own takes precedence over the HP footer.
std::shared_ptr<driver::node_t> modify_actor_t::footer_command(Interface::interface_t& iface) const {
  if (!footer.empty()) return iface.footer(target.figure, footer);
  return iface.footer_hp(target.figure, hp_after, hp_max, footer_tag);
}

void modify_actor_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  Interface::implement_t& owner = *iface.impl;
  const auto change = Interface::make_modify_actor_callback(owner, target.figure, model.presentation_id, model.scale,
                                                            model.opacity, model.flag ? 1 : 0, model.marker);
  last = after;
  // `force` overrules only the fading test; with `immediate` the short path is taken in any case.
  // It leaves out effects, sound and waits but keeps the footer behind the change.
  if (immediate || (!force && iface.is_actor_fading(target.figure))) {
    after->push(change)->push(footer_command(iface));
    return;
  }
  push_handle_t n = after;
  for (const std::int32_t effect : model_change_effects) n = n->push(iface.effect_at(effect, target.figure, target.area));
  // A normal change takes place 0.5 seconds after the sound starts its step, a quick one
  // practically at once.
  const double first_wait = quick ? next_step_wait : 0.5;
  const double second_wait = quick ? next_step_wait : 0.3;
  n->push(Interface::se(owner, u"sc112", 1.0f))
      ->push(iface.wait_time(first_wait))
      ->push(change)
      ->push(footer_command(iface))
      ->push(iface.wait_time(second_wait));
}

// The figure is placed and turned before the hug ends. The last node is answered, so a later
// serial order of the unit finds it free and in position.
void end_hug_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  last = after->push(iface.place_actor(figure, position.x, position.y))
             ->push(iface.set_facing(figure, facing, false, false))
             ->push(iface.end_hug(figure));
}

void hide_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  after->push(iface.fade_actor(figure, owner, Interface::fade_speed_t(timing), Interface::fade_speed_t(second), priority,
                               opacity));
  last = after;
}

void show_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  after->push(iface.show_actor(figure, owner, Interface::fade_speed_t(timing), Interface::fade_speed_t(second), priority));
  last = after;
}

// All fades hang on `after` and start together, each with its entry's own opacity; the speed is
// shared. An empty list pushes nothing.
void hides_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  for (const entry_t& entry : entries) {
    // Tested when the order runs: an entry whose owner has gone by then is passed over, and the
    // others still fade.
    if (entry.owner.expired()) continue;
    after->push(iface.fade_actor(entry.figure, entry.owner, Interface::fade_speed_t(timing),
                                 Interface::fade_speed_t(false), -1, entry.opacity));
  }
  last = after;
}

void mirror_t::work(push_handle_t& last, Interface::interface_t& iface, const push_handle_t& after) {
  if (batch != nullptr) {
    // The next move or action starts without waiting for the steps before.
    batch->seq_kind = 0;
    // Key, node and movers belong to the same sequence and are cleared together; a leftover node
    // could still tie the next step to the old one.
    batch->seq_key = 0;
    batch->seq_node.reset();
    batch->movers.clear();
    batch->mirror_unit = figure;
  }
  // The sequence above is cut while the chain is built, but a serial order of the same unit still
  // waits for this half second, as the wait is the node answered.
  last = after->push(Interface::se(*iface.impl, u"ef906", 1.0f))
             ->push(iface.effect(mirror_effect, cell, figure, cell))
             ->push(iface.wait_time(0.5));
}

}  // namespace tovrane::battle::act
