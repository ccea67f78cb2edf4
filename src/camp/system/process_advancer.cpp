// The advance of the process behind the camp.
#include "camp/system/process_advancer.h"

#include <algorithm>

#include "app/process/process.h"
#include "script/scene/frame/scene_frame.h"

namespace tovrane::camp {
namespace {

// While it lives: a reference on "Camp", the story script held, the story scene on top and
// "Camp" not alive; all put back in reverse order at its end.
class story_advance_scope_t {
 public:
  story_advance_scope_t(CProcess& camp, CProcess& scene) : camp_(camp), alive_(camp.alive) {
    camp_.AddRef();
    ++script::script_step_hold;
    top_ = GetTopProcess();
    BringProcessToTop(&scene);
    camp_.alive = 0;
  }
  ~story_advance_scope_t() {
    camp_.alive = alive_;
    BringProcessToTop(top_);
    --script::script_step_hold;
    camp_.Release();  // the camp may end here when that was its last reference
  }
  story_advance_scope_t(const story_advance_scope_t&) = delete;
  story_advance_scope_t& operator=(const story_advance_scope_t&) = delete;

 private:
  CProcess& camp_;
  const std::uint8_t alive_;
  CProcess* top_ = nullptr;
};

}  // namespace

void process_advancer_t::advance(const advancer::state_t& state) {
  const std::vector<CProcess*>& stack = ProcessStack();
  if (std::find(stack.rbegin(), stack.rend(), process) == stack.rend()) {
    suicide();
    return;
  }
  CProcess* const camp = story_scene ? FindProcess("Camp") : nullptr;
  if (!camp) {
    process->advance(state.frame_time);
    return;
  }
  const story_advance_scope_t scope(*camp, *process);
  process->advance(state.frame_time);
}

std::shared_ptr<process_advancer_t> make_process_advancer(CProcess* const process, const bool story_scene) {
  return std::make_shared<process_advancer_t>(process, story_scene);
}

}  // namespace tovrane::camp
