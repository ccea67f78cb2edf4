// A hug: one actor (the hugger) hops onto another (the target), clings to it while the target
// moves and hops back when released. The hugger's puppet is placed relative to the target every
// frame, just before the scene draws, while the hugger's own standing point stays where it was;
// the point the hug imposes is also kept in the hugger's position overrides. The scene owns the
// hug until it ends itself; the hugger refers to it weakly. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "battle/presentation/actor/actor.h"
#include "core/node/advancer.h"
#include "core/node/pre_shared.h"
#include "core/node/render_node.h"
#include "core/node/suicider.h"
#include "platform/d3dx/d3dx9_math.h"

namespace tovrane::core {
class core_t;
class has_3d_t;
}  // namespace tovrane::core

namespace tovrane::Interface {

class actor_t::hug_t : public pre_shared::enable_pre_shared_from_this<hug_t>,
                       public render::node_t,
                       public advancer::node_t,
                       public suicider::node_t {
 public:
  enum state_t : std::int32_t { approaching = 0, holding = 1, releasing = 2, finished = 3 };

  // Starts the hop of `hugger` onto `target`; `at_once` skips the hop. The hug joins the scene's
  // render list (`scene3d`), advance list and holder list (`core`) when they are given.
  hug_t(const std::weak_ptr<hug_t>& self, core::core_t* core, core::has_3d_t* scene3d, actor_t& target,
        actor_t& hugger, bool at_once);

  // Releases the target: `immediately` ends the hug at once without a hop back (the hugger's
  // puppet stays where it is); otherwise the hugger lets go and hops back to its own point.
  void end(bool immediately);
  // Places the hugger's puppet for this frame.
  void place();

  void prepare(const render::state_t& pass) override;
  void render(const render::state_t& pass) override;
  void advance(const advancer::state_t& state) override;

  actor_t* target;
  actor_t* hugger;
  std::weak_ptr<actor_t> target_ref;
  std::weak_ptr<actor_t> hugger_ref;
  std::weak_ptr<puppet::puppet_t> puppet_ref;
  std::shared_ptr<puppet::implement_t::passive_t> hug_request;
  std::int32_t state = approaching;
  double time = 0.0;  // seconds in the current phase
  D3DXVECTOR3 start{0.0f, 0.0f, 0.0f};  // where the hop starts
  // The target look's hug floats: forward distance and height in cells, both at scale 2 (NaN:
  // √2 and 2 times the first two), lean in degrees.
  std::array<float, 5> params{};
  std::shared_ptr<D3DXVECTOR3> override;
  actor_t::snapshot_t target_snapshot;
};

// The seconds of the hop onto the target and of the hop back (configuration entries 233 and
// 234, 0.3 when absent), and the tilt of a hugging figure (entry 235, 0 when absent); each read
// once.
double hug_approach_seconds();
double hug_release_seconds();
float hug_tilt();

}  // namespace tovrane::Interface
