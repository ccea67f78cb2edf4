// Single-state holders: read, set, and write back what was read.
#include "gui/menu2/base/device_states.h"

#include "device/d3d/d3d_application.h"

namespace menu2 {

// Each holder pairs a Get call in its constructor with the matching Set call in its destructor,
// both on the device fetched at that moment. The success of the Get is kept and decides whether
// the destructor writes back. Getting a texture or buffer adds a reference, which the destructor
// gives up even when there is no device by then.
held_state_t::held_state_t(const kind_t kind, const DWORD type, const bool set, const DWORD value)
    : kind_(kind), type_(type) {
  IDirect3DDevice9* const device = tovrane::GetD3DDevice();
  if (!device) return;
  if (kind_ == kind_t::render) {
    saved_ = SUCCEEDED(device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(type_), &value_));
    if (set) device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(type_), value);
  } else {
    saved_ = SUCCEEDED(device->GetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(type_), &value_));
    if (set) device->SetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(type_), value);
  }
}

held_state_t::~held_state_t() {
  IDirect3DDevice9* const device = tovrane::GetD3DDevice();
  if (!device || !saved_) return;
  if (kind_ == kind_t::render) device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(type_), value_);
  else device->SetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(type_), value_);
}

hold_texture_t::hold_texture_t() {
  if (IDirect3DDevice9* const device = tovrane::GetD3DDevice())
    was_saved_ = SUCCEEDED(device->GetTexture(0, &saved_));
}

// The delegated constructor reads the old binding first; binding before that would save the new
// texture as the one to restore.
hold_texture_t::hold_texture_t(IDirect3DBaseTexture9* const texture) : hold_texture_t() {
  if (IDirect3DDevice9* const device = tovrane::GetD3DDevice()) device->SetTexture(0, texture);
}

hold_texture_t::~hold_texture_t() {
  IDirect3DDevice9* const device = tovrane::GetD3DDevice();
  // A null saved_ after a successful read means nothing was bound, and writing it back unbinds the
  // stage again. The release comes after, once the device holds its own reference.
  if (device && was_saved_) device->SetTexture(0, saved_);
  if (saved_) saved_->Release();
}

hold_stream_source_t::hold_stream_source_t(const bool clear) {
  IDirect3DDevice9* const device = tovrane::GetD3DDevice();
  if (!device) return;
  was_saved_ = SUCCEEDED(device->GetStreamSource(0, &buffer_, &offset_, &stride_));
  if (clear) device->SetStreamSource(0, nullptr, 0, 0);
}

hold_stream_source_t::~hold_stream_source_t() {
  IDirect3DDevice9* const device = tovrane::GetD3DDevice();
  if (device && was_saved_) device->SetStreamSource(0, buffer_, offset_, stride_);
  if (buffer_) buffer_->Release();
}

}  // namespace menu2
