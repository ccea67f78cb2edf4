// Keeps the process behind the camp moving: the dungeon advances as it is; a story scene
// advances with its script held (it animates but runs no script step) and with the camp made
// not alive for that call, so the scene does not hand the frame back to the camp. The camp core
// owns it; it removes itself once the process behind has left the stack. Main thread only.
#pragma once

#include <memory>

#include "core/node/advancer.h"
#include "core/node/suicider.h"

namespace tovrane {
class CProcess;
}

namespace tovrane::camp {

class process_advancer_t : public suicider::node_t, public advancer::node_t {
 public:
  process_advancer_t(CProcess* process, bool story_scene) : process(process), story_scene(story_scene) {}

  void advance(const advancer::state_t& state) override;

  CProcess* const process;  // not owned
  const bool story_scene;
};

std::shared_ptr<process_advancer_t> make_process_advancer(CProcess* process, bool story_scene);

}  // namespace tovrane::camp
