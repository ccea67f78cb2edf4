// The parts the cockpit holds whose own work comes later: the peephole, alert, silence and
// miasma overlays and the HUD loss are only declared (the scrolling log is battle_log.h's); the scene darkness is
// there as far as the cockpit's arbitration needs it. Main thread only.
#pragma once

#include <memory>

#include "core/node/suicider.h"

namespace tovrane::Interface {

class implement_t;
class dynamic_log_t;
class scope_t;
class alert_t;
class anacoustic_t;
class loss_t;
class miasma_t;

// Stand-in for the scene darkness: made at a level and owned by the core's holder list while it
// holds; `release` clears the holding flag and lets it go at once (the fades and the light come
// with the darkness's own work). Both are recorded for tests.
class dark_t : public suicider::node_t {
 public:
  explicit dark_t(double level) : level(level) {}

  void release();

  double level;
  bool holding = true;
};

std::shared_ptr<dark_t> make_dark(implement_t& owner, double level);

}  // namespace tovrane::Interface
