// Making, resizing and locking the model buffers.
#include "effect/models/model_buffers.h"

#include <algorithm>
#include <cstring>

#include "device/d3d/d3d_application.h"

namespace tovrane {
namespace {

// Goes up before Lock is called, so a lock that fails is counted as well.
std::uint32_t g_locks = 0;

// Copies the first `elements` elements of `from` into `to` (both whole-locked).
template <class Interface>
bool CopyElements(Interface* const from, Interface* const to, const std::size_t bytes) {
  if (bytes == 0) return true;
  void* source = nullptr;
  void* target = nullptr;
  if (FAILED(LockWholeBuffer(from, &source, D3DLOCK_READONLY))) return false;
  // Each buffer is unlocked only if its own lock succeeded; when this lock fails, control still
  // reaches the source's Unlock.
  const bool locked = SUCCEEDED(LockWholeBuffer(to, &target));
  if (locked) std::memcpy(target, source, bytes);
  if (locked) to->Unlock();
  from->Unlock();
  return locked;
}

}  // namespace

// The replacement is made and filled before the old buffer is released, so a failure leaves the
// buffer, its contents and the count as they were. Growing from 4 to 6 vertices of 24 bytes copies
// 96 bytes, and the last two vertices stay undefined until written. Resizing to 0 only releases.
template <class Interface>
bool CBuffer<Interface>::Resize(const UINT new_count) {
  if (new_count == count) return true;
  Interface* made = nullptr;
  if (new_count != 0) {
    if (FAILED(Create(new_count, &made)) || made == nullptr) return false;
    const std::size_t kept = static_cast<std::size_t>(std::min(count, new_count)) * ElementSize();
    if (buffer != nullptr && !CopyElements(buffer, made, kept)) {
      made->Release();
      return false;
    }
  }
  if (buffer != nullptr) buffer->Release();
  buffer = made;
  count = new_count;
  return true;
}

// Resize is defined in this file, so each interface type needs its instance here for callers
// elsewhere to link.
template class CBuffer<IDirect3DVertexBuffer9>;
template class CBuffer<IDirect3DIndexBuffer9>;

HRESULT CBasicVertexBuffer<IDirect3DVertexBuffer9>::Create(const UINT count, IDirect3DVertexBuffer9** const out) const {
  *out = nullptr;
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (device == nullptr) return E_FAIL;
  return device->CreateVertexBuffer(count * stride, 0, fvf, D3DPOOL_DEFAULT, out, nullptr);
}

HRESULT CBasicIndexBuffer<IDirect3DIndexBuffer9>::Create(const UINT count, IDirect3DIndexBuffer9** const out) const {
  *out = nullptr;
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (device == nullptr) return E_FAIL;
  return device->CreateIndexBuffer(count * index_size, 0, format, D3DPOOL_DEFAULT, out, nullptr);
}

// Both resizes run even if the first fails, so after false one holder may have its new count while
// the other keeps its old one.
bool ModelBuffers::Resize(const UINT vertex_count, const UINT index_count) {
  const bool vertices_done = vertices.Resize(vertex_count);
  const bool indices_done = indices.Resize(index_count);
  return vertices_done && indices_done;
}

HRESULT LockWholeBuffer(IDirect3DVertexBuffer9* const buffer, void** const data, const DWORD flags) {
  ++g_locks;
  return buffer->Lock(0, 0, data, flags);
}

HRESULT LockWholeBuffer(IDirect3DIndexBuffer9* const buffer, void** const data, const DWORD flags) {
  ++g_locks;
  return buffer->Lock(0, 0, data, flags);
}

namespace efEffect::test {
std::uint32_t& ModelBufferLocks() { return g_locks; }
}  // namespace efEffect::test

}  // namespace tovrane
