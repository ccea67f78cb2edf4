// The play state's reset.
#include "data/state/reset/play_state_reset.h"

#include "core/process/adapters.h"

namespace tovrane::data {
namespace {

play_state_hook_t& RunningValuesReset() {
  static play_state_hook_t hook = nullptr;
  return hook;
}

// At 0 the body deletes itself, leaves the process stack and clears the owner's slot.
void ReleaseProcessBody(process::common::process_t& owner) {
  if (CProcess* const body = owner.body) body->Release();
}

}  // namespace

void reset_play_state() {
  ReleaseProcessBody(process::stepping::owner());
  ReleaseProcessBody(process::immediate::owner());
  if (const play_state_hook_t hook = RunningValuesReset()) hook();
}

void set_running_values_reset(const play_state_hook_t hook) { RunningValuesReset() = hook; }

}  // namespace tovrane::data
