// The actor's fade in and out and its timed alpha.
#include "battle/presentation/actor/fades.h"

#include <algorithm>

#include "battle/presentation/actor/actor.h"
#include "battle/presentation/facade/interface.h"
#include "core/node/pre_shared.h"
#include "core/scene/core.h"

namespace tovrane::Interface {
namespace {

// The value at `t` of the line from `from` (at 0) to `to` (at 1), kept between the two.
double ramp(const double from, const double to, const double t) {
  // `t` may pass 1 when a frame overshoots: from 1 to 0.3 at 1.2 the line gives 0.16, and the
  // limits bring it back to 0.3. They also work for falling lines, where `from` is the larger.
  const double v = from + (to - from) * t;
  return std::min(std::max(v, std::min(from, to)), std::max(from, to));
}

}  // namespace

void adopt_self_ending_node(core::core_t& core, const std::shared_ptr<advancer::node_t>& advancing,
                            const std::shared_ptr<suicider::node_t>& held) {
  core.advance_list().add(advancing);
  suicider::adopt(core.holder_list(), held);
}

void fadein_t::advance(const advancer::state_t& state) {
  if (!state.running || !factor) return;
  *factor += state.delta * rate;
  // The overshoot of the last frame is cut to exactly 1 before the node ends itself.
  if (*factor < 1.0) return;
  *factor = 1.0;
  suicide();
}

void fadein_t::on_suicide(bool /*owner_gone*/) { factor.reset(); }

void fadeout_t::advance(const advancer::state_t& state) {
  if (!state.running || !factor) return;
  *factor -= state.delta * rate;
  if (*factor > 0.0) return;
  *factor = 0.0;
  suicide();
}

// Only the node's reference goes. The actor's `fade_factor` shares the same value, now 0, and
// keeps the figure hidden until a fade in takes it over.
void fadeout_t::on_suicide(bool /*owner_gone*/) { factor.reset(); }

void actor_t::fade(const bool fade_in, const bool instant) {
  if (instant && facade != nullptr) marker_state.reset(*facade);
  core::core_t* const core = facade != nullptr ? facade->core : nullptr;
  // Ends the fade under way, if its node is still alive and in a holder list. Both timed paths
  // call it before making their own node, so that two nodes do not drive the opacity at once.
  const auto end_running_fade = [this] {
    if (const std::shared_ptr<suicider::node_t> running = fade_node.lock(); running && running->holder_list())
      running->suicide();
  };
  if (fade_in) {
    // No kept factor means no fade out to undo, so there is nothing to fade in.
    if (!fade_factor) return;
    if (instant) {
      fade_factor.reset();
      return;
    }
    end_running_fade();
    // The factor moves into the node and continues from its present value, so a fade out that was
    // interrupted at 0.4 comes back from 0.4.
    const std::shared_ptr<fadein_t> node = pre_shared::make<fadein_t>(std::move(fade_factor));
    fade_factor.reset();
    fade_node = node;
    if (core != nullptr) adopt_self_ending(*core, node);
    return;
  }
  if (!object_flag) return;
  if (instant) {
    fade_factor = push_opacity_factor(0.0);
    hide_marker(fade_factor);
    return;
  }
  // A factor left by an earlier fade out is taken over, so that a repeated call goes on from its
  // value and does not flash back to 1.
  std::shared_ptr<double> factor = std::move(fade_factor);
  if (!factor) factor = push_opacity_factor(1.0);
  end_running_fade();
  // Actor and node share this factor: the node lowers it, and the actor holds on to it after the
  // node has ended.
  fade_factor = factor;
  hide_marker(fade_factor);
  const std::shared_ptr<fadeout_t> node = pre_shared::make<fadeout_t>(std::move(factor));
  fade_node = node;
  if (core != nullptr) adopt_self_ending(*core, node);
}

// Leads the opacity to `alpha`, holds it and brings it back to 1, all within `duration`. With
// duration 5, fade in 1 and fade out 2, it reaches `alpha` at 1, holds until 3 and is back at 1 by
// 5. This factor is separate from the one `fade` uses.
void actor_t::time_alpha(const double alpha, const double duration, const double fade_in, const double fade_out) {
  std::shared_ptr<double> factor = push_opacity_factor(1.0);
  const std::shared_ptr<timer_t> timer =
      pre_shared::make<timer_t>(std::move(factor), alpha, duration, fade_in, fade_out);
  if (facade != nullptr && facade->core != nullptr) adopt_self_ending(*facade->core, timer);
}

// The parameter `factor` hides the member and has been moved from by the time `start` is set, so
// `this->` is required there. The member must also stay declared before `start`.
actor_t::timer_t::timer_t(std::shared_ptr<double> factor, const double alpha, const double duration,
                          const double fade_in, const double fade_out)
    : advancer::node_t(0),
      factor(std::move(factor)),
      start(*this->factor),
      alpha(alpha),
      duration(duration),
      fade_in(fade_in),
      hold_end(duration - fade_out) {}

void actor_t::timer_t::advance(const advancer::state_t& state) {
  if (!state.running || !(state.delta > 0.0)) return;
  // The phase is chosen by the time before this frame, so a frame that crosses a boundary still
  // finishes its old phase at the limit set by `ramp`.
  const double e = elapsed;
  const double dt = state.delta;
  // A fade in of 0 skips this branch, and with it the division by `fade_in`.
  if (e < fade_in) {
    elapsed = e + dt;
    *factor = ramp(start, alpha, elapsed / fade_in);
  } else if (e < hold_end) {
    elapsed = e + dt;
    *factor = alpha;
  } else if (e < duration) {
    elapsed = e + dt;
    *factor = duration == hold_end ? 1.0 : ramp(alpha, 1.0, (elapsed - hold_end) / (duration - hold_end));
  } else {
    // Runs on the first running frame after the full duration has been reached.
    factor.reset();
    suicide();
  }
}

}  // namespace tovrane::Interface
