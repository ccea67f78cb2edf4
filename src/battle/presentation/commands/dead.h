// The departure of a unit's figure: the actor fades out over half a second, is erased, and the
// command finishes. Act orders that show a unit dying put it into their chains.
#pragma once

#include <memory>

#include "battle/presentation/commands/actor_command.h"
#include "core/node/advancer.h"

namespace tovrane::Interface {

class dead_t : public sustained_actor_command_t, public advancer::node_t {
 public:
  dead_t(implement_t& owner, gameid::UNIT_ID unit, bool start_invisible)
      : sustained_actor_command_t(owner, unit, false), advancer::node_t(0), start_invisible(start_invisible) {}

  // Takes a fresh opacity factor of 1.0 from the puppet (none without one); one just above 0
  // when the figure starts invisible.
  void on_actor_start(actor_t& actor) override;
  // Lowers the factor by twice the frame time in running frames; at 0 erases the actor, parks
  // the factor in the core's graveyard for one more frame and finishes. Without a factor it
  // finishes at once. The actor vanishing meanwhile does not end it.
  void advance(const advancer::state_t& state) override;

  std::shared_ptr<double> factor;
  bool start_invisible;
};

// The smallest positive normal double: practically invisible, yet not yet erased.
inline constexpr double dead_invisible_factor = 2.2250738585072014e-308;

std::shared_ptr<dead_t> make_dead(implement_t& owner, gameid::UNIT_ID unit, bool start_invisible);

}  // namespace tovrane::Interface
