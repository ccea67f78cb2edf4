// Scoped device states on the application's device, and the colour helpers.
#include "device/d3d/scoped_states.h"

#include <cmath>
#include <cstdint>

#include "device/d3d/d3d_application.h"

namespace tovrane {

// Changes device states for as long as a scope object lives. The state constructors read the old
// value first and change nothing if that fails; their destructors write back only what was read,
// so nested scopes unwind to the value the outermost one found. scoped_scene_t pairs BeginScene
// with EndScene in the same way. The colour helpers do not touch the device, and
// SetModulatedStage0 saves nothing, so its settings outlast the call.
scoped_render_state_t::scoped_render_state_t(const D3DRENDERSTATETYPE state, const DWORD value) {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (!device || FAILED(device->GetRenderState(state, &saved))) return;
  id = static_cast<std::int32_t>(state);
  device->SetRenderState(state, value);
}

scoped_render_state_t::~scoped_render_state_t() {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (id != NothingSaved && device) device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(id), saved);
}

scoped_sampler_state_t::scoped_sampler_state_t(const D3DSAMPLERSTATETYPE state, const DWORD value) {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (!device || FAILED(device->GetSamplerState(0, state, &saved))) return;
  sampler = 0;
  type = static_cast<std::int32_t>(state);
  device->SetSamplerState(0, state, value);
}

scoped_sampler_state_t::~scoped_sampler_state_t() {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (type != NothingSaved && device) device->SetSamplerState(sampler, static_cast<D3DSAMPLERSTATETYPE>(type), saved);
}

scoped_texture_stage_state_t::scoped_texture_stage_state_t(const DWORD stage, const D3DTEXTURESTAGESTATETYPE state,
                                                           const DWORD value) {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (!device || FAILED(device->GetTextureStageState(stage, state, &saved))) return;
  // The parameter hides the member of the same name; the destructor needs the member to restore
  // the right stage.
  this->stage = stage;
  type = static_cast<std::int32_t>(state);
  device->SetTextureStageState(stage, state, value);
}

scoped_texture_stage_state_t::~scoped_texture_stage_state_t() {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (type != NothingSaved && device)
    device->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type), saved);
}

scoped_sampler_filter_t::scoped_sampler_filter_t(const D3DTEXTUREFILTERTYPE filter)
    : entries{{D3DSAMP_MINFILTER, 0, 0, false}, {D3DSAMP_MAGFILTER, 0, 0, false}} {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (!device) return;
  for (entry_t& entry : entries) {
    // Each filter is saved separately, so a failed read of one leaves that one unchanged and the
    // other can still be switched.
    entry.saved = SUCCEEDED(device->GetSamplerState(0, entry.type, &entry.value));
    if (entry.saved) device->SetSamplerState(0, entry.type, filter);
  }
}

scoped_scene_t::scoped_scene_t() {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  // BeginScene fails inside an open scene; device_ then stays null and the outer scene is left for
  // its opener to end.
  if (device && SUCCEEDED(device->BeginScene())) device_ = device;
}

scoped_scene_t::~scoped_scene_t() {
  if (device_) device_->EndScene();
}

scoped_sampler_filter_t::~scoped_sampler_filter_t() {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (!device) return;
  for (int index = 1; index >= 0; --index) {
    const entry_t& entry = entries[index];
    if (entry.saved) device->SetSamplerState(entry.sampler, entry.type, entry.value);
  }
}

DWORD D3DXCOLOR_to_ARGB(const float r, const float g, const float b, const float a) {
  // c x 255 truncated toward zero and wrapped to its low 8 bits, for every float: what a 64-bit
  // integer cannot hold, infinities and NaN give 0 instead of an undefined conversion.
  const auto channel = [](const float c) -> DWORD {
    const float scaled = c * 255.0f;
    // The test is negated so that NaN, for which the comparison is false, also leaves here. The
    // limit lies just below 2^63, about 9.22e18.
    if (!(std::fabs(scaled) < 9.0e18f)) return 0;
    // The signed step comes first because converting a negative float straight to unsigned is
    // undefined: -0.5 gives -127.5, then -127, whose low byte is 0x81.
    return static_cast<DWORD>(static_cast<std::uint64_t>(static_cast<std::int64_t>(scaled)) & 0xFF);
  };
  return channel(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
}

// For 0x80FF4020 alpha is 128, so 255, 64 and 32 become 128, 32 and 16, giving 0x80802010.
DWORD premultiply_alpha(const DWORD argb) {
  const DWORD alpha = argb >> 24;
  const auto scaled = [alpha](const DWORD c) { return (c & 0xFF) * alpha / 255; };
  return alpha << 24 | scaled(argb >> 16) << 16 | scaled(argb >> 8) << 8 | scaled(argb);
}

// The device must not be null. An opaque white diffuse colour leaves the texture's own colour and
// alpha unchanged.
void SetModulatedStage0(IDirect3DDevice9* const device) {
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}

}  // namespace tovrane
