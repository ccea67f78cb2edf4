// The actor's timed scale and the node that moves it.
#include "battle/presentation/actor/actor.h"
#include "battle/presentation/facade/interface.h"
#include "core/scene/core.h"

namespace tovrane::Interface {

void actor_t::scale_to(const float to, const double duration) {
  if (duration > 0.0) {
    // The movement starts from the size the puppet has now, or from 1 without a puppet, and not
    // from `base_scale_factor`.
    const float from = puppet ? puppet->get()->vertical_scale : 1.0f;
    const std::shared_ptr<scaler_t> scaler = pre_shared::make<scaler_t>(weak_from_this(), from, to, duration);
    if (core::core_t* const core = facade != nullptr ? facade->core : nullptr) adopt_self_ending(*core, scaler);
    return;
  }
  // `!=` holds for a NaN on either side.
  if (to != base_scale_factor) {
    base_scale_factor = to;
    apply_scale_factors();
  }
}

void actor_t::scaler_t::advance(const advancer::state_t& state) {
  if (!state.running) return;
  const std::shared_ptr<actor_t> figure = actor.lock();
  if (!figure) {
    suicide();
    return;
  }
  elapsed += state.delta;
  if (elapsed < duration) {
    // From 1 to 2 over 0.5 seconds, 0.25 seconds elapsed give 1.5. The factors are applied again
    // only when the value has changed.
    const float v = from == to ? from : static_cast<float>(from + (to - from) * elapsed / duration);
    if (v != figure->base_scale_factor) {
      figure->base_scale_factor = v;
      figure->apply_scale_factors();
    }
    return;
  }
  // The last step writes `to` itself, so neither a long frame nor rounding leaves the figure past
  // or short of its goal.
  if (figure->base_scale_factor != to) {
    figure->base_scale_factor = to;
    figure->apply_scale_factors();
  }
  suicide();
}

}  // namespace tovrane::Interface
