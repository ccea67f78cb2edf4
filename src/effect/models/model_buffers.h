// The Direct3D buffers of one procedural mesh: a vertex buffer of 24-byte vertices (format
// 0x142) and a 16-bit index buffer, each in a holder that makes its buffer for an element count,
// and the pair that resizes both keeping what fits. Every lock of these buffers goes through
// LockWholeBuffer, so tests can count them. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/d3d9/d3d9.h"

namespace tovrane {

// One mesh vertex: position, colour, texture coordinates.
struct ModelVertex {
  float x, y, z;
  D3DCOLOR color;
  float u, v;
};
static_assert(sizeof(ModelVertex) == 24);
static_assert(offsetof(ModelVertex, color) == 12 && offsetof(ModelVertex, u) == 16);
inline constexpr DWORD ModelFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
static_assert(ModelFVF == 0x142);

// A holder of one Direct3D buffer: Create makes a new buffer for `count` elements (the holder's
// element size, usage 0, its format, the default pool) without touching the held one; the
// destructor releases the held one.
template <class Interface>
class CBuffer {
 public:
  virtual HRESULT Create(UINT count, Interface** out) const = 0;
  virtual ~CBuffer() {
    if (buffer != nullptr) buffer->Release();
  }

  // Gives the holder `count` elements: a new buffer holding the old contents up to the smaller
  // count, or none for 0. Nothing changes when the count is already that, or when the new
  // buffer cannot be made or filled (false).
  bool Resize(UINT new_count);

  Interface* buffer = nullptr;
  UINT count = 0;

 protected:
  virtual UINT ElementSize() const = 0;
};

template <class Interface>
class CBasicVertexBuffer;
template <>
class CBasicVertexBuffer<IDirect3DVertexBuffer9> final : public CBuffer<IDirect3DVertexBuffer9> {
 public:
  HRESULT Create(UINT count, IDirect3DVertexBuffer9** out) const override;
  DWORD fvf = ModelFVF;
  UINT stride = sizeof(ModelVertex);

 protected:
  UINT ElementSize() const override { return stride; }
};

template <class Interface>
class CBasicIndexBuffer;
template <>
class CBasicIndexBuffer<IDirect3DIndexBuffer9> final : public CBuffer<IDirect3DIndexBuffer9> {
 public:
  HRESULT Create(UINT count, IDirect3DIndexBuffer9** out) const override;
  D3DFORMAT format = D3DFMT_INDEX16;
  UINT index_size = 2;

 protected:
  UINT ElementSize() const override { return index_size; }
};

struct ModelBuffers {
  // Resizes both holders (see CBuffer::Resize); false when either failed.
  bool Resize(UINT vertex_count, UINT index_count);

  D3DPRIMITIVETYPE primitive_type = D3DPT_TRIANGLELIST;
  CBasicVertexBuffer<IDirect3DVertexBuffer9> vertices;
  CBasicIndexBuffer<IDirect3DIndexBuffer9> indices;
};

// Locks a whole vertex or index buffer for writing (or reading); counted for the tests.
HRESULT LockWholeBuffer(IDirect3DVertexBuffer9* buffer, void** data, DWORD flags = 0);
HRESULT LockWholeBuffer(IDirect3DIndexBuffer9* buffer, void** data, DWORD flags = 0);

namespace efEffect::test {
// The number of model buffer locks since the last reset (the effect table's reset clears it).
std::uint32_t& ModelBufferLocks();
}  // namespace efEffect::test

}  // namespace tovrane
