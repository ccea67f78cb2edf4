// Sampler filters from the two texture-filter settings.
#include "app/settings/texture_filters.h"

#include <algorithm>

#include "device/d3d/d3d_application.h"

namespace tovrane {
namespace {

// Turns the two settings into Direct3D 9 sampler states for a run of samplers. Each setting picks
// the filter for its own direction, but a sampler has a single maximum anisotropy, so the larger
// of the two wins. Without a device nothing is set.
DWORD FilterOf(const std::int32_t setting) {
  if (setting <= 0) return D3DTEXF_POINT;
  return setting == 1 ? D3DTEXF_LINEAR : D3DTEXF_ANISOTROPIC;
}

// 2^(setting - 1) for anisotropic settings (the shift kept inside 32 bits), else 1.
DWORD AnisotropyOf(const std::int32_t setting) {
  if (setting < 2) return 1;
  // Setting 4 gives 1 << 3 = 8. Shifting a 32-bit value by 32 or more would be undefined.
  return DWORD{1} << std::min(setting - 1, 31);
}

}  // namespace

void SetTextureFilters(const std::int32_t min_setting, const std::int32_t mag_setting, const std::int32_t last_stage) {
  IDirect3DDevice9* const device = GetD3DDevice();
  if (!device) return;
  const DWORD anisotropy = std::max(AnisotropyOf(min_setting), AnisotropyOf(mag_setting));
  // The bound is inclusive: 0 sets one sampler, and a negative last_stage sets none.
  for (std::int32_t stage = 0; stage <= last_stage; ++stage) {
    const auto sampler = static_cast<DWORD>(stage);
    device->SetSamplerState(sampler, D3DSAMP_MINFILTER, FilterOf(min_setting));
    device->SetSamplerState(sampler, D3DSAMP_MAGFILTER, FilterOf(mag_setting));
    device->SetSamplerState(sampler, D3DSAMP_MAXANISOTROPY, anisotropy);
  }
}

}  // namespace tovrane
