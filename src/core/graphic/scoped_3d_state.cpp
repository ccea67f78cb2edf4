// The 3D drawing scope's saved items, in their order of saving; restored in reverse.
#include "core/graphic/scoped_3d_state.h"

#include "app/settings/settings_values.h"
#include "app/settings/texture_filters.h"
#include "device/d3d/d3d_application.h"

namespace tovrane::graphic {
namespace {

constexpr state_setting_t Render(const D3DRENDERSTATETYPE type, const DWORD value) {
  return {{state_kind_t::render, 0, static_cast<DWORD>(type)}, true, value};
}
constexpr state_setting_t RenderSavedOnly(const D3DRENDERSTATETYPE type) {
  return {{state_kind_t::render, 0, static_cast<DWORD>(type)}, false, 0};
}
constexpr state_setting_t Sampler(const DWORD sampler, const D3DSAMPLERSTATETYPE type, const DWORD value) {
  return {{state_kind_t::sampler, sampler, static_cast<DWORD>(type)}, true, value};
}
constexpr state_setting_t SamplerSavedOnly(const DWORD sampler, const D3DSAMPLERSTATETYPE type) {
  return {{state_kind_t::sampler, sampler, static_cast<DWORD>(type)}, false, 0};
}

constexpr std::array<state_setting_t, 20> kRenderStates = {
    Render(D3DRS_CULLMODE, D3DCULL_CCW),      Render(D3DRS_LIGHTING, TRUE),
    RenderSavedOnly(D3DRS_AMBIENT),           RenderSavedOnly(D3DRS_SPECULARENABLE),
    Render(D3DRS_ZENABLE, TRUE),              Render(D3DRS_ZWRITEENABLE, TRUE),
    Render(D3DRS_ZFUNC, D3DCMP_LESSEQUAL),    Render(D3DRS_DEPTHBIAS, 0),
    Render(D3DRS_SLOPESCALEDEPTHBIAS, 0),     Render(D3DRS_ALPHATESTENABLE, TRUE),
    Render(D3DRS_ALPHAFUNC, D3DCMP_GREATER),  Render(D3DRS_ALPHAREF, 0),
    Render(D3DRS_ALPHABLENDENABLE, TRUE),     RenderSavedOnly(D3DRS_FOGENABLE),
    RenderSavedOnly(D3DRS_FOGVERTEXMODE),     RenderSavedOnly(D3DRS_FOGTABLEMODE),
    RenderSavedOnly(D3DRS_FOGCOLOR),          RenderSavedOnly(D3DRS_RANGEFOGENABLE),
    RenderSavedOnly(D3DRS_FOGSTART),          RenderSavedOnly(D3DRS_FOGEND),
};

// In pairs, stage 0 then stage 1; stage 0's filters are the settings' (applied last).
constexpr std::array<state_setting_t, 12> kSamplerStates = {
    SamplerSavedOnly(0, D3DSAMP_MINFILTER),        Sampler(1, D3DSAMP_MINFILTER, D3DTEXF_POINT),
    SamplerSavedOnly(0, D3DSAMP_MAGFILTER),        Sampler(1, D3DSAMP_MAGFILTER, D3DTEXF_POINT),
    Sampler(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE),   Sampler(1, D3DSAMP_MIPFILTER, D3DTEXF_NONE),
    Sampler(0, D3DSAMP_MIPMAPLODBIAS, 0),          Sampler(1, D3DSAMP_MIPMAPLODBIAS, 0),
    Sampler(0, D3DSAMP_MAXMIPLEVEL, 0),            Sampler(1, D3DSAMP_MAXMIPLEVEL, 0),
    SamplerSavedOnly(0, D3DSAMP_MAXANISOTROPY),    Sampler(1, D3DSAMP_MAXANISOTROPY, 1),
};

}  // namespace

scoped_3d_state_t::scoped_3d_state_t() {
  IDirect3DDevice9* const device = GetD3DDevice();
  if (!device) return;
  bindings_.save_and_clear(device);
  for (std::size_t i = 0; i < kRenderStates.size(); ++i) render_states_[i] = save_and_apply(device, kRenderStates[i]);
  for (std::size_t i = 0; i < kSamplerStates.size(); ++i) {
    sampler_states_[i] = save_and_apply(device, kSamplerStates[i]);
  }
  blend_captured_ = raw_blend_ex_t::capture(blend_);
  light_read_ = SUCCEEDED(device->GetLight(0, &light_));
  light_enable_read_ = SUCCEEDED(device->GetLightEnable(0, &light_enabled_));
  SetTextureFilters(Settings().TextureFilterMin, Settings().TextureFilterMag, 0);
}

scoped_3d_state_t::~scoped_3d_state_t() {
  IDirect3DDevice9* const device = GetD3DDevice();
  if (device && light_enable_read_) device->LightEnable(0, light_enabled_ != 0);
  if (device && light_read_) device->SetLight(0, &light_);
  if (blend_captured_) blend_->apply();
  for (auto saved = sampler_states_.rbegin(); saved != sampler_states_.rend(); ++saved) restore(device, *saved);
  for (auto saved = render_states_.rbegin(); saved != render_states_.rend(); ++saved) restore(device, *saved);
  bindings_.restore(device);
}

}  // namespace tovrane::graphic
