// Recorded draws (and clears and copies among them), carried out together: each record keeps
// copies of what its draw reads; running the queue prepares every draw (the big ones spread
// over the pool; the small ones on the calling thread when they are few, else side by side in
// the batch that draws the bands) and draws band by band, each band walking the draws in order.
#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/d3d9/raster/draw_job.h"
#include "platform/d3d9/raster/packed_target.h"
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
  const Record* like = nullptr;  // the earlier record whose state and pixel set-up it shares
  DrawCall call;
  std::vector<std::uint8_t> vertices, indices;
  std::vector<std::uint8_t> spare;  // the indices' next home when the record becomes a list
  DrawScratch scratch;
  std::optional<DrawJob> job;
  std::optional<ClearCall> clear;  // a recorded clear instead of a draw
  std::optional<PointCopyCall> copy;  // a recorded copy instead of a draw
  // A 16-bit target's: the pixels each call joined into the record may reach (empty: unknown).
  std::vector<std::array<int, 4>> boxes;
};

bool Triangles(DWORD primitive) {
  return primitive == kTriangleList || primitive == kTriangleStrip || primitive == kTriangleFan;
}

bool SameLayout(const VertexLayout& a, const VertexLayout& b) {
  return a.stride == b.stride && a.position == b.position && a.pretransformed == b.pretransformed &&
         a.normal == b.normal && a.diffuse == b.diffuse && a.specular == b.specular && a.pointSize == b.pointSize &&
         a.texCoord[0] == b.texCoord[0] && a.texCoord[1] == b.texCoord[1];
}

// The 32-bit index of corner k of primitive i of a call, counted from the call's first vertex
// and moved by base; an index outside the call's vertices stays outside (the primitive is
// dropped as before).
std::uint32_t ListIndex(const DrawCall& call, UINT i, int k, std::uint32_t base) {
  const UINT pos = StreamPosition(call.primitive, i, k);
  UINT index;
  if (!call.indices) {
    index = call.firstVertex + pos;
  } else if (call.indices32) {
    index = static_cast<const std::uint32_t*>(call.indices)[pos];
  } else {
    index = static_cast<const std::uint16_t*>(call.indices)[pos];
  }
  const UINT local = index - call.firstVertex;
  return index >= call.firstVertex && local < call.vertexCount ? base + local : 0xFFFFFFFFu;
}

// The indices of a list in the stream as ListIndex moves them, one after another (16-bit ones
// eight or four at a time).
template <class Index>
void MoveListIndices(const Index* in, std::size_t n, const DrawCall& call, std::uint32_t base, std::uint32_t* out) {
  const UINT first = call.firstVertex, count = call.vertexCount;
  std::size_t j = 0;
  if constexpr (sizeof(Index) == 2) {
    if (first <= 0xFFFF) {
      // local = index - first in a signed 32-bit lane (no wrap from 16 bits): kept plus base
      // where 0 <= local < count, else every bit set.
      const __m128i from = _mm_set1_epi32(static_cast<int>(first));
      const __m128i to = _mm_set1_epi32(static_cast<int>(std::min<UINT>(count, 0x10000)));
      const __m128i moved = _mm_set1_epi32(static_cast<int>(base)), all = _mm_set1_epi32(-1), zero = _mm_setzero_si128();
      const auto four = [&](__m128i index, std::uint32_t* at) {
        const __m128i local = _mm_sub_epi32(index, from);
        const __m128i outside = _mm_or_si128(_mm_cmplt_epi32(local, zero), _mm_andnot_si128(_mm_cmplt_epi32(local, to), all));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_or_si128(_mm_add_epi32(local, moved), outside));
      };
      for (; j + 8 <= n; j += 8) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + j));
        four(_mm_unpacklo_epi16(eight, zero), out + j);
        four(_mm_unpackhi_epi16(eight, zero), out + j + 4);
      }
      if (j + 4 <= n) {
        four(_mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + j)), zero), out + j);
        j += 4;
      }
    }
  }
  for (; j < n; ++j) {
    const auto index = static_cast<UINT>(in[j]);
    const UINT local = index - first;
    out[j] = index >= first && local < count ? base + local : 0xFFFFFFFFu;
  }
}

// Appends a call's triangles to a list of 32-bit indices, its vertices counted from base.
void AppendTriangles(const DrawCall& call, std::uint32_t base, std::vector<std::uint8_t>& list) {
  const std::size_t at = list.size();
  list.resize(at + static_cast<std::size_t>(call.primitiveCount) * 12);
  auto* out = reinterpret_cast<std::uint32_t*>(list.data() + at);
  if (call.primitive == kTriangleList && call.indices) {
    // A list's corners are its stream in order (text: every call).
    const std::size_t n = static_cast<std::size_t>(call.primitiveCount) * 3;
    if (call.indices32) {
      MoveListIndices(static_cast<const std::uint32_t*>(call.indices), n, call, base, out);
    } else {
      MoveListIndices(static_cast<const std::uint16_t*>(call.indices), n, call, base, out);
    }
    return;
  }
  for (UINT i = 0; i < call.primitiveCount; ++i)
    for (int k = 0; k < 3; ++k) *out++ = ListIndex(call, i, k, base);
}

// Every pixel a call of pre-transformed vertices may reach, a pixel wider on each side than its
// vertices (x0, y0, x1, y1); none when it has other vertices or positions that are not finite.
std::optional<std::array<int, 4>> PixelBox(const DrawCall& call) {
  if (!call.layout.pretransformed || !call.vertices || call.vertexCount == 0) return std::nullopt;
  // x and y side by side in the low lanes; a position that is not finite leaves v - v not 0.
  __m128 low = _mm_set1_ps(std::numeric_limits<float>::infinity()), high = _mm_sub_ps(_mm_setzero_ps(), low);
  __m128 odd = _mm_setzero_ps();
  const std::uint8_t* at = call.vertices + call.layout.position;
  for (UINT i = 0; i < call.vertexCount; ++i, at += call.layout.stride) {
    const __m128 xy = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)));
    odd = _mm_or_ps(odd, _mm_cmpneq_ps(_mm_sub_ps(xy, xy), _mm_setzero_ps()));
    low = _mm_min_ps(low, xy);
    high = _mm_max_ps(high, xy);
  }
  if (_mm_movemask_ps(odd) & 3) return std::nullopt;
  // Clamped first, then rounded (the bounds are whole numbers, so the same as the other way
  // round): truncation is exact there, and moves one toward floor or ceiling where it was not.
  const __m128 far = _mm_set1_ps(1 << 24), near = _mm_sub_ps(_mm_setzero_ps(), far);
  low = _mm_max_ps(_mm_min_ps(low, far), near);
  high = _mm_max_ps(_mm_min_ps(high, far), near);
  __m128i floors = _mm_cvttps_epi32(low), ceilings = _mm_cvttps_epi32(high);
  floors = _mm_add_epi32(floors, _mm_castps_si128(_mm_cmplt_ps(low, _mm_cvtepi32_ps(floors))));
  ceilings = _mm_sub_epi32(ceilings, _mm_castps_si128(_mm_cmpgt_ps(high, _mm_cvtepi32_ps(ceilings))));
  alignas(16) int x0y0[4], x1y1[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(x0y0), floors);
  _mm_store_si128(reinterpret_cast<__m128i*>(x1y1), ceilings);
  return std::array<int, 4>{x0y0[0] - 1, x0y0[1] - 1, x1y1[0] + 1, x1y1[1] + 1};
}

// The record's boxes start with its call's, for a 16-bit target.
void StartBoxes(Record& r) {
  r.boxes.clear();
  if ((r.like ? r.like->state : r.state).target.format == TargetFormat::k32) return;
  if (const auto box = PixelBox(r.call)) r.boxes.push_back(*box);
}

// Calls of a 16-bit target joined into one record at most (each checked against the others).
constexpr std::size_t kMostBoxes = 256;

// Below this many vertices of small draws in all, a run prepares them on the calling thread.
constexpr UINT kSpreadVertices = 256;

// How many of the clears recorded just before a clear it looks at for what it writes over: a
// frame clears a few times, but a picture drawn as thousands of fills (the floor's radar) would
// make every fill look at every one before it. A fill left out of the look is carried out all
// the same, under the later one: the pixels come out the same.
constexpr std::size_t kClearsLookedBack = 16;

// Words of a run keep the bits under `mask` and take `value` in the others (a depth clear that
// keeps the stencil), four at a time.
void KeepBitsRun(std::uint32_t* row, const std::size_t n, const std::uint32_t mask, const std::uint32_t value) {
  const __m128i keep = _mm_set1_epi32(static_cast<int>(mask)), put = _mm_set1_epi32(static_cast<int>(value));
  std::size_t x = 0;
  for (; x + 4 <= n; x += 4) {
    auto* const at = reinterpret_cast<__m128i*>(row + x);
    _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(at), keep), put));
  }
  for (; x < n; ++x) row[x] = (row[x] & mask) | value;
}

// Whether every rectangle of `inner` lies inside one of `outer`.
bool Covers(const std::vector<std::array<int, 4>>& outer, const std::vector<std::array<int, 4>>& inner) {
  return std::all_of(inner.begin(), inner.end(), [&](const std::array<int, 4>& r) {
    return std::any_of(outer.begin(), outer.end(), [&](const std::array<int, 4>& o) {
      return o[0] <= r[0] && o[1] <= r[1] && o[2] >= r[2] && o[3] >= r[3];
    });
  });
}

// A recorded clear's part in rows [first, last]; a 16-bit target's through its working copy.
void ClearRows(const ClearCall& c, TargetWork* work, int first, int last) {
  // Values in locals: the rows written could alias the record's fields for the compiler.
  const std::uint32_t color = c.color, mask = ~c.depthMask, value = c.depthValue;
  for (const auto& rect : c.rects) {
    const int y0 = std::max(rect[1], first), y1 = std::min(rect[3], last);
    if (y0 > y1) continue;
    const auto n = static_cast<std::size_t>(rect[2] - rect[0] + 1);
    if (work) {
      work->Fill(y0, y1, rect[0], rect[2], static_cast<std::uint16_t>(color));
    } else if (c.target.bits) {
      for (int y = y0; y <= y1; ++y) {
        FillRun(reinterpret_cast<std::uint32_t*>(c.target.bits + static_cast<std::size_t>(y) * c.target.pitch) + rect[0],
                  n, color);
      }
    }
    if (!c.depth.bits) continue;
    for (int y = y0; y <= y1; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(c.depth.bits + static_cast<std::size_t>(y) * c.depth.pitch) + rect[0];
      if (mask == 0) {
        FillRun(row, n, value);
      } else {
        KeepBitsRun(row, n, mask, value);
      }
    }
  }
}

bool DrawsNothing(const DrawCall& call) {
  return call.primitiveCount == 0 || call.vertexCount == 0 || !call.vertices || call.layout.stride == 0;
}

}  // namespace

struct DrawQueue::Impl {
  std::vector<std::unique_ptr<Record>> records;  // pinned: jobs and records point into them
  std::vector<std::unique_ptr<TargetWork>> works;  // of the 16-bit targets of a run, kept for their memory
  std::size_t count = 0;
  std::uint64_t first = 1;  // the number of records[0]
  DrawScratch scratch;  // every draw's, when the draws run one after another on one thread
  std::vector<std::size_t> stages;  // the first record of each stage after the first
  // Per stage, how many of its first records touch nothing the stages before it draw or read
  // (they may run beside those stages).
  std::vector<std::size_t> free;

  // Stage s's records: [StageBegin(s), StageBegin(s + 1)).
  std::size_t StageBegin(std::size_t s) const { return s == 0 ? 0 : s <= stages.size() ? stages[s - 1] : count; }

  // The record numbered `number` while it is in the queue, else null.
  Record* Find(std::uint64_t number) const {
    return number >= first && number - first < count ? records[number - first].get() : nullptr;
  }
  Record& Next() {
    if (count == records.size()) records.push_back(std::make_unique<Record>());
    return *records[count++];
  }
  void CopyCall(Record& r, const DrawCall& call);
  void FindFree();
  std::vector<ColorTarget> BeginTargets();
  void RunInOrder(const std::vector<TargetWork*>& works, const std::vector<ColorTarget>& targets);
  void RunInBands(const std::vector<TargetWork*>& works, const std::vector<ColorTarget>& targets, int rows,
                  const std::function<void(int, int)>& then);
  void DrawPrepared(long long pixels, int y0, int y1, const std::function<void(int, int)>& band) const;
};

DrawQueue::DrawQueue() : impl_(new Impl) {}
DrawQueue::~DrawQueue() { delete impl_; }

bool DrawQueue::Empty() const { return impl_->count == 0; }

std::uint64_t DrawQueue::Add(const PipelineState& state, const DrawCall& call) {
  if (DrawsNothing(call)) return 0;
  Record& r = impl_->Next();
  r.state = state;
  for (int i = 0; i < kMaxStages; ++i) {
    if (!state.textures[i]) continue;
    r.views[i] = *state.textures[i];
    r.state.textures[i] = &r.views[i];
  }
  r.like = nullptr;
  r.clear.reset();
  r.copy.reset();
  impl_->CopyCall(r, call);
  StartBoxes(r);
  return impl_->first + impl_->count - 1;
}

std::uint64_t DrawQueue::AddLike(std::uint64_t like, const DrawCall& call) {
  const Record* source = impl_->Find(like);
  // The pixel set-up depends on the state and on whether the vertices are pre-transformed.
  if (!source || source->call.layout.pretransformed != call.layout.pretransformed) return 0;
  if (DrawsNothing(call)) return like;
  Record& r = impl_->Next();
  r.like = source->like ? source->like : source;
  r.clear.reset();
  r.copy.reset();
  impl_->CopyCall(r, call);
  StartBoxes(r);
  return impl_->first + impl_->count - 1;
}

// The record's own copies of the call's vertices and indices.
void DrawQueue::Impl::CopyCall(Record& r, const DrawCall& call) {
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

void DrawQueue::AddClear(const ClearCall& clear) {
  if (clear.rects.empty() || (!clear.target.bits && !clear.depth.bits)) return;
  // What the clears recorded just before it (no draw between) write and it writes over again
  // is left out of them: a frame that clears its target and depth several times writes each once.
  const std::size_t oldest = impl_->count > kClearsLookedBack ? impl_->count - kClearsLookedBack : 0;
  for (std::size_t i = impl_->count; i-- > oldest;) {
    Record& earlier = *impl_->records[i];
    if (!earlier.clear) break;
    ClearCall& old = *earlier.clear;
    if (!Covers(clear.rects, old.rects)) continue;
    if (old.target.bits && old.target.bits == clear.target.bits) {
      old.target.bits = nullptr;
      earlier.state.target.bits = nullptr;
    }
    if (old.depth.bits && old.depth.bits == clear.depth.bits && (old.depthMask & ~clear.depthMask) == 0)
      old.depth.bits = nullptr;
  }
  Record& r = impl_->Next();
  r.like = nullptr;
  r.state.target = clear.target;
  r.call = DrawCall{};
  r.clear = clear;
  r.copy.reset();
}

void DrawQueue::AddCopy(const PointCopyCall& copy) {
  if (copy.columns.empty() || copy.rows.empty() || !copy.source || !copy.dest || !copy.tables) return;
  Record& r = impl_->Next();
  r.like = nullptr;
  r.state.target = ColorTarget{};
  r.call = DrawCall{};
  r.clear.reset();
  r.copy = copy;
}

bool DrawQueue::Uses(const std::uint8_t* const bits) const {
  if (!bits) return false;
  for (std::size_t i = 0; i < impl_->count; ++i) {
    const Record& r = *impl_->records[i];
    if (r.copy) {
      if (r.copy->source == bits || r.copy->dest == bits) return true;
      continue;
    }
    if (r.clear) {
      if (r.clear->target.bits == bits || r.clear->depth.bits == bits) return true;
      continue;
    }
    const PipelineState& state = r.like ? r.like->state : r.state;
    if (state.target.bits == bits || state.depth.bits == bits) return true;
    for (const TextureView* view : state.textures) {
      if (!view) continue;
      for (int level = 0; level < view->levelCount; ++level)
        if (view->levels[level].bits == bits) return true;
    }
  }
  return false;
}

bool DrawQueue::Reads(const std::uint8_t* const bits) const {
  if (!bits) return false;
  for (std::size_t i = 0; i < impl_->count; ++i) {
    const Record& r = *impl_->records[i];
    if (r.copy) {
      if (r.copy->source == bits) return true;
      continue;
    }
    if (r.clear) continue;
    const PipelineState& state = r.like ? r.like->state : r.state;
    for (const TextureView* view : state.textures) {
      if (!view) continue;
      for (int level = 0; level < view->levelCount; ++level)
        if (view->levels[level].bits == bits) return true;
    }
  }
  return false;
}

bool DrawQueue::Extend(std::uint64_t last, const DrawCall& call) {
  if (impl_->count == 0 || last != impl_->first + impl_->count - 1) return false;
  Record& r = *impl_->records[impl_->count - 1];
  if (!Triangles(r.call.primitive) || !Triangles(call.primitive) || !SameLayout(r.call.layout, call.layout)) return false;
  if (call.primitiveCount == 0 || call.vertexCount == 0 || !call.vertices) return true;  // draws nothing
  // A 16-bit target rounds what each call drew before the next one blends with it: calls join
  // only where no pixel of one can be a pixel of another (text, glyph run by glyph run).
  const bool sixteen = (r.like ? r.like->state : r.state).target.format != TargetFormat::k32;
  std::optional<std::array<int, 4>> box;
  if (sixteen) {
    box = PixelBox(call);
    if (!box || r.boxes.empty() || r.boxes.size() >= kMostBoxes) return false;
    const auto meets = [&](const std::array<int, 4>& b) {
      return b[0] <= (*box)[2] && (*box)[0] <= b[2] && b[1] <= (*box)[3] && (*box)[1] <= b[3];
    };
    if (std::any_of(r.boxes.begin(), r.boxes.end(), meets)) return false;
  }
  constexpr UINT kMost = 1u << 28;
  if (r.call.vertexCount >= kMost || call.vertexCount >= kMost || r.call.primitiveCount >= kMost ||
      call.primitiveCount >= kMost)
    return false;
  if (r.call.primitive != kTriangleList || !r.call.indices32 || r.call.firstVertex != 0) {
    // The record becomes a list of 32-bit indices over its own copy of the vertices.
    r.spare.clear();
    AppendTriangles(r.call, 0, r.spare);
    r.indices.swap(r.spare);
    r.call.primitive = kTriangleList;
    r.call.indices32 = true;
    r.call.firstVertex = 0;
  }
  // Triangles are paired into rectangles two by two: keep each call's first triangle even.
  if (r.call.primitiveCount % 2 != 0) {
    r.indices.resize(r.indices.size() + 12, 0);  // a degenerate triangle, dropped in set-up
    ++r.call.primitiveCount;
  }
  const std::uint32_t base = r.call.vertexCount;
  r.vertices.insert(r.vertices.end(), call.vertices, call.vertices + static_cast<std::size_t>(call.vertexCount) * call.layout.stride);
  AppendTriangles(call, base, r.indices);
  r.call.vertexCount += call.vertexCount;
  r.call.primitiveCount += call.primitiveCount;
  r.call.vertices = r.vertices.data();
  r.call.indices = r.indices.data();
  if (sixteen) r.boxes.push_back(*box);
  return true;
}

void DrawQueue::EndStage() {
  if (impl_->count != 0 && impl_->StageBegin(impl_->stages.size()) != impl_->count) impl_->stages.push_back(impl_->count);
}

void DrawQueue::Run() { Run(0, nullptr); }

// Each 16-bit target the draws draw into gets one working copy (records that share another's
// state share its target): their state views the copy from here on. Answers the copies' views.
std::vector<ColorTarget> DrawQueue::Impl::BeginTargets() {
  std::vector<std::pair<const std::uint8_t*, ColorTarget>> targets;  // the memory, and the view of its copy
  for (std::size_t i = 0; i < count; ++i) {
    Record& r = *records[i];
    ColorTarget& target = r.state.target;
    if (r.like || target.format == TargetFormat::k32 || !target.bits) continue;
    const auto known = std::find_if(targets.begin(), targets.end(), [&](const auto& t) { return t.first == target.bits; });
    if (known != targets.end()) {
      target = known->second;
    } else {
      if (targets.size() == works.size()) works.push_back(std::make_unique<TargetWork>());
      const std::uint8_t* memory = target.bits;
      works[targets.size()]->Begin(target);
      targets.emplace_back(memory, target);
    }
  }
  std::vector<ColorTarget> views;
  for (const auto& target : targets) views.push_back(target.second);
  return views;
}

namespace {

// The memory a record writes (its target and depth buffer, a clear's, a copy's destination) and
// reads besides (texture levels, a copy's source).
void MemoryOf(const Record& r, std::vector<const std::uint8_t*>& writes, std::vector<const std::uint8_t*>& reads) {
  if (r.clear) {
    writes.push_back(r.clear->target.bits);
    writes.push_back(r.clear->depth.bits);
    return;
  }
  if (r.copy) {
    writes.push_back(r.copy->dest);
    reads.push_back(r.copy->source);
    return;
  }
  const PipelineState& state = r.like ? r.like->state : r.state;
  writes.push_back(state.target.bits);
  writes.push_back(state.depth.bits);
  for (const TextureView* view : state.textures) {
    if (!view) continue;
    for (int level = 0; level < view->levelCount; ++level) reads.push_back(view->levels[level].bits);
  }
}

bool Meets(const std::vector<const std::uint8_t*>& a, const std::vector<const std::uint8_t*>& b) {
  return std::any_of(a.begin(), a.end(), [&](const std::uint8_t* p) {
    return p && std::find(b.begin(), b.end(), p) != b.end();
  });
}

}  // namespace

// Before the 16-bit targets' working copies: every record still names its target's own memory.
void DrawQueue::Impl::FindFree() {
  free.assign(stages.size() + 1, 0);
  std::vector<const std::uint8_t*> written, read;  // by the stages before the current one
  for (std::size_t s = 0; s <= stages.size(); ++s) {
    const std::size_t begin = StageBegin(s), end = StageBegin(s + 1);
    std::vector<const std::uint8_t*> writes, reads;
    bool waits = false;
    for (std::size_t i = begin; i < end; ++i) {
      writes.clear();
      reads.clear();
      MemoryOf(*records[i], writes, reads);
      waits = waits || Meets(writes, written) || Meets(writes, read) || Meets(reads, written);
      if (!waits) ++free[s];
    }
    for (std::size_t i = begin; i < end; ++i) MemoryOf(*records[i], written, read);
  }
}

void DrawQueue::Run(int rows, const std::function<void(int, int)>& then) {
  const std::size_t count = impl_->count;
  if (count == 0) return;
  if (!impl_->stages.empty() && WorkerPool::Instance().Threads() > 1) impl_->FindFree();
  const std::vector<ColorTarget> targets = impl_->BeginTargets();
  std::vector<TargetWork*> works(count, nullptr);
  for (std::size_t i = 0; i < count; ++i) {
    const Record& r = *impl_->records[i];
    works[i] = (r.like ? r.like->state : r.state).target.work;
  }
  if (WorkerPool::Instance().Threads() == 1) {
    impl_->RunInOrder(works, targets);
    if (then && rows > 0) then(0, rows - 1);
  } else {
    impl_->RunInBands(works, targets, rows, then);
  }
  for (std::size_t i = 0; i < count; ++i) impl_->records[i]->job.reset();
  impl_->first += count;
  impl_->count = 0;
  impl_->stages.clear();
}

// On one thread each draw is set up and drawn before the next, all through one scratch: what
// a draw set up is still in the cache when its pixels are drawn.
void DrawQueue::Impl::RunInOrder(const std::vector<TargetWork*>& works, const std::vector<ColorTarget>& targets) {
  int y0 = 0, y1 = -1;
  const auto reach = [&](int top, int bottom) {
    y0 = y1 < y0 ? top : std::min(y0, top);
    y1 = std::max(y1, bottom);
  };
  std::size_t stage = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (stage < stages.size() && i == stages[stage]) {
      // The next stage may read what this one drew into a 16-bit target.
      for (const ColorTarget& target : targets) target.work->Close(y0, y1);
      ++stage;
    }
    Record& r = *records[i];
    if (r.clear) {
      ClearRows(*r.clear, works[i], 0, std::numeric_limits<int>::max());
      for (const auto& rect : r.clear->rects) reach(rect[1], rect[3]);
      continue;
    }
    if (r.copy) {
      CopyPointRows(*r.copy, 0, std::numeric_limits<int>::max());
      continue;
    }
    if (r.like) {
      r.job.emplace(*r.like->job, r.call, scratch);
    } else {
      r.job.emplace(r.state, r.call, scratch);
    }
    r.job->Prepare(false);
    const PixelRect& clip = r.job->Clip();
    if (clip.y0 <= clip.y1 && r.job->Pixels() > 0) {
      r.job->DrawBand(clip.y0, clip.y1);
      reach(clip.y0, clip.y1);
    }
    if (works[i]) works[i]->EndDraw();
  }
  for (const ColorTarget& target : targets) target.work->Close(y0, y1);
}

// On more threads every draw is set up (the big ones spread over the pool), then every band of
// rows walks the draws in order.
void DrawQueue::Impl::RunInBands(const std::vector<TargetWork*>& works, const std::vector<ColorTarget>& targets,
                                 int rows, const std::function<void(int, int)>& then) {
  std::vector<Record*> small;
  std::vector<std::size_t> smallAt;  // their places in the queue
  UINT smallVertices = 0;
  // The rows each record may draw in: a draw's once it is prepared, every row for the others. A
  // band passes over the draws that cannot reach it without reading their records.
  std::vector<RowRange> drawn(count, RowRange{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()});
  int y0 = 0, y1 = -1;  // the rows the draws may reach, before they are prepared
  long long clearPixels = 0;
  std::vector<RowRange> reach(stages.size() + 1, RowRange{0, -1});  // each stage's
  std::size_t stage = 0;
  const auto reaches = [&](int top, int bottom) {
    y0 = y1 < y0 ? top : std::min(y0, top);
    y1 = std::max(y1, bottom);
    RowRange& r = reach[stage];
    r = r.y1 < r.y0 ? RowRange{top, bottom} : RowRange{std::min(r.y0, top), std::max(r.y1, bottom)};
  };
  for (std::size_t i = 0; i < count; ++i) {
    if (stage < stages.size() && i == stages[stage]) ++stage;
    Record& r = *records[i];
    if (r.clear) {
      for (const auto& rect : r.clear->rects) {
        reaches(rect[1], rect[3]);
        clearPixels += static_cast<long long>(rect[2] - rect[0] + 1) * (rect[3] - rect[1] + 1);
      }
      continue;
    }
    if (r.copy) {
      // Its source rows decide which band writes each row.
      reaches(r.copy->rows.front(), r.copy->rows.back());
      clearPixels += static_cast<long long>(r.copy->columns.size() * r.copy->rows.size());
      continue;
    }
    if (r.like) {
      r.job.emplace(*r.like->job, r.call, r.scratch);
    } else {
      r.job.emplace(r.state, r.call, r.scratch);
    }
    const PixelRect& clip = r.job->Clip();
    if (clip.y0 <= clip.y1) reaches(clip.y0, clip.y1);
    if (r.job->Small()) {
      small.push_back(&r);
      smallAt.push_back(i);
      smallVertices += r.call.vertexCount;
    } else {
      r.job->Prepare(true);
      drawn[i] = r.job->Rows();
    }
  }
  // Many small draws are prepared in the batch that draws the bands, over every row they may
  // reach (and every row handed on).
  const bool together = then || smallVertices >= kSpreadVertices;
  // A draw passed over still ends its draw on a 16-bit target, as one that drew nothing there.
  const auto passed = [&](std::size_t i, int first, int last) {
    if (drawn[i].y1 >= first && drawn[i].y0 <= last) return false;
    if (works[i]) works[i]->EndDraw();
    return true;
  };
  const auto band = [&](int first, int last) {
    for (std::size_t i = 0; i < count; ++i) {
      if (passed(i, first, last)) continue;
      const Record& r = *records[i];
      if (r.clear) {
        ClearRows(*r.clear, works[i], first, last);
        continue;
      }
      if (r.copy) {
        CopyPointRows(*r.copy, first, last);
        continue;
      }
      r.job->DrawBand(first, last);
      if (works[i]) works[i]->EndDraw();
    }
    for (const ColorTarget& target : targets) target.work->Close(first, last);
    if (then && first < rows) then(std::max(first, 0), std::min(last, rows - 1));
  };
  const auto prepare = [&](int i) {
    const auto k = static_cast<std::size_t>(i);
    small[k]->job->Prepare(false);
    drawn[smallAt[k]] = small[k]->job->Rows();
  };
  if (!stages.empty()) {
    // Stages in one batch: each stage's bands over its own rows (the last one's over every row
    // handed on too); from its first record that touches what the stages before it draw or read,
    // after every band of theirs.
    if (then) reach.back() = RowRange{0, std::max(reach.back().y1, rows - 1)};
    const std::size_t last = stages.size();
    // The 16-bit targets each stage draws into. A band closes only its own stage's: a later
    // stage's first records may be drawing rows of another target beside it.
    std::vector<std::vector<TargetWork*>> drawn(last + 1);
    for (std::size_t s = 0; s <= last; ++s)
      for (std::size_t i = StageBegin(s); i < StageBegin(s + 1); ++i)
        if (works[i] && std::find(drawn[s].begin(), drawn[s].end(), works[i]) == drawn[s].end())
          drawn[s].push_back(works[i]);
    const auto band = [&](int s, int first, int end, const std::function<void()>& after) {
      const auto st = static_cast<std::size_t>(s);
      for (std::size_t i = StageBegin(st); i < StageBegin(st + 1); ++i) {
        if (i - StageBegin(st) == free[st]) after();  // the first that depends on the stages before
        if (passed(i, first, end)) continue;
        const Record& r = *records[i];
        if (r.clear) {
          ClearRows(*r.clear, works[i], first, end);
        } else if (r.copy) {
          CopyPointRows(*r.copy, first, end);
        } else {
          r.job->DrawBand(first, end);
          if (works[i]) works[i]->EndDraw();
        }
      }
      after();
      for (TargetWork* work : drawn[st]) work->Close(first, end);
      if (then && st == last && first < rows) then(std::max(first, 0), std::min(end, rows - 1));
    };
    RunThenDrawStagesInBands(static_cast<int>(small.size()), prepare, reach, band);
    return;
  }
  if (together) {
    if (then) y0 = 0, y1 = std::max(y1, rows - 1);
    RunThenDrawInBands(static_cast<int>(small.size()), prepare, y0, y1, band);
  } else {
    for (std::size_t i = 0; i < small.size(); ++i) prepare(static_cast<int>(i));
    DrawPrepared(clearPixels, y0, y1, band);
  }
}

// The prepared draws in bands over the rows they reach (and rows [y0, y1] of `pixels` more, the
// clears'), spread when they have pixels enough.
void DrawQueue::Impl::DrawPrepared(long long pixels, int y0, int y1, const std::function<void(int, int)>& band) const {
  for (std::size_t i = 0; i < count; ++i) {
    if (!records[i]->job) continue;
    const DrawJob& job = *records[i]->job;
    const PixelRect& clip = job.Clip();
    if (clip.y0 > clip.y1) continue;
    pixels += job.Pixels();
    y0 = y1 < y0 ? clip.y0 : std::min(y0, clip.y0);
    y1 = std::max(y1, clip.y1);
  }
  DrawInBands(y0, y1, pixels, band);
}

}  // namespace platform::d3d9::raster
