// The dead command: fade out, erase, finish.
#include "battle/presentation/commands/dead.h"

#include "battle/presentation/actor/actor.h"
#include "battle/presentation/facade/interface.h"
#include "core/scene/core.h"

namespace tovrane::Interface {

void dead_t::on_actor_start(actor_t& actor) {
  factor.reset();
  if (!actor.puppet) return;
  factor = actor.puppet->push_factor(1.0);
  // Still above 0, so the actor lasts until the first running frame that carries time, which takes
  // the factor below 0.
  if (start_invisible) *factor = dead_invisible_factor;
}

void dead_t::advance(const advancer::state_t& state) {
  if (!state.running || !started() || finished()) return;
  if (!factor) {
    lock_and_finish();
    return;
  }
  *factor -= 2.0 * state.delta;
  // From 1.0, frames of 0.125 s lower the factor by 0.25 each, so the fourth one gets past this
  // test.
  if (*factor > 0.0) return;
  // The actor is erased before the command finishes, so whatever the chain starts afterwards no
  // longer meets the faded figure.
  owner->erase_actor(unit);
  owner->core->graveyard().push_back(std::move(factor));
  factor.reset();
  lock_and_finish();
}

std::shared_ptr<dead_t> make_dead(implement_t& owner, const gameid::UNIT_ID unit, const bool start_invisible) {
  return std::make_shared<dead_t>(owner, unit, start_invisible);
}

std::shared_ptr<driver::node_t> interface_t::dead(const gameid::UNIT_ID unit, const bool start_invisible) const {
  return make_dead(*impl, unit, start_invisible);
}

}  // namespace tovrane::Interface
