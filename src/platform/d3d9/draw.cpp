// The four draw calls: find the vertices (and indices), bound them by what the buffers hold,
// build the pipeline state and hand the call to the rasteriser.
#include "platform/d3d9/draw.h"

#include <algorithm>

#include "platform/d3d9/access.h"
#include "platform/d3d9/draw_setup.h"

namespace platform::d3d9 {
namespace {

struct VertexSource {
  const BYTE* bytes = nullptr;
  UINT size = 0;  // bytes readable from `bytes`
  UINT stride = 0;
};

bool ResolveLayout(const DeviceState& state, UINT stride, raster::VertexLayout& layout) {
  if (state.declaration) {
    const std::vector<D3DVERTEXELEMENT9>* elements = ElementsOf(state.declaration);
    return elements && LayoutFromDeclaration(*elements, stride, layout);
  }
  // The layout of the last vertex format, kept: draws of one format follow each other (text).
  thread_local DWORD known_fvf = 0;
  thread_local raster::VertexLayout known;
  if (state.fvf == 0 || state.fvf != known_fvf) {
    if (!LayoutFromFvf(state.fvf, layout)) return false;
    known_fvf = state.fvf;
    known = layout;
  } else {
    layout = known;
  }
  layout.stride = stride;
  return true;
}

// Whether a draw samples the memory it draws into (undefined in Direct3D; drawn at once here).
bool SamplesItsTarget(const raster::PipelineState& p) {
  for (const raster::TextureView* view : p.textures) {
    if (!view) continue;
    for (int i = 0; i < view->levelCount; ++i)
      if (view->levels[i].bits == p.target.bits || (p.depth.bits && view->levels[i].bits == p.depth.bits)) return true;
  }
  return false;
}

// A depth test LESSEQUAL without writes, stencil or bias passes every pixel of a call at depth 0:
// the call is drawn without it.
bool DepthTestPassesAll(const raster::PipelineState& p, const raster::DrawCall& call) {
  return p.zEnable && !p.zWrite && p.zFunc == raster::kLessEqual && !p.stencil && p.depthBias == 0.0f &&
         p.slopeScaleDepthBias == 0.0f && AtDepthZero(call);
}

// Draws after every argument has been checked: vertices [first, first + count) of the index
// space starting at `base` (whose size bounds what may be read).
HRESULT Run(DeviceState& state, PendingDraws& pending, D3DPRIMITIVETYPE type, UINT primitive_count,
            const VertexSource& source, UINT first, UINT count, const void* indices, bool indices32) {
  if (primitive_count == 0) return D3D_OK;
  raster::DrawCall call;
  if (!ResolveLayout(state, source.stride, call.layout) || source.stride == 0) return D3DERR_INVALIDCALL;
  // Never read past the end of the vertex memory.
  const UINT available = source.stride ? source.size / source.stride : 0;
  if (first >= available) return D3D_OK;
  call.primitive = static_cast<DWORD>(type);
  call.primitiveCount = primitive_count;
  call.vertices = source.bytes + static_cast<std::size_t>(first) * source.stride;
  call.firstVertex = first;
  call.vertexCount = std::min(count, available - first);
  call.indices = indices;
  call.indices32 = indices32;
  // Under the state of the last recorded draw it joins that draw; under the state of another
  // recent one it shares that draw's state.
  if (pending.Extend(state, call) || pending.AddLikeRecent(state, call)) return D3D_OK;
  raster::PipelineState pipeline;
  raster::SetDefaultState(pipeline);
  raster::TextureView views[raster::kMaxStages];
  TranslateState(state, pipeline, views);
  const bool at_depth_zero = DepthTestPassesAll(pipeline, call);
  if (at_depth_zero) pipeline.zFunc = raster::kAlways;
  DrawTargets targets;
  if (!targets.Bind(state, pipeline)) return D3DERR_INVALIDCALL;
  if (pending.SamplesCopied(pipeline)) pending.Flush();  // a recorded copy writes a texture it reads
  if (targets.Copied() || SamplesItsTarget(pipeline)) {
    pending.Flush();
    raster::Draw(pipeline, call);
    targets.Finish();
    return D3D_OK;
  }
  IUnknown* uses[2 + raster::kMaxStages] = {state.render_targets[0], state.depth_stencil};
  for (int i = 0; i < raster::kMaxStages; ++i) uses[2 + i] = pipeline.textures[i] ? state.textures[i] : nullptr;
  pending.Add(pipeline, call, uses, 2 + raster::kMaxStages, at_depth_zero);
  return D3D_OK;
}

}  // namespace

UINT VerticesFor(D3DPRIMITIVETYPE type, UINT n) {
  switch (type) {
    case D3DPT_POINTLIST: return n;
    case D3DPT_LINELIST: return n * 2;
    case D3DPT_LINESTRIP: return n + 1;
    case D3DPT_TRIANGLELIST: return n * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return n + 2;
    default: return 0;
  }
}

HRESULT DrawStreams(DeviceState& state, PendingDraws& pending, D3DPRIMITIVETYPE type, UINT start_vertex,
                    UINT primitive_count) {
  const UINT needed = VerticesFor(type, primitive_count);
  if (needed == 0 && primitive_count != 0) return D3DERR_INVALIDCALL;
  const StreamSource& stream = state.streams[0];
  UINT size = 0;
  BYTE* bytes = stream.buffer ? BufferBytes(stream.buffer, &size) : nullptr;
  if (!bytes) return D3DERR_INVALIDCALL;
  if (stream.offset >= size) return D3D_OK;
  const VertexSource source{bytes + stream.offset, size - stream.offset, stream.stride};
  return Run(state, pending, type, primitive_count, source, start_vertex, needed, nullptr, false);
}

HRESULT DrawIndexedStreams(DeviceState& state, PendingDraws& pending, D3DPRIMITIVETYPE type, INT base_vertex,
                           UINT min_vertex, UINT vertex_count, UINT start_index, UINT primitive_count) {
  const UINT needed = VerticesFor(type, primitive_count);
  if (needed == 0 && primitive_count != 0) return D3DERR_INVALIDCALL;
  const StreamSource& stream = state.streams[0];
  UINT vb_size = 0, ib_size = 0;
  D3DFORMAT index_format = D3DFMT_INDEX16;
  BYTE* vb = stream.buffer ? BufferBytes(stream.buffer, &vb_size) : nullptr;
  BYTE* ib = state.indices ? BufferBytes(state.indices, &ib_size, &index_format) : nullptr;
  if (!vb || !ib) return D3DERR_INVALIDCALL;
  const UINT index_bytes = index_format == D3DFMT_INDEX32 ? 4 : 2;
  // Indices past the end of the index buffer are a caller fault: draw nothing.
  if (static_cast<unsigned long long>(start_index + needed) * index_bytes > ib_size) return D3DERR_INVALIDCALL;
  const long long base = static_cast<long long>(stream.offset) + static_cast<long long>(base_vertex) * stream.stride;
  if (base < 0 || base >= static_cast<long long>(vb_size)) return D3DERR_INVALIDCALL;
  const VertexSource source{vb + base, static_cast<UINT>(vb_size - base), stream.stride};
  return Run(state, pending, type, primitive_count, source, min_vertex, vertex_count, ib + start_index * index_bytes,
             index_format == D3DFMT_INDEX32);
}

HRESULT DrawUserVertices(DeviceState& state, PendingDraws& pending, D3DPRIMITIVETYPE type, UINT primitive_count,
                         const void* vertices, UINT stride) {
  const UINT needed = VerticesFor(type, primitive_count);
  if (!vertices || stride == 0 || (needed == 0 && primitive_count != 0)) return D3DERR_INVALIDCALL;
  const VertexSource source{static_cast<const BYTE*>(vertices), needed * stride, stride};
  return Run(state, pending, type, primitive_count, source, 0, needed, nullptr, false);
}

HRESULT DrawIndexedUserVertices(DeviceState& state, PendingDraws& pending, D3DPRIMITIVETYPE type, UINT min_vertex,
                                UINT vertex_count, UINT primitive_count, const void* indices,
                                D3DFORMAT index_format, const void* vertices, UINT stride) {
  const UINT needed = VerticesFor(type, primitive_count);
  if (!vertices || !indices || stride == 0 || (needed == 0 && primitive_count != 0)) return D3DERR_INVALIDCALL;
  if (index_format != D3DFMT_INDEX16 && index_format != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
  const VertexSource source{static_cast<const BYTE*>(vertices), (min_vertex + vertex_count) * stride, stride};
  return Run(state, pending, type, primitive_count, source, min_vertex, vertex_count, indices,
             index_format == D3DFMT_INDEX32);
}

}  // namespace platform::d3d9
