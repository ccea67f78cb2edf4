// The device's draw calls, carried out by the software rasteriser over the device's stored
// state: vertex formats and declarations are turned into a layout, the bound surfaces and
// textures into views, and the draw is recorded in the device's pending draws (or drawn at
// once when it goes through scratch copies or samples its own target; 16-bit colour targets
// are drawn in place, through the rasteriser's working copy). The device keeps its
// own bookkeeping (unbinding stream 0 after the user-memory forms, checks of scene state).
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/device_state.h"
#include "platform/d3d9/pending_draws.h"

namespace platform::d3d9 {

HRESULT DrawStreams(DeviceState& state, PendingDraws& pending, D3DPRIMITIVETYPE type, UINT start_vertex,
                    UINT primitive_count);
HRESULT DrawIndexedStreams(DeviceState& state, PendingDraws& pending, D3DPRIMITIVETYPE type, INT base_vertex,
                           UINT min_vertex, UINT vertex_count, UINT start_index, UINT primitive_count);
HRESULT DrawUserVertices(DeviceState& state, PendingDraws& pending, D3DPRIMITIVETYPE type, UINT primitive_count,
                         const void* vertices, UINT stride);
HRESULT DrawIndexedUserVertices(DeviceState& state, PendingDraws& pending, D3DPRIMITIVETYPE type, UINT min_vertex,
                                UINT vertex_count, UINT primitive_count, const void* indices,
                                D3DFORMAT index_format, const void* vertices, UINT stride);

// The documented checks of the four draw calls (inside a scene, counts, a vertex layout, the
// buffers they read); D3D_OK when the call may draw, which the draw record then keeps.
HRESULT CheckDrawPrimitive(const DeviceState& state, D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitive_count);
HRESULT CheckDrawIndexedPrimitive(const DeviceState& state, D3DPRIMITIVETYPE type, UINT vertex_count,
                                  UINT start_index, UINT primitive_count);
HRESULT CheckDrawPrimitiveUP(const DeviceState& state, D3DPRIMITIVETYPE type, UINT primitive_count,
                             const void* vertices, UINT stride);
HRESULT CheckDrawIndexedPrimitiveUP(const DeviceState& state, D3DPRIMITIVETYPE type, UINT vertex_count,
                                    UINT primitive_count, const void* indices, D3DFORMAT index_format,
                                    const void* vertices, UINT stride);

// Vertices a call of this type and primitive count reads; 0 for an unknown type.
UINT VerticesFor(D3DPRIMITIVETYPE type, UINT primitive_count);

}  // namespace platform::d3d9
