// The battle's script queue: story-script calls the battle runs while it is on screen.
#pragma once

#include "core/node/advancer.h"

namespace tovrane::core {

class core_t;

class script_queue_t {
 public:
  // Before the first pass and after each one: true when a queued script started, which ends
  // the core's advance for the frame.
  bool per_pass(core_t& /*core*/, const advancer::state_t& /*state*/) { return false; }
  // Every draw of the core.
  void draw_rule(core_t& /*core*/) {}
};

}  // namespace tovrane::core
