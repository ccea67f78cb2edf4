// Recording and carrying out the device's draws.
#include "platform/d3d9/pending_draws.h"

namespace platform::d3d9 {

PendingDraws::~PendingDraws() { Flush(); }

void PendingDraws::Add(const raster::PipelineState& state, const raster::DrawCall& call, IUnknown* const* uses,
                       int count) {
  const std::lock_guard hold(lock_);
  queue_.Add(state, call);
  for (int i = 0; i < count; ++i)
    if (uses[i]) {
      uses[i]->AddRef();
      held_.push_back(uses[i]);
    }
}

void PendingDraws::Flush() {
  std::vector<IUnknown*> done;
  {
    const std::lock_guard hold(lock_);
    if (queue_.Empty() && held_.empty()) return;
    queue_.Run();
    done.swap(held_);
  }
  // Released outside the lock: the last release of an object may reach the device's own lock.
  for (IUnknown* object : done) object->Release();
}

}  // namespace platform::d3d9
