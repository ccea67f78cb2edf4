// The drawing calls: their arguments are checked as documented (checks the GL device shares);
// the primitives themselves go to the rasteriser through draw.h.
#include "platform/d3d9/controls.h"
#include "platform/d3d9/device.h"
#include "platform/d3d9/draw.h"

namespace platform::d3d9 {
namespace {

// Number of vertices a primitive count uses, 0 for an unknown type.
UINT VertexCount(D3DPRIMITIVETYPE type, UINT primitives) {
  // The result is used both as a size and as a validity test: the checks below refuse a draw when
  // it is 0, which covers an unknown type. Ten primitives need 30 vertices as a triangle list but
  // 12 as a strip or fan, since each triangle after the first adds one vertex.
  switch (type) {
    case D3DPT_POINTLIST: return primitives;
    case D3DPT_LINELIST: return primitives * 2;
    case D3DPT_LINESTRIP: return primitives + 1;
    case D3DPT_TRIANGLELIST: return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return primitives + 2;
    default: return 0;
  }
}

// Either an FVF code or a declaration object is enough to describe a vertex; with neither, all
// four checks refuse the draw.
bool HasVertexLayout(const DeviceState& s) { return s.fvf != 0 || s.declaration != nullptr; }

}  // namespace

// Works on the state alone and draws nothing, so a caller must still pass the primitives on
// itself. The draw call is recorded last, so a refused draw leaves no record.
HRESULT CheckDrawPrimitive(const DeviceState& state, D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitive_count) {
  if (!state.in_scene || primitive_count == 0 || VertexCount(type, primitive_count) == 0 || !HasVertexLayout(state))
    return D3DERR_INVALIDCALL;
  // Stream 0 is the one stream measured here; its stride also goes into the record.
  const StreamSource& stream = state.streams[0];
  if (!stream.buffer || stream.stride == 0) return D3DERR_INVALIDCALL;
  UINT size = 0;
  BufferBytes(stream.buffer, &size);
  // One past the last byte the draw reads. With offset 64, stride 32, start vertex 10 and 4
  // triangles of a list, this is 64 + (10 + 12) * 32 = 768, so a buffer of 768 bytes passes and
  // one of 767 does not.
  const UINT64 end = stream.offset + static_cast<UINT64>(start_vertex + VertexCount(type, primitive_count)) * stream.stride;
  if (end > size) return D3DERR_INVALIDCALL;
  RecordDrawCall("DrawPrimitive", type, primitive_count, VertexCount(type, primitive_count), state.fvf, stream.stride,
                 state.textures[0]);
  return D3D_OK;
}

// Measures the index buffer rather than the vertex buffer: stream 0 has to be bound, but its size
// is not compared with vertex_count.
HRESULT CheckDrawIndexedPrimitive(const DeviceState& state, D3DPRIMITIVETYPE type, UINT vertex_count,
                                  UINT start_index, UINT primitive_count) {
  if (!state.in_scene || primitive_count == 0 || VertexCount(type, primitive_count) == 0 || vertex_count == 0 ||
      !HasVertexLayout(state) || !state.indices || !state.streams[0].buffer)
    return D3DERR_INVALIDCALL;
  UINT size = 0;
  D3DFORMAT format = D3DFMT_INDEX16;
  // The call reports the buffer's size and its index format together; the format decides how many
  // bytes each index takes below.
  BufferBytes(state.indices, &size, &format);
  const UINT index_bytes = format == D3DFMT_INDEX32 ? 4 : 2;
  // VertexCount here gives the number of indices read. Two triangles of a list from start index 6
  // reach index 12, which is 24 bytes of 16-bit indices or 48 bytes of 32-bit ones; ending exactly
  // at the buffer's end is accepted.
  if ((static_cast<UINT64>(start_index) + VertexCount(type, primitive_count)) * index_bytes > size)
    return D3DERR_INVALIDCALL;
  RecordDrawCall("DrawIndexedPrimitive", type, primitive_count, vertex_count, state.fvf, state.streams[0].stride,
                 state.textures[0]);
  return D3D_OK;
}

// User memory comes without a length, so a null pointer and a zero stride are all that can be
// refused about it. The stride is the caller's, not that of stream 0.
HRESULT CheckDrawPrimitiveUP(const DeviceState& state, D3DPRIMITIVETYPE type, UINT primitive_count,
                             const void* vertices, UINT stride) {
  if (!state.in_scene || primitive_count == 0 || VertexCount(type, primitive_count) == 0 || !vertices ||
      stride == 0 || !HasVertexLayout(state))
    return D3DERR_INVALIDCALL;
  RecordDrawCall("DrawPrimitiveUP", type, primitive_count, VertexCount(type, primitive_count), state.fvf, stride,
                 state.textures[0]);
  return D3D_OK;
}

HRESULT CheckDrawIndexedPrimitiveUP(const DeviceState& state, D3DPRIMITIVETYPE type, UINT vertex_count,
                                    UINT primitive_count, const void* indices, D3DFORMAT index_format,
                                    const void* vertices, UINT stride) {
  // The index format arrives as an argument instead of coming from a bound buffer, so it is held
  // to the two index formats here.
  if (!state.in_scene || primitive_count == 0 || VertexCount(type, primitive_count) == 0 || vertex_count == 0 ||
      !indices || !vertices || stride == 0 || !HasVertexLayout(state) ||
      (index_format != D3DFMT_INDEX16 && index_format != D3DFMT_INDEX32))
    return D3DERR_INVALIDCALL;
  RecordDrawCall("DrawIndexedPrimitiveUP", type, primitive_count, vertex_count, state.fvf, stride, state.textures[0]);
  return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitive_count) {
  // The check comes first, so a refused draw adds nothing to pending_, the queue that the copies
  // and fills flush before they touch any pixels.
  const HRESULT checked = CheckDrawPrimitive(state_, type, start_vertex, primitive_count);
  if (FAILED(checked)) return checked;
  return DrawStreams(state_, pending_, type, start_vertex, primitive_count);
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base_vertex, UINT min_vertex, UINT vertex_count,
                                     UINT start_index, UINT primitive_count) {
  // base_vertex and min_vertex are not part of the check; they go on to the rasteriser's side as
  // given.
  const HRESULT checked = CheckDrawIndexedPrimitive(state_, type, vertex_count, start_index, primitive_count);
  if (FAILED(checked)) return checked;
  return DrawIndexedStreams(state_, pending_, type, base_vertex, min_vertex, vertex_count, start_index, primitive_count);
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitive_count, const void* vertices, UINT stride) {
  const HRESULT checked = CheckDrawPrimitiveUP(state_, type, primitive_count, vertices, stride);
  if (FAILED(checked)) return checked;
  // The result is kept so that stream 0 is unbound whether or not the draw succeeds. A draw
  // refused by the check above returns earlier and leaves the binding as it was.
  const HRESULT hr = DrawUserVertices(state_, pending_, type, primitive_count, vertices, stride);
  // Drawing from user memory unbinds stream 0, as documented.
  SetStreamSource(0, nullptr, 0, 0);
  return hr;
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT min_vertex, UINT vertex_count, UINT primitive_count,
                                       const void* indices, D3DFORMAT index_format, const void* vertices, UINT stride) {
  const HRESULT checked = CheckDrawIndexedPrimitiveUP(state_, type, vertex_count, primitive_count, indices,
                                                      index_format, vertices, stride);
  if (FAILED(checked)) return checked;
  const HRESULT hr = DrawIndexedUserVertices(state_, pending_, type, min_vertex, vertex_count, primitive_count, indices,
                                             index_format, vertices, stride);
  // Drawing from user memory unbinds stream 0 and the indices, as documented.
  SetStreamSource(0, nullptr, 0, 0);
  SetIndices(nullptr);
  // The caller gets the draw's own result; those of the two unbinding calls are dropped.
  return hr;
}

}  // namespace platform::d3d9
