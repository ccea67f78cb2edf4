// The actor's fader: the one place that settles every wish to have an actor translucent, hidden
// or kept fully visible. Each wish is a request that lives as long as the object that made it;
// the requests wait in a queue ordered by priority (the smallest in force), and the fader moves
// one opacity factor of the actor's puppet toward the request in force at that request's speed,
// frame by frame. Once nothing asks for a fade any more it brings the factor back to 1 and
// leaves. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "battle/presentation/actor/actor.h"
#include "battle/presentation/facade/fade_request.h"
#include "core/node/advancer.h"
#include "core/node/pre_shared.h"

namespace tovrane::Interface {

class actor_t::fader_t : public pre_shared::enable_pre_shared_from_this<fader_t>, public advancer::node_t {
 public:
  // Takes an opacity factor of 1 from the actor's puppet and joins the actor's scene.
  fader_t(const std::weak_ptr<fader_t>& self, actor_t& actor);

  // Queues a request (the target clamped into [0, 1], NaN as 0) before every older one of its
  // priority; an immediate approach is applied before this returns.
  void push(std::weak_ptr<const void> owner, std::int32_t priority, bool fading, fade_speed_t approach,
            fade_speed_t return_speed, double target);
  // Whether the request in force is live and fading; drops the expired ones in front first.
  bool has_live_request();
  // The speed in force: at once, or a sweep of `duration` seconds.
  bool is_immediate() const;
  double duration() const;
  // Moves the factor by `dt` seconds; finishes the fader once it is back at 1 with no request.
  void step(double dt);
  void advance(const advancer::state_t& state) override;

  std::weak_ptr<actor_t> actor;
  std::shared_ptr<double> factor;  // empty once the fader has finished
  std::deque<fade_request_t> requests;
  fade_speed_t fallback;
};

// A new fader of the actor, advanced by the actor's scene.
std::shared_ptr<actor_t::fader_t> make_fader(actor_t& actor);

}  // namespace tovrane::Interface
