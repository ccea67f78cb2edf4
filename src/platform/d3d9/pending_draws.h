// The device's recorded draws. Draw calls are recorded with everything they read and carried
// out together, band-parallel over the worker pool, at the first point where their result can
// be seen or their memory changes: present, a lock, a copy or fill, a change of render target
// or depth buffer, the end of a scene, a reset, the device's end. The objects a recorded draw
// uses are held (AddRef) until it has run.
#pragma once

#include <mutex>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/raster/state.h"

namespace platform::d3d9 {

class PendingDraws {
 public:
  PendingDraws() = default;
  ~PendingDraws();
  PendingDraws(const PendingDraws&) = delete;
  PendingDraws& operator=(const PendingDraws&) = delete;

  // Records a draw and holds the objects it uses (null entries are skipped).
  void Add(const raster::PipelineState& state, const raster::DrawCall& call, IUnknown* const* uses, int count);
  // Carries out every recorded draw, then lets go of what they held. Any thread may call it.
  void Flush();

 private:
  std::mutex lock_;  // the queue and the held objects; never held while an object is released
  raster::DrawQueue queue_;
  std::vector<IUnknown*> held_;
};

}  // namespace platform::d3d9
