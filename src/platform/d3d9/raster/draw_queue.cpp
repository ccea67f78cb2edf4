// Recorded draws, carried out together: each record keeps copies of what its draw reads;
// running the queue prepares every draw (the big ones spread over the pool, the small ones
// side by side) and then draws band by band, each band walking the draws in order.
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "platform/d3d9/raster/draw_job.h"
#include "platform/d3d9/raster/worker_pool.h"

namespace platform::d3d9::raster {
namespace {

// Indices a call reads: one per corner of each primitive, shared corners counted once.
UINT IndexCount(DWORD primitive, UINT primitives) {
  switch (primitive) {
    case kPointList: return primitives;
    case kLineList: return primitives * 2;
    case kLineStrip: return primitives + 1;
    case kTriangleList: return primitives * 3;
    default: return primitives + 2;  // strips and fans
  }
}

struct Record {
  PipelineState state;
  TextureView views[kMaxStages];
  DrawCall call;
  std::vector<std::uint8_t> vertices, indices;
  DrawScratch scratch;
  std::optional<DrawJob> job;
};

}  // namespace

struct DrawQueue::Impl {
  std::vector<std::unique_ptr<Record>> records;  // pinned: jobs point into them
  std::size_t count = 0;
};

DrawQueue::DrawQueue() : impl_(new Impl) {}
DrawQueue::~DrawQueue() { delete impl_; }

bool DrawQueue::Empty() const { return impl_->count == 0; }

void DrawQueue::Add(const PipelineState& state, const DrawCall& call) {
  if (call.primitiveCount == 0 || call.vertexCount == 0 || !call.vertices || call.layout.stride == 0) return;
  if (impl_->count == impl_->records.size()) impl_->records.push_back(std::make_unique<Record>());
  Record& r = *impl_->records[impl_->count++];
  r.state = state;
  for (int i = 0; i < kMaxStages; ++i) {
    if (!state.textures[i]) continue;
    r.views[i] = *state.textures[i];
    r.state.textures[i] = &r.views[i];
  }
  r.call = call;
  const std::uint8_t* vertices = call.vertices;
  r.vertices.assign(vertices, vertices + static_cast<std::size_t>(call.vertexCount) * call.layout.stride);
  r.call.vertices = r.vertices.data();
  if (call.indices) {
    const auto* indices = static_cast<const std::uint8_t*>(call.indices);
    const std::size_t bytes = static_cast<std::size_t>(IndexCount(call.primitive, call.primitiveCount)) *
                              (call.indices32 ? 4 : 2);
    r.indices.assign(indices, indices + bytes);
    r.call.indices = r.indices.data();
  }
}

void DrawQueue::Run() {
  const std::size_t count = impl_->count;
  if (count == 0) return;
  std::vector<Record*> small;
  for (std::size_t i = 0; i < count; ++i) {
    Record& r = *impl_->records[i];
    r.job.emplace(r.state, r.call, r.scratch);
    if (r.job->Small()) {
      small.push_back(&r);
    } else {
      r.job->Prepare(true);
    }
  }
  WorkerPool::Instance().Run(static_cast<int>(small.size()),
                             [&](int i) { small[static_cast<std::size_t>(i)]->job->Prepare(false); });
  long long pixels = 0;
  int y0 = 0, y1 = -1;
  for (std::size_t i = 0; i < count; ++i) {
    const DrawJob& job = *impl_->records[i]->job;
    const PixelRect& clip = job.Clip();
    if (clip.y0 > clip.y1) continue;
    pixels += job.Pixels();
    y0 = y1 < y0 ? clip.y0 : std::min(y0, clip.y0);
    y1 = std::max(y1, clip.y1);
  }
  DrawInBands(y0, y1, pixels, [&](int first, int last) {
    for (std::size_t i = 0; i < count; ++i) impl_->records[i]->job->DrawBand(first, last);
  });
  for (std::size_t i = 0; i < count; ++i) impl_->records[i]->job.reset();
  impl_->count = 0;
}

}  // namespace platform::d3d9::raster
