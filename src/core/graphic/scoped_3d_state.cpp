// The 3D drawing scope's saved items, in their order of saving; restored in reverse.
#include "core/graphic/scoped_3d_state.h"

#include "app/settings/settings_values.h"
#include "app/settings/texture_filters.h"
#include "device/d3d/d3d_application.h"

namespace tovrane::graphic {
namespace {

// The length must match `render_states_` in the class, since the constructor fills that array by
// the same index. The `render_saved` entries keep the caller's value in force and protect it from
// changes made inside the scope. With the alpha test at GREATER and reference 0, only pixels of
// alpha 0 are dropped.
constexpr std::array<state_setting_t, 20> kRenderStates = {
    render_setting(D3DRS_CULLMODE, D3DCULL_CCW), render_setting(D3DRS_LIGHTING, TRUE),
    render_saved(D3DRS_AMBIENT), render_saved(D3DRS_SPECULARENABLE),
    render_setting(D3DRS_ZENABLE, TRUE), render_setting(D3DRS_ZWRITEENABLE, TRUE),
    render_setting(D3DRS_ZFUNC, D3DCMP_LESSEQUAL), render_setting(D3DRS_DEPTHBIAS, 0),
    render_setting(D3DRS_SLOPESCALEDEPTHBIAS, 0), render_setting(D3DRS_ALPHATESTENABLE, TRUE),
    render_setting(D3DRS_ALPHAFUNC, D3DCMP_GREATER), render_setting(D3DRS_ALPHAREF, 0),
    render_setting(D3DRS_ALPHABLENDENABLE, TRUE), render_saved(D3DRS_FOGENABLE),
    render_saved(D3DRS_FOGVERTEXMODE), render_saved(D3DRS_FOGTABLEMODE),
    render_saved(D3DRS_FOGCOLOR), render_saved(D3DRS_RANGEFOGENABLE),
    render_saved(D3DRS_FOGSTART), render_saved(D3DRS_FOGEND),
};

// In pairs, stage 0 then stage 1; stage 0's filters are the settings' (applied last).
constexpr std::array<state_setting_t, 12> kSamplerStates = {
    sampler_saved(0, D3DSAMP_MINFILTER), sampler_setting(1, D3DSAMP_MINFILTER, D3DTEXF_POINT),
    sampler_saved(0, D3DSAMP_MAGFILTER), sampler_setting(1, D3DSAMP_MAGFILTER, D3DTEXF_POINT),
    sampler_setting(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE), sampler_setting(1, D3DSAMP_MIPFILTER, D3DTEXF_NONE),
    sampler_setting(0, D3DSAMP_MIPMAPLODBIAS, 0), sampler_setting(1, D3DSAMP_MIPMAPLODBIAS, 0),
    sampler_setting(0, D3DSAMP_MAXMIPLEVEL, 0), sampler_setting(1, D3DSAMP_MAXMIPLEVEL, 0),
    sampler_saved(0, D3DSAMP_MAXANISOTROPY), sampler_setting(1, D3DSAMP_MAXANISOTROPY, 1),
};

}  // namespace

scoped_3d_state_t::scoped_3d_state_t() {
  IDirect3DDevice9* const device = GetD3DDevice();
  // Leaving here keeps every read flag false and the blend empty, so the destructor has nothing to
  // put back, even if a device exists by then.
  if (!device) return;
  bindings_.save_and_clear(device);
  for (std::size_t i = 0; i < kRenderStates.size(); ++i) render_states_[i] = save_and_apply(device, kRenderStates[i]);
  for (std::size_t i = 0; i < kSamplerStates.size(); ++i) {
    sampler_states_[i] = save_and_apply(device, kSamplerStates[i]);
  }
  blend_.emplace();
  // Light 0 is read but not set, so the scope starts with the caller's light. The two reads can
  // fail separately, hence a flag for each.
  light_read_ = SUCCEEDED(device->GetLight(0, &light_));
  light_enable_read_ = SUCCEEDED(device->GetLightEnable(0, &light_enabled_));
  // Must follow the sampler loop: the stage-0 filter entries there only save, and running this
  // earlier would make them record the settings' filters instead of the caller's.
  SetTextureFilters(Settings().TextureFilterMin, Settings().TextureFilterMag, 0);
}

scoped_3d_state_t::~scoped_3d_state_t() {
  IDirect3DDevice9* const device = GetD3DDevice();
  // The device is fetched again, not kept from construction, so each use is guarded by a null test
  // here or inside restore.
  if (device && light_enable_read_) device->LightEnable(0, light_enabled_ != 0);
  if (device && light_read_) device->SetLight(0, &light_);
  blend_.reset();  // put back before the states
  for (auto saved = sampler_states_.rbegin(); saved != sampler_states_.rend(); ++saved) restore(device, *saved);
  // Both loops cover whole arrays; entries that were not read are skipped by restore.
  for (auto saved = render_states_.rbegin(); saved != render_states_.rend(); ++saved) restore(device, *saved);
  // Saved first, so put back last. It is called without a device too, because it must still drop
  // the buffer references.
  bindings_.restore(device);
}

}  // namespace tovrane::graphic
