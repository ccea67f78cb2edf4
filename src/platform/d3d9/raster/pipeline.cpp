// One draw from start to end: vertices are processed, primitives assembled, clipped and set
// up in chunks, then the target is cut into bands of rows that the worker pool draws in
// parallel. Each band walks every primitive in submission order, so the result is the same
// as drawing on one thread.
#include "platform/d3d9/raster/draw_job.h"

#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/d3d9/raster/clipper.h"
#include "platform/d3d9/raster/packed_target.h"
#include "platform/d3d9/raster/vertex_processing.h"
#include "platform/d3d9/raster/worker_pool.h"

namespace platform::d3d9::raster {
namespace {

constexpr int kVertexChunk = 1024;
constexpr int kPrimitiveChunk = 2048;
constexpr int kBandRows = 16;
constexpr long long kParallelPixels = 16 * 1024;  // below this a draw stays on one thread

PixelRect ClipRect(const PipelineState& s) {
  const Viewport& vp = s.viewport;
  PixelRect r{static_cast<int>(vp.x), static_cast<int>(vp.y), static_cast<int>(vp.x + vp.width) - 1,
              static_cast<int>(vp.y + vp.height) - 1};
  r.x0 = std::max(r.x0, 0);
  r.y0 = std::max(r.y0, 0);
  r.x1 = std::min(r.x1, s.target.width - 1);
  r.y1 = std::min(r.y1, s.target.height - 1);
  if (s.depth.bits) {
    r.x1 = std::min(r.x1, s.depth.width - 1);
    r.y1 = std::min(r.y1, s.depth.height - 1);
  }
  if (s.scissor) {
    r.x0 = std::max<int>(r.x0, s.scissorRect.left);
    r.y0 = std::max<int>(r.y0, s.scissorRect.top);
    r.x1 = std::min<int>(r.x1, s.scissorRect.right - 1);
    r.y1 = std::min<int>(r.y1, s.scissorRect.bottom - 1);
  }
  return r;
}

// Calls fn(i) for i in [0, count), over the worker pool when spread.
void ForEach(int count, bool spread, const std::function<void(int)>& fn) {
  if (spread) {
    WorkerPool::Instance().Run(count, fn);
  } else {
    for (int i = 0; i < count; ++i) fn(i);
  }
}

}  // namespace

DrawJob::DrawJob(const PipelineState& s, const DrawCall& c, DrawScratch& scratch)
    : s_(s), c_(c), scratch_(scratch), clip_(ClipRect(s)), pre_(c.layout.pretransformed) {
  pixels_.Init(s, pre_);
  SetUp();
}

DrawJob::DrawJob(const DrawJob& like, const DrawCall& c, DrawScratch& scratch)
    : s_(like.s_), c_(c), scratch_(scratch), clip_(ClipRect(like.s_)), pre_(c.layout.pretransformed),
      pixels_(like.pixels_) {
  SetUp();
}

void DrawJob::SetUp() {
  // Quads of 2D work (pairs of triangles covering a rectangle) are drawn as rectangles.
  rects_ = pre_ && pixels_.SimpleAffine() && s_.shadeMode != kFlat && s_.fillMode == kFillSolid &&
           (c_.primitive == kTriangleList || c_.primitive == kTriangleStrip || c_.primitive == kTriangleFan);
  if (!s_.target.bits || c_.primitiveCount == 0 || c_.vertexCount == 0 || !c_.vertices || c_.layout.stride == 0)
    clip_ = {0, 0, -1, -1};  // nothing to draw
}

bool DrawJob::Small() const { return c_.vertexCount <= kVertexChunk && c_.primitiveCount <= kPrimitiveChunk; }

void DrawJob::Prepare(bool spread) {
  chunkCount_ = 0;
  rows_ = {0, -1};
  if (clip_.x0 > clip_.x1 || clip_.y0 > clip_.y1) return;
  ProcessVertices(spread);
  Assemble(spread);
  taps_.Clear();
  if (rects_ && chunkCount_ == 1) taps_.Set(pixels_, scratch_.chunks[0]);
  if (taps_.Active()) {
    rows_ = {clip_.y0, clip_.y1};
    return;
  }
  for (int ci = 0; ci < chunkCount_; ++ci) {
    const RowRange& r = scratch_.chunks[ci].reach;
    if (r.y0 > r.y1) continue;
    rows_ = rows_.y0 > rows_.y1 ? r : RowRange{std::min(rows_.y0, r.y0), std::max(rows_.y1, r.y1)};
  }
}

void DrawJob::ProcessVertices(bool spread) {
  // Quads of 2D work go straight onto the screen: they need nothing else of a vertex.
  if (!rects_) scratch_.vertices.resize(c_.vertexCount);
  // Triangles share their corners: each vertex is classified against the clip planes and, when
  // inside them all, projected once (flat shading changes corners' colours per triangle).
  projected_ = !pre_ && s_.shadeMode != kFlat && VerticesPerPrimitive(c_.primitive) == 3;
  if (projected_) scratch_.codes.resize(c_.vertexCount);
  if (projected_ || rects_) scratch_.screen.resize(c_.vertexCount);
  const VertexProcessor processor(s_, c_.layout);
  const int chunks = static_cast<int>((c_.vertexCount + kVertexChunk - 1) / kVertexChunk);
  ForEach(chunks, spread, [&](int chunk) {
    const UINT begin = static_cast<UINT>(chunk) * kVertexChunk;
    const UINT end = std::min<UINT>(c_.vertexCount, begin + kVertexChunk);
    const auto vertex = [&](UINT i) { return c_.vertices + static_cast<std::size_t>(i) * c_.layout.stride; };
    if (rects_) {
      for (UINT i = begin; i < end; ++i) processor.ProcessScreen(vertex(i), scratch_.screen[i]);
      return;
    }
    for (UINT i = begin; i < end; ++i) processor.Process(vertex(i), scratch_.vertices[i]);
    if (!projected_) return;
    for (UINT i = begin; i < end; ++i) {
      scratch_.codes[i] = ClipCodes(scratch_.vertices[i]);
      if (scratch_.codes[i] == 0) scratch_.screen[i] = Project(scratch_.vertices[i], s_.viewport, false);
    }
  });
}

// The vertex of corner k of primitive i counted from the call's first, or vertexCount or more
// when its index is out of range.
inline UINT DrawJob::CornerIndex(UINT i, int k) const {
  const UINT pos = StreamPosition(c_.primitive, i, k);
  UINT index;
  if (!c_.indices) {
    index = c_.firstVertex + pos;
  } else if (c_.indices32) {
    index = static_cast<const std::uint32_t*>(c_.indices)[pos];
  } else {
    index = static_cast<const std::uint16_t*>(c_.indices)[pos];
  }
  return index >= c_.firstVertex ? index - c_.firstVertex : c_.vertexCount;
}

// The processed vertex for corner k of primitive i, or null when its index is out of range.
const ProcessedVertex* DrawJob::Corner(UINT i, int k) const {
  const UINT local = CornerIndex(i, k);
  return local < c_.vertexCount ? &scratch_.vertices[local] : nullptr;
}

void DrawJob::Assemble(bool spread) {
  const int chunks = static_cast<int>((c_.primitiveCount + kPrimitiveChunk - 1) / kPrimitiveChunk);
  if (static_cast<int>(scratch_.chunks.size()) < chunks) scratch_.chunks.resize(chunks);
  chunkCount_ = chunks;
  ForEach(chunks, spread, [&](int chunk) {
    Chunk& out = scratch_.chunks[chunk];
    out.Clear();
    const UINT begin = static_cast<UINT>(chunk) * kPrimitiveChunk;  // even: pairs stay in one chunk
    const UINT end = std::min<UINT>(c_.primitiveCount, begin + kPrimitiveChunk);
    for (UINT i = begin; i < end; ++i) {
      if (rects_ && (i & 1) == 0 && i + 1 < end && AddRect(i, out)) {
        ++i;
        continue;
      }
      AssembleOne(i, out);
    }
  });
}

// Primitives i and i + 1 drawn as one rectangle, when they make one (see SetupRect).
bool DrawJob::AddRect(UINT i, Chunk& out) const {
  const ScreenVertex* triangles[2][3];
  for (int t = 0; t < 2; ++t)
    for (int k = 0; k < 3; ++k) {
      const UINT local = CornerIndex(i + static_cast<UINT>(t), k);
      if (local >= c_.vertexCount) return false;
      triangles[t][k] = &scratch_.screen[local];
    }
  // Only the attributes the pixels read need one plane over the rectangle.
  if (!SetupRect(triangles[0], triangles[1], s_.cullMode, s_.depthBias, s_.slopeScaleDepthBias, clip_, out.Next(),
                 pixels_.ActiveAttributes(), pixels_.ActiveCount()))
    return false;
  out.Add();
  return true;
}

void DrawJob::AssembleOne(UINT i, Chunk& out) const {
  if (rects_) {  // a triangle of a quad draw that is not half of a rectangle, already on the screen
    const ScreenVertex* v[3];
    for (int k = 0; k < 3; ++k) {
      const UINT local = CornerIndex(i, k);
      if (local >= c_.vertexCount) return;
      v[k] = &scratch_.screen[local];
    }
    EmitTriangle(*v[0], *v[1], *v[2], out);
    return;
  }
  const int corners = VerticesPerPrimitive(c_.primitive);
  const ProcessedVertex* v[3] = {};
  for (int k = 0; k < corners; ++k)
    if (!(v[k] = Corner(i, k))) return;
  if (corners == 1) {
    if (pre_ || ClipCodes(*v[0]) == 0) out.points.push_back(Project(*v[0], s_.viewport, pre_));
    out.pixels += 1;
    out.Reach(clip_.y0, clip_.y1);
  } else if (corners == 2) {
    AddLine(*v[0], *v[1], out);
  } else if (projected_) {
    const std::size_t at[3] = {static_cast<std::size_t>(v[0] - scratch_.vertices.data()),
                               static_cast<std::size_t>(v[1] - scratch_.vertices.data()),
                               static_cast<std::size_t>(v[2] - scratch_.vertices.data())};
    const unsigned* codes = scratch_.codes.data();
    if (codes[at[0]] & codes[at[1]] & codes[at[2]]) return;
    if ((codes[at[0]] | codes[at[1]] | codes[at[2]]) == 0) {
      EmitTriangle(scratch_.screen[at[0]], scratch_.screen[at[1]], scratch_.screen[at[2]], out);
    } else {
      AddTriangle(*v[0], *v[1], *v[2], out);
    }
  } else {
    AddTriangle(*v[0], *v[1], *v[2], out);
  }
}

void DrawJob::AddLine(ProcessedVertex a, ProcessedVertex b, Chunk& out) const {
  if (s_.shadeMode == kFlat) std::memcpy(b.attr, a.attr, sizeof(float) * (kSpecularB + 1));
  if (!pre_ && !ClipLine(a, b)) return;
  const ScreenVertex sa = Project(a, s_.viewport, pre_), sb = Project(b, s_.viewport, pre_);
  out.lines.push_back({sa, sb});
  out.pixels += LinePixels(sa, sb);
  out.Reach(clip_.y0, clip_.y1);
}

void DrawJob::AddTriangle(const ProcessedVertex& a, ProcessedVertex b, ProcessedVertex c, Chunk& out) const {
  if (s_.shadeMode == kFlat) {
    std::memcpy(b.attr, a.attr, sizeof(float) * (kSpecularB + 1));
    std::memcpy(c.attr, a.attr, sizeof(float) * (kSpecularB + 1));
  }
  if (pre_) {
    EmitTriangle(Project(a, s_.viewport, true), Project(b, s_.viewport, true), Project(c, s_.viewport, true), out);
    return;
  }
  const unsigned ca = ClipCodes(a), cb = ClipCodes(b), cc = ClipCodes(c);
  if (ca & cb & cc) return;
  if ((ca | cb | cc) == 0) {
    EmitTriangle(Project(a, s_.viewport, false), Project(b, s_.viewport, false), Project(c, s_.viewport, false), out);
    return;
  }
  ProcessedVertex poly[kMaxClipped];
  const int n = ClipTriangle(a, b, c, poly);
  if (n == 0) return;
  ScreenVertex screen[kMaxClipped];
  for (int i = 0; i < n; ++i) screen[i] = Project(poly[i], s_.viewport, false);
  for (int i = 1; i + 1 < n; ++i) EmitTriangle(screen[0], screen[i], screen[i + 1], out);
}

// The pixels a line may cover, for the choice of threads: at most the clip rectangle's
// longer side, whatever the coordinates (huge, infinite or not a number).
long long DrawJob::LinePixels(const ScreenVertex& a, const ScreenVertex& b) const {
  const float span = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
  const int longest = std::max(clip_.x1 - clip_.x0, clip_.y1 - clip_.y0) + 2;
  return span < static_cast<float>(longest) ? static_cast<long long>(span) + 1 : longest;
}

void DrawJob::EmitTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, Chunk& out) const {
  if (s_.fillMode == kFillWireframe || s_.fillMode == kFillPoint) {
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if ((s_.cullMode == kCullCcw && area < 0) || (s_.cullMode == kCullCw && area > 0)) return;
    if (s_.fillMode == kFillPoint) {
      out.points.insert(out.points.end(), {a, b, c});
    } else {
      out.lines.insert(out.lines.end(), {{a, b}, {b, c}, {c, a}});
    }
    out.pixels += 3;
    out.Reach(clip_.y0, clip_.y1);
    return;
  }
  if (!SetupTriangle(a, b, c, s_.cullMode, s_.depthBias, s_.slopeScaleDepthBias, clip_, pixels_.ActiveAttributes(),
                     pixels_.ActiveCount(), out.Next()))
    return;
  out.Add();
}

void DrawJob::DrawBand(int y0, int y1) const {
  PixelRect band = clip_;
  band.y0 = std::max(band.y0, y0);
  band.y1 = std::min(band.y1, y1);
  if (band.y0 > band.y1) return;
  if (taps_.Active()) return taps_.DrawBand(pixels_, band.y0, band.y1);
  PerspectiveBatch batch(pixels_);
  for (int ci = 0; ci < chunkCount_; ++ci) {
    const Chunk& chunk = scratch_.chunks[ci];
    if (chunk.reach.y1 < band.y0 || chunk.reach.y0 > band.y1) continue;
    const std::size_t count = chunk.rows.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (chunk.rows[i].y1 < band.y0 || chunk.rows[i].y0 > band.y1) continue;
      // The next triangle's first lines (all a rectangle reads) are fetched while this one draws.
      if (i + 1 < count) {
        const char* next = reinterpret_cast<const char*>(&chunk.triangles[i + 1]);
        for (int line = 0; line < 3; ++line) __builtin_prefetch(next + 64 * line);
      }
      RasterTriangle(chunk.triangles[i], pixels_, band.y0, band.y1, batch);
    }
    if (!chunk.lines.empty() || !chunk.points.empty()) batch.Flush();
    for (const LineSegment& l : chunk.lines) RasterLine(l.a, l.b, pixels_, band);
    for (const ScreenVertex& p : chunk.points) RasterPoint(p, s_.pointSize, pixels_, band);
  }
  batch.Flush();
}

void Chunk::Clear() {
  rows.clear();
  lines.clear();
  points.clear();
  pixels = 0;
  reach = {0, -1};
}

Triangle& Chunk::Next() {
  if (triangles.size() == rows.size()) triangles.emplace_back();
  return triangles[rows.size()];
}

void Chunk::Add() {
  const Triangle& t = triangles[rows.size()];
  rows.push_back({t.bounds.y0, t.bounds.y1});
  pixels += static_cast<long long>(t.bounds.x1 - t.bounds.x0 + 1) * (t.bounds.y1 - t.bounds.y0 + 1);
  Reach(t.bounds.y0, t.bounds.y1);
}

void Chunk::Reach(int y0, int y1) {
  if (reach.y0 > reach.y1) {
    reach = {y0, y1};
  } else {
    reach = {std::min(reach.y0, y0), std::max(reach.y1, y1)};
  }
}

int VerticesPerPrimitive(DWORD type) {
  switch (type) {
    case kPointList: return 1;
    case kLineList:
    case kLineStrip: return 2;
    default: return 3;
  }
}

UINT StreamPosition(DWORD type, UINT i, int k) {
  switch (type) {
    case kPointList: return i;
    case kLineList: return 2 * i + k;
    case kLineStrip: return i + k;
    case kTriangleList: return 3 * i + k;
    case kTriangleStrip: return (i & 1) && k > 0 ? i + 3 - k : i + k;  // odd triangles keep their winding
    default: return k == 0 ? 0 : i + k;  // fan
  }
}

long long DrawJob::Pixels() const {
  long long pixels = 0;
  for (int ci = 0; ci < chunkCount_; ++ci) pixels += scratch_.chunks[ci].pixels;
  return pixels;
}

void DrawInBands(int y0, int y1, long long pixels, const std::function<void(int, int)>& band) {
  if (pixels == 0 || y0 > y1) return;
  if (pixels < kParallelPixels || WorkerPool::Instance().Threads() == 1) {
    band(y0, y1);
    return;
  }
  const int bands = (y1 - y0 + kBandRows) / kBandRows;
  WorkerPool::Instance().Run(bands, [&](int b) {
    const int first = y0 + b * kBandRows;
    band(first, std::min(y1, first + kBandRows - 1));
  });
}

void RunThenDrawInBands(int count, const std::function<void(int)>& task, int y0, int y1,
                        const std::function<void(int, int)>& band) {
  const int bands = y0 <= y1 ? (y1 - y0 + kBandRows) / kBandRows : 0;
  std::atomic<int> ended{0};
  WorkerPool::Instance().Run(count + bands, [&](int i) {
    if (i < count) {
      task(i);
      if (ended.fetch_add(1, std::memory_order_acq_rel) + 1 == count) ended.notify_all();
      return;
    }
    // Every task was taken before this band (the pool hands them out in order): wait for the
    // ones still running.
    for (int seen = ended.load(std::memory_order_acquire); seen < count; seen = ended.load(std::memory_order_acquire))
      ended.wait(seen, std::memory_order_acquire);
    const int first = y0 + (i - count) * kBandRows;
    band(first, std::min(y1, first + kBandRows - 1));
  });
}

void RunThenDrawStagesInBands(int count, const std::function<void(int)>& task, const std::vector<RowRange>& stages,
                              const std::function<void(int, int, int, const std::function<void()>&)>& band) {
  // Jobs: the tasks, then each stage's bands. left[0] counts the tasks still running, left[s + 1]
  // stage s's bands; progress moves whenever one of them reaches 0.
  const std::size_t n = stages.size();
  std::vector<int> start{count};
  for (const RowRange& r : stages) start.push_back(start.back() + (r.y0 <= r.y1 ? (r.y1 - r.y0 + kBandRows) / kBandRows : 0));
  const std::unique_ptr<std::atomic<int>[]> left(new std::atomic<int>[n + 1]);
  left[0].store(count);
  for (std::size_t s = 0; s < n; ++s) left[s + 1].store(start[s + 1] - start[s]);
  std::atomic<int> progress{0};
  // How many slots, from the first on, have ended (left[k] reached 0 for each): moved on, under
  // the lock, by whoever ends a slot's last job, so that a wait reads one counter, not every
  // slot before its own (a frame of thousands of fills of a picture has as many stages).
  std::atomic<std::size_t> ended_slots{0};
  std::mutex advancing;
  const auto advance = [&] {
    const std::lock_guard hold(advancing);
    std::size_t k = ended_slots.load(std::memory_order_relaxed);
    while (k <= n && left[k].load(std::memory_order_acquire) == 0) ++k;  // slots without jobs too
    ended_slots.store(k, std::memory_order_release);
  };
  advance();
  // Every task and every band of the stages before `stage` has ended. They were all taken before
  // a band of `stage` (the pool hands jobs out in order): wait for the ones still running, awake
  // a while (they end sooner than a sleeping thread wakes).
  const auto ended = [&](std::size_t stage) { return ended_slots.load(std::memory_order_acquire) > stage; };
  const auto wait = [&](std::size_t stage) {
    for (int spins = 0; !ended(stage) && spins < 4096; ++spins) _mm_pause();
    for (int seen = progress.load(std::memory_order_acquire); !ended(stage); seen = progress.load(std::memory_order_acquire))
      progress.wait(seen, std::memory_order_acquire);
  };
  WorkerPool::Instance().Run(start.back(), [&](int i) {
    std::size_t slot = 0;
    if (i >= count) {
      const auto s = static_cast<std::size_t>(std::upper_bound(start.begin(), start.end(), i) - start.begin()) - 1;
      wait(0);
      bool ready = false;
      const std::function<void()> after = [&] {
        if (!ready) wait(s);
        ready = true;
      };
      const RowRange& r = stages[s];
      const int first = r.y0 + (i - start[s]) * kBandRows;
      band(static_cast<int>(s), first, std::min(r.y1, first + kBandRows - 1), after);
      after();
      slot = s + 1;
    } else {
      task(i);
    }
    if (left[slot].fetch_sub(1, std::memory_order_acq_rel) == 1) {
      advance();
      progress.fetch_add(1, std::memory_order_release);
      progress.notify_all();
    }
  });
}

void Draw(const PipelineState& state, const DrawCall& call) {
  thread_local DrawScratch scratch;
  if (state.target.format != TargetFormat::k32 && state.target.bits) {
    // A 16-bit target is drawn through a working copy of the rows the draw touches.
    PipelineState own = state;
    TargetWork work;
    work.Begin(own.target);
    DrawJob job(own, call, scratch);
    job.Prepare(true);
    const PixelRect& clip = job.Clip();
    DrawInBands(clip.y0, clip.y1, job.Pixels(), [&](int y0, int y1) {
      job.DrawBand(y0, y1);
      work.EndDraw();
      work.Close(y0, y1);
    });
    return;
  }
  DrawJob job(state, call, scratch);
  job.Prepare(true);
  const PixelRect& clip = job.Clip();
  DrawInBands(clip.y0, clip.y1, job.Pixels(), [&](int y0, int y1) { job.DrawBand(y0, y1); });
}

void SetThreadCount(int count) { WorkerPool::Instance().SetThreads(count); }

int ThreadCount() { return WorkerPool::Instance().Threads(); }

void SetDefaultState(PipelineState& s) {
  s = PipelineState{};
  D3DMATRIX identity{};
  identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
  s.world = s.view = s.projection = identity;
  for (int i = 0; i < kMaxStages; ++i) {
    s.stages[i] = StageState{};
    s.stages[i].texCoordIndex = static_cast<DWORD>(i);
  }
  s.stages[0].colorOp = kModulate;
  s.stages[0].alphaOp = kSelectArg1;
}

}  // namespace platform::d3d9::raster
