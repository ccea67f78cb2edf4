// The suborder bases and the timed step.
#include "battle/act/suborder.h"

#include "battle/act/action.h"
#include "battle/act/timing.h"

namespace tovrane::battle::act {

suborder_t::~suborder_t() = default;

void timing_suborder_t<0>::run(Interface::interface_t& iface, play_context_t& ctx, const timing_t& timing) {
  Interface::node_handle_t at = ctx.wait(ctx.a, timing.moment_time(moment));
  work(iface, at);
}

void show_valet_turn_t::run(Interface::interface_t& /*iface*/, play_context_t& /*ctx*/, const timing_t& /*timing*/) {}

}  // namespace tovrane::battle::act
