// Handing the listed effect lights to the device once a frame.
#include "device/d3d/d3d_application.h"
#include "effect/lights/effect_light.h"

namespace tovrane {
namespace {

bool SetAndEnable(IDirect3DDevice9Ex* const device, const DWORD index, const D3DLIGHT9& light) {
  return SUCCEEDED(device->SetLight(index, &light)) && SUCCEEDED(device->LightEnable(index, TRUE));
}

// The first index from 1 below `limit` whose light does not exist yet or is disabled; -1 when
// every one is enabled.
std::int32_t FreeLightIndex(IDirect3DDevice9Ex* const device, const DWORD limit) {
  for (DWORD index = 1; index < limit; ++index) {
    BOOL enabled = FALSE;
    const HRESULT hr = device->GetLightEnable(index, &enabled);
    if (hr == D3DERR_INVALIDCALL || (SUCCEEDED(hr) && !enabled)) return static_cast<std::int32_t>(index);
  }
  return -1;
}

}  // namespace

void ApplyLights() {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  const D3DApplication* const app = GetD3DApplication();
  if (!device || !app) return;
  const DWORD limit = app->caps.MaxActiveLights;
  // A copy: nothing here deletes a light, but the list is not ours to walk while it changes.
  const std::vector<efEffect::CLight*> lights = efEffect::LightList();
  for (efEffect::CLight* const light : lights) {
    if (light->device_index < 0) light->device_index = FreeLightIndex(device, limit);
    if (light->device_index < 0) continue;
    if (!SetAndEnable(device, static_cast<DWORD>(light->device_index), light->light)) light->device_index = -1;
  }
}

}  // namespace tovrane
