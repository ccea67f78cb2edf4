// The 2D drawing scope's saved items, in their order of saving; restored in reverse.
#include "core/graphic/scoped_state.h"

#include "core/graphic/filter_2d.h"
#include "device/d3d/d3d_application.h"

namespace tovrane::graphic {
namespace {

constexpr state_setting_t Render(const D3DRENDERSTATETYPE type, const DWORD value) {
  return {{state_kind_t::render, 0, static_cast<DWORD>(type)}, true, value};
}

constexpr state_setting_t Sampler(const DWORD sampler, const D3DSAMPLERSTATETYPE type, const DWORD value) {
  return {{state_kind_t::sampler, sampler, static_cast<DWORD>(type)}, true, value};
}

constexpr std::array<state_setting_t, 13> kRenderStates = {
    Render(D3DRS_CULLMODE, D3DCULL_CCW),        Render(D3DRS_LIGHTING, FALSE),
    Render(D3DRS_SPECULARENABLE, FALSE),        Render(D3DRS_FOGENABLE, FALSE),
    Render(D3DRS_ZENABLE, FALSE),               Render(D3DRS_ZWRITEENABLE, TRUE),
    Render(D3DRS_ZFUNC, D3DCMP_LESSEQUAL),      Render(D3DRS_DEPTHBIAS, 0),
    Render(D3DRS_SLOPESCALEDEPTHBIAS, 0),       Render(D3DRS_ALPHATESTENABLE, TRUE),
    Render(D3DRS_ALPHAFUNC, D3DCMP_GREATER),    Render(D3DRS_ALPHAREF, 0),
    Render(D3DRS_ALPHABLENDENABLE, TRUE),
};

// In pairs, stage 0 then stage 1.
std::array<state_setting_t, 20> SamplerStates(const DWORD filter) {
  return {
      Sampler(0, D3DSAMP_MINFILTER, filter),          Sampler(1, D3DSAMP_MINFILTER, D3DTEXF_POINT),
      Sampler(0, D3DSAMP_MAGFILTER, filter),          Sampler(1, D3DSAMP_MAGFILTER, D3DTEXF_POINT),
      Sampler(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE),    Sampler(1, D3DSAMP_MIPFILTER, D3DTEXF_NONE),
      Sampler(0, D3DSAMP_MIPMAPLODBIAS, 0),           Sampler(1, D3DSAMP_MIPMAPLODBIAS, 0),
      Sampler(0, D3DSAMP_MAXMIPLEVEL, 0),             Sampler(1, D3DSAMP_MAXMIPLEVEL, 0),
      Sampler(0, D3DSAMP_MAXANISOTROPY, 1),           Sampler(1, D3DSAMP_MAXANISOTROPY, 1),
      Sampler(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP), Sampler(1, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP),
      Sampler(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP), Sampler(1, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP),
      Sampler(0, D3DSAMP_ADDRESSW, D3DTADDRESS_WRAP),  Sampler(1, D3DSAMP_ADDRESSW, D3DTADDRESS_WRAP),
      Sampler(0, D3DSAMP_BORDERCOLOR, 0),             Sampler(1, D3DSAMP_BORDERCOLOR, 0),
  };
}

}  // namespace

scoped_state_t::scoped_state_t() {
  IDirect3DDevice9* const device = GetD3DDevice();
  if (!device) return;
  fvf_.was_read = SUCCEEDED(device->GetFVF(&fvf_.value));
  if (fvf_.was_read) device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  bindings_.save_and_clear(device);
  for (std::size_t i = 0; i < kRenderStates.size(); ++i) render_states_[i] = save_and_apply(device, kRenderStates[i]);
  const auto samplers = SamplerStates(static_cast<DWORD>(filter_2d()));
  for (std::size_t i = 0; i < samplers.size(); ++i) sampler_states_[i] = save_and_apply(device, samplers[i]);
  blend_captured_ = raw_blend_ex_t::capture(blend_);
  raw_blend_ex_presets()[1]->apply();
}

scoped_state_t::~scoped_state_t() {
  IDirect3DDevice9* const device = GetD3DDevice();
  if (blend_captured_) blend_->apply();
  for (auto saved = sampler_states_.rbegin(); saved != sampler_states_.rend(); ++saved) restore(device, *saved);
  for (auto saved = render_states_.rbegin(); saved != render_states_.rend(); ++saved) restore(device, *saved);
  bindings_.restore(device);
  if (device && fvf_.was_read) device->SetFVF(fvf_.value);
}

}  // namespace tovrane::graphic
