// A plane's vertices and drawing: the untransformed copy and the vertex buffer, the CPU
// transform about the pivot (mirroring by a negative scale), colour and alpha changes, the
// draw call, and the frame loop's advance and draw phases over the plane set.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "device/d3d/plane.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane {
namespace {

// Keeps a plane's original vertices in vertex_copy and writes their transformed form to the
// Direct3D vertex buffer. CreateVB fills both; later changes only set bits in flags, and Draw runs
// UpdateVertices when it finds one of the change bits. UpdateVertices reads the copy without
// altering it, so repeated moves and turns gather no rounding error. AdvancePlanes runs the
// callbacks, and DrawPlanes, called after it, shows their changes in the same frame.
struct VertexHead {  // the leading fields shared by both vertex layouts
  float x, y, z, rhw;
  D3DCOLOR color;
};

// D3DX multiplies row vectors, so the steps apply in the order written: pivot to the origin,
// mirror, scale, turn, move to position. With pivot (50, 50), scale (-2, 1), no rotation and
// position (100, 100), the point (60, 50) becomes (10, 0), (-10, 0), (-20, 0) and ends at (80,
// 100).
D3DXMATRIX PlaneTransform(const D3DPlane& p) {
  D3DXMATRIX m, step;
  D3DXMatrixTranslation(&m, -p.pivot[0], -p.pivot[1], 0);
  if (p.scale[0] < 0) m *= *D3DXMatrixRotationY(&step, D3DX_PI);
  if (p.scale[1] < 0) m *= *D3DXMatrixRotationX(&step, D3DX_PI);
  m *= *D3DXMatrixScaling(&step, std::fabs(p.scale[0]), std::fabs(p.scale[1]), 1);
  m *= *D3DXMatrixRotationZ(&step, p.rotation);
  m *= *D3DXMatrixTranslation(&step, p.position[0], p.position[1], p.position[2]);
  return m;
}

}  // namespace

HRESULT D3DPlane::ReleaseVertices() {
  if (vertex_buffer) vertex_buffer->Release();
  vertex_buffer = nullptr;
  vertex_copy.clear();
  vertex_count = 0;
  flags &= ~PlaneHasVertices;
  return S_OK;
}

HRESULT D3DPlane::CreateVB(D3DPRIMITIVETYPE type, DWORD new_fvf, const void* vertices, int count, DWORD usage,
                           D3DPOOL pool) {
  // The old copy is emptied before the new vertices are read, so the input must not point into
  // vertex_copy. A rejected fvf also leaves the plane without vertices.
  ReleaseVertices();
  int stride = 0;
  if (new_fvf == PlaneFvfTex1) stride = 28;
  else if (new_fvf == PlaneFvfTex2) stride = 36;
  else {
    LogPrintfA("%s: invalid fvf format.", "D3DPlane::CreateVB");
    return E_INVALIDARG;
  }
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  const UINT bytes = static_cast<UINT>(count * stride);
  vertex_copy.assign(static_cast<const BYTE*>(vertices), static_cast<const BYTE*>(vertices) + bytes);
  HRESULT hr = device ? device->CreateVertexBuffer(bytes, usage, new_fvf, pool, &vertex_buffer, nullptr) : E_FAIL;
  if (SUCCEEDED(hr)) {
    flags |= PlaneHasVertices;
    primitive_type = type;
    fvf = new_fvf;
    vertex_stride = stride;
    vertex_count = count;
    hr = UpdateVertices(true);
  } else {
    vertex_copy.clear();
    LogFailure(hr);
  }
  return hr;
}

HRESULT D3DPlane::UpdateVertices(bool copy_all) {
  if (!vertex_buffer) return E_FAIL;
  const D3DXMATRIX m = PlaneTransform(*this);
  bounds[0] = bounds[1] = FLT_MAX;
  bounds[2] = bounds[3] = -FLT_MAX;
  void* locked = nullptr;
  // Lock flags of 0 ask to keep the buffer's contents, because a partial update reads back the
  // fields it leaves alone.
  const HRESULT hr = vertex_buffer->Lock(0, 0, &locked, 0);
  if (FAILED(hr)) {
    LogFailure(hr);
    return hr;
  }
  const bool centres = (flags & PlanePixelCentres) != 0;
  for (int i = 0; i < vertex_count; ++i) {
    const BYTE* source = vertex_copy.data() + static_cast<std::size_t>(i) * vertex_stride;
    BYTE* target = static_cast<BYTE*>(locked) + static_cast<std::size_t>(i) * vertex_stride;
    VertexHead s, t;
    std::memcpy(&s, source, sizeof(s));
    std::memcpy(&t, target, sizeof(t));
    if (copy_all) {
      t.rhw = s.rhw;
      t.color = s.color;
      std::memcpy(target + sizeof(VertexHead), source + sizeof(VertexHead), vertex_stride - sizeof(VertexHead));
    }
    if (copy_all || (flags & PlanePositionsChanged)) {
      const float shift = centres ? 0.5f : 0.0f;
      // With PlanePixelCentres the half pixel comes off again after the transform, so it is
      // neither mirrored nor scaled. For x = -0.5 mirrored about 32, 0 becomes 64 and then 63.5;
      // without the shift the result would be 64.5.
      const D3DXVECTOR2 p(s.x + shift, s.y + shift);
      D3DXVECTOR4 r;
      D3DXVec2Transform(&r, &p, &m);
      t.x = r.x - shift;
      t.y = r.y - shift;
      // The transform takes the input z as 0, so depth comes from position[2] and not from the
      // source vertex.
      t.z = std::fmin(std::fmax(r.z, 0.0f), 1.0f);
    }
    if (flags & PlaneColorChanged) t.color = color;
    // This follows the colour step and wins when both bits are set: color 0x80FF0000 over a source
    // of 0xFF00FF00 gives 0x8000FF00.
    if (flags & PlaneAlphaChanged) t.color = (color & 0xFF000000u) | (s.color & 0x00FFFFFFu);
    std::memcpy(target, &t, sizeof(t));
    bounds[0] = std::fmin(bounds[0], t.x);
    bounds[1] = std::fmin(bounds[1], t.y);
    bounds[2] = std::fmax(bounds[2], t.x);
    bounds[3] = std::fmax(bounds[3], t.y);
  }
  vertex_buffer->Unlock();
  flags &= ~(PlanePositionsChanged | PlaneColorChanged | PlaneAlphaChanged);
  return S_OK;
}

HRESULT D3DPlane::ConvertToTex2() {
  if (!(flags & PlaneHasVertices)) return E_FAIL;
  if (fvf == PlaneFvfTex2) return S_OK;
  std::vector<BYTE> wide(static_cast<std::size_t>(vertex_count) * 36, 0);
  for (int i = 0; i < vertex_count; ++i)
    std::memcpy(wide.data() + static_cast<std::size_t>(i) * 36, vertex_copy.data() + static_cast<std::size_t>(i) * 28,
                28);
  D3DVERTEXBUFFER_DESC desc{};
  desc.Pool = D3DPOOL_SYSTEMMEM;
  if (vertex_buffer) vertex_buffer->GetDesc(&desc);
  return CreateVB(primitive_type, PlaneFvfTex2, wide.data(), vertex_count, desc.Usage, desc.Pool);
}

HRESULT D3DPlane::Draw(bool set_blend) {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (!device || !vertex_buffer) return E_FAIL;
  HRESULT hr = S_OK;
  if (flags & (PlanePositionsChanged | PlaneColorChanged | PlaneAlphaChanged)) hr = UpdateVertices(false);
  if (texture_filter != D3DTEXF_NONE) {
    device->SetSamplerState(0, D3DSAMP_MINFILTER, texture_filter);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, texture_filter);
  }
  if (set_blend) {
    device->SetRenderState(D3DRS_SRCBLEND, source_blend);
    device->SetRenderState(D3DRS_DESTBLEND, destination_blend);
  }
  if (SUCCEEDED(hr)) hr = device->SetStreamSource(0, vertex_buffer, 0, static_cast<UINT>(vertex_stride));
  if (SUCCEEDED(hr)) hr = device->SetFVF(fvf);
  if (SUCCEEDED(hr)) {
    hr = device->SetTexture(0, texture ? texture->texture : nullptr);
    if (FAILED(hr)) LogPrintfA("%s: %s", "D3D_SetTexture", GetHResultText(hr));
  }
  // Count minus two suits triangle strips and fans: 4 vertices give 2 triangles. It needs at least
  // 3 vertices.
  if (SUCCEEDED(hr)) hr = device->DrawPrimitive(primitive_type, 0, static_cast<UINT>(vertex_count - 2));
  if (FAILED(hr)) LogFailure(hr);
  return hr;
}

HRESULT D3DPlane::Advance(double elapsed) {
  if (!callback) return S_OK;
  // A zero result is logged through this object, so a callback that destroys its plane must return
  // non-zero.
  if (callback(this, elapsed, user_data) != 0) return S_OK;
  LogFailure(E_FAIL);
  return E_FAIL;
}

void AdvancePlanes(double elapsed) {
  for (D3DLiveObject* object : LiveSetSnapshot(D3DLiveKind::Plane)) {
    auto* plane = static_cast<D3DPlane*>(object);
    if (plane->callback) plane->flags |= PlaneAdvancePending;
  }
  // The snapshot is taken afresh after each callback, so a plane created by one, having no pending
  // bit, waits for the next call.
  for (;;) {
    D3DPlane* next = nullptr;
    for (D3DLiveObject* object : LiveSetSnapshot(D3DLiveKind::Plane)) {
      auto* plane = static_cast<D3DPlane*>(object);
      if (plane->flags & PlaneAdvancePending) {
        next = plane;
        break;
      }
    }
    if (!next) return;
    // Cleared before the callback so that the search moves on and the plane is not touched here
    // afterwards.
    next->flags &= ~PlaneAdvancePending;
    next->Advance(elapsed);
  }
}

void DrawPlanes() {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (!device) return;
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  for (D3DLiveObject* object : LiveSetSnapshot(D3DLiveKind::Plane)) {
    auto* plane = static_cast<D3DPlane*>(object);
    if (plane->flags & PlaneDrawnEachFrame) plane->Draw(true);
  }
}

}  // namespace tovrane
