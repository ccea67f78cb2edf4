// The 2D drawing scope's saved items, in their order of saving; restored in reverse.
#include "core/graphic/scoped_state.h"

#include "core/graphic/filter_2d.h"
#include "device/d3d/d3d_application.h"

namespace tovrane::graphic {
namespace {

// The length must match `render_states_` in the class. With ZENABLE off, Direct3D neither tests
// nor writes depth, so the write flag and the LESSEQUAL comparison matter only once a drawer turns
// ZENABLE on inside the scope.
constexpr std::array<state_setting_t, 13> kScopedRenderStates = {
    render_setting(D3DRS_CULLMODE, D3DCULL_CCW), render_setting(D3DRS_LIGHTING, FALSE),
    render_setting(D3DRS_SPECULARENABLE, FALSE), render_setting(D3DRS_FOGENABLE, FALSE),
    render_setting(D3DRS_ZENABLE, FALSE), render_setting(D3DRS_ZWRITEENABLE, TRUE),
    render_setting(D3DRS_ZFUNC, D3DCMP_LESSEQUAL), render_setting(D3DRS_DEPTHBIAS, 0),
    render_setting(D3DRS_SLOPESCALEDEPTHBIAS, 0), render_setting(D3DRS_ALPHATESTENABLE, TRUE),
    render_setting(D3DRS_ALPHAFUNC, D3DCMP_GREATER), render_setting(D3DRS_ALPHAREF, 0),
    render_setting(D3DRS_ALPHABLENDENABLE, TRUE),
};

// In pairs, stage 0 then stage 1.
std::array<state_setting_t, 20> SamplerStates(const DWORD filter) {
  // Built at run time because the filter is not a constant; it goes to stage 0 alone. Clamping U
  // and V there keeps linear filtering from mixing in texels of the opposite edge, while stage 1
  // wraps.
  return {
      sampler_setting(0, D3DSAMP_MINFILTER, filter), sampler_setting(1, D3DSAMP_MINFILTER, D3DTEXF_POINT),
      sampler_setting(0, D3DSAMP_MAGFILTER, filter), sampler_setting(1, D3DSAMP_MAGFILTER, D3DTEXF_POINT),
      sampler_setting(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE), sampler_setting(1, D3DSAMP_MIPFILTER, D3DTEXF_NONE),
      sampler_setting(0, D3DSAMP_MIPMAPLODBIAS, 0), sampler_setting(1, D3DSAMP_MIPMAPLODBIAS, 0),
      sampler_setting(0, D3DSAMP_MAXMIPLEVEL, 0), sampler_setting(1, D3DSAMP_MAXMIPLEVEL, 0),
      sampler_setting(0, D3DSAMP_MAXANISOTROPY, 1), sampler_setting(1, D3DSAMP_MAXANISOTROPY, 1),
      sampler_setting(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP), sampler_setting(1, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP),
      sampler_setting(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP), sampler_setting(1, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP),
      sampler_setting(0, D3DSAMP_ADDRESSW, D3DTADDRESS_WRAP), sampler_setting(1, D3DSAMP_ADDRESSW, D3DTADDRESS_WRAP),
      sampler_setting(0, D3DSAMP_BORDERCOLOR, 0), sampler_setting(1, D3DSAMP_BORDERCOLOR, 0),
  };
}

}  // namespace

scoped_state_t::scoped_state_t() {
  IDirect3DDevice9* const device = GetD3DDevice();
  if (!device) return;
  // XYZRHW marks positions as already in screen space, so Direct3D skips the world, view and
  // projection transforms for them.
  fvf_.emplace(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  bindings_.save_and_clear(device);
  for (std::size_t i = 0; i < kScopedRenderStates.size(); ++i)
    render_states_[i] = save_and_apply(device, kScopedRenderStates[i]);
  // The filter is fetched once and used for both minifying and magnifying: point at scale 1.0,
  // linear at 1.5, for instance.
  const auto samplers = SamplerStates(static_cast<DWORD>(filter_2d()));
  for (std::size_t i = 0; i < samplers.size(); ++i) sampler_states_[i] = save_and_apply(device, samplers[i]);
  // The restorer must exist before the preset is applied, or it would capture preset 1 and the
  // caller's blend would be lost.
  blend_.emplace();
  raw_blend_ex_presets()[1]->apply();
}

// Also runs when the constructor found no device: the optionals are then empty and the saved
// records unread. The blend is reset explicitly because members are destroyed after this body,
// which would put it back after the states instead of before them.
scoped_state_t::~scoped_state_t() {
  IDirect3DDevice9* const device = GetD3DDevice();
  blend_.reset();  // put back before the states
  for (auto saved = sampler_states_.rbegin(); saved != sampler_states_.rend(); ++saved) restore(device, *saved);
  for (auto saved = render_states_.rbegin(); saved != render_states_.rend(); ++saved) restore(device, *saved);
  bindings_.restore(device);
  // Last, as the vertex format was the first thing saved.
  fvf_.reset();
}

}  // namespace tovrane::graphic
