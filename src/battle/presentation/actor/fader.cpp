/*
 * Settles competing wishes about an actor's opacity by easing one shared factor toward the request
 * at the front of a queue. `show` and `push_fade` create the fader on demand and hand it a
 * request, which `push` sorts in; from then on `advance` calls `step` on each running frame.
 * `step` drops expired requests from the front, moves the factor, and remembers the front
 * request's return speed in `fallback`, since the request itself will be gone when the way back
 * begins. With the queue empty and the factor back at 1, the fader gives up the factor and removes
 * itself from the actor.
 */
#include "battle/presentation/actor/fader.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "battle/presentation/facade/interface.h"
#include "core/scene/core.h"

namespace tovrane::Interface {
namespace {

// The default sweeps when neither the request in force nor the fallback gives one.
constexpr double empty_queue_sweep = 0.25;
constexpr double raised_request_sweep = 0.25;  // a request of negative priority
constexpr double request_sweep = 0.15;

// The time step that applies an immediate request at once.
constexpr double instant_step = 2.220446049250313e-16;

double clamp_target(const double target) {
  // NaN fails both range comparisons and would otherwise pass through unchanged into the factor.
  if (std::isnan(target) || target < 0.0) return 0.0;
  return target > 1.0 ? 1.0 : target;
}

}  // namespace

bool fade_speed_t::is_immediate() const {
  if (const bool* const flag = std::get_if<bool>(&value_)) return *flag;
  // Written as a negation so that zero, a negative number and NaN all count as immediate and are
  // not used as a divisor in `step`.
  return !(std::get<double>(value_) > 0.0);
}

// `self` is needed because the node joins the advance list while it is still being constructed.
// The factor starts at 1, so a new fader alone changes nothing on screen.
actor_t::fader_t::fader_t(const std::weak_ptr<fader_t>& self, actor_t& actor)
    : advancer::node_t(0), actor(actor.weak_from_this()), factor(actor.push_opacity_factor(1.0)) {
  core::core_t* const core = actor.facade != nullptr ? actor.facade->core : nullptr;
  if (core != nullptr) core->advance_list().add(self.lock());
}

std::shared_ptr<actor_t::fader_t> make_fader(actor_t& actor) { return pre_shared::make<actor_t::fader_t>(actor); }

void actor_t::fader_t::push(std::weak_ptr<const void> owner, const std::int32_t priority, const bool fading,
                            const fade_speed_t approach, const fade_speed_t return_speed, const double target) {
  requests.push_front(fade_request_t{std::move(owner), priority, fading, clamp_target(target), approach, return_speed});
  // The newcomer is put in front and the sort is stable, so it lands ahead of its equals: pushing
  // a 0 onto -1, 0 gives -1, new 0, old 0.
  std::stable_sort(requests.begin(), requests.end(),
                   [](const fade_request_t& a, const fade_request_t& b) { return a.priority < b.priority; });
  while (!requests.empty() && !requests.back().live()) requests.pop_back();
  // The step acts on the request in force, so a newcomer that sorted behind another live request
  // does not set the target here.
  if (approach.is_immediate()) step(instant_step);
}

bool actor_t::fader_t::has_live_request() {
  while (!requests.empty() && !requests.front().live()) requests.pop_front();
  // A live request from `show` at the front answers false and so overrides the fades waiting
  // behind it.
  return !requests.empty() && requests.front().fading;
}

bool actor_t::fader_t::is_immediate() const {
  return (!requests.empty() && requests.front().approach.is_immediate()) || fallback.is_immediate();
}

// The seconds are for the whole way from 0 to 1: at 0.15, going from 1 to 0.5 takes 0.075. The
// front request's own speed comes first, then the remembered return speed, then the defaults.
double actor_t::fader_t::duration() const {
  if (requests.empty()) return fallback.gives_duration() ? fallback.duration() : empty_queue_sweep;
  const fade_request_t& front = requests.front();
  if (front.approach.gives_duration()) return front.approach.duration();
  if (fallback.gives_duration()) return fallback.duration();
  return front.priority < 0 ? raised_request_sweep : request_sweep;
}

void actor_t::fader_t::step(const double dt) {
  if (!factor) return;
  // Letting go of the actor's reference below may release the last owner of this fader.
  const std::shared_ptr<fader_t> keep = shared_from_this();
  double& value = *factor;
  if (has_live_request()) {
    const double target = requests.front().target;
    if (value != target) {
      if (is_immediate()) {
        value = target;
      } else if (value > target) {
        // With a duration of 0.15 and a `dt` of 0.015 the factor drops by 0.1; the limit keeps a
        // long frame from passing the target.
        value = std::max(value - dt / duration(), target);
      } else {
        value = std::min(value + dt / duration(), target);
      }
    }
    fallback = requests.front().return_speed;
    return;
  }
  // Reached with an empty queue or with a `show` request in front; both lead back to 1.
  if (value < 1.0) {
    value = is_immediate() ? 1.0 : std::min(value + dt / duration(), 1.0);
    if (!requests.empty()) fallback = requests.front().return_speed;
    return;
  }
  // A `show` request still in force keeps the fader in place at 1, ready to hold off later fades
  // of lower rank.
  if (!requests.empty()) {
    fallback = requests.front().return_speed;
    return;
  }
  factor.reset();
  // The actor's pointer is cleared only if it still names this fader, so one that has replaced it
  // is left alone.
  if (const std::shared_ptr<actor_t> owner = actor.lock(); owner && owner->fader.get() == this) owner->fader.reset();
}

void actor_t::fader_t::advance(const advancer::state_t& state) {
  if (state.running) step(state.delta);
}

void actor_t::show(const std::weak_ptr<const void>& owner, const fade_speed_t approach, const fade_speed_t return_speed,
                   const std::int32_t priority) {
  // A request whose owner is already gone would end at once, so no fader is made for it.
  if (owner.expired()) return;
  if (!fader) fader = make_fader(*this);
  fader->push(owner, priority, false, approach, return_speed, 1.0);
}

void actor_t::push_fade(const std::weak_ptr<const void>& owner, const fade_speed_t approach,
                        const fade_speed_t return_speed, const std::int32_t priority, const double target) {
  if (owner.expired()) return;
  if (!fader) fader = make_fader(*this);
  fader->push(owner, priority, true, approach, return_speed, target);
}

}  // namespace tovrane::Interface
