// Short forms of the device state calls the field's draws make many of (nothing happens
// without a device; a state that cannot be read reads as 0).
#pragma once

#include "device/d3d/d3d_application.h"
#include "platform/d3d9/d3d9.h"

namespace tovrane::field_states {

inline void Set(const D3DRENDERSTATETYPE state, const DWORD value) {
  if (IDirect3DDevice9* const device = GetD3DDevice()) device->SetRenderState(state, value);
}
inline DWORD Get(const D3DRENDERSTATETYPE state) {
  DWORD value = 0;
  if (IDirect3DDevice9* const device = GetD3DDevice(); !device || FAILED(device->GetRenderState(state, &value)))
    return 0;
  return value;
}
inline void SetSampler(const DWORD sampler, const D3DSAMPLERSTATETYPE type, const DWORD value) {
  if (IDirect3DDevice9* const device = GetD3DDevice()) device->SetSamplerState(sampler, type, value);
}
inline DWORD GetSampler(const DWORD sampler, const D3DSAMPLERSTATETYPE type) {
  DWORD value = 0;
  if (IDirect3DDevice9* const device = GetD3DDevice();
      !device || FAILED(device->GetSamplerState(sampler, type, &value)))
    return 0;
  return value;
}
inline void SetStage(const DWORD stage, const D3DTEXTURESTAGESTATETYPE type, const DWORD value) {
  if (IDirect3DDevice9* const device = GetD3DDevice()) device->SetTextureStageState(stage, type, value);
}
inline void Blend(const DWORD source, const DWORD destination) {
  Set(D3DRS_SRCBLEND, source);
  Set(D3DRS_DESTBLEND, destination);
}

}  // namespace tovrane::field_states
