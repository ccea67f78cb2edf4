// The inverting scope's fourteen stage states, then the shader permission.
#include "core/graphic/auto_invert_texture.h"

#include "device/d3d/d3d_application.h"
#include "device/d3d/shader_permission.h"

namespace tovrane::graphic {
namespace {

constexpr state_setting_t Stage(const DWORD stage, const D3DTEXTURESTAGESTATETYPE type, const DWORD value) {
  return {{state_kind_t::stage, stage, static_cast<DWORD>(type)}, true, value};
}

// Stage 0 subtracts the texture from the white constant, so a red of 0x40 becomes 0xFF - 0x40 =
// 0xBF; stage 1 then scales that by the vertex colour, and the disabled stage 2 ends the cascade.
// The entry count must equal the size of `stage_states_`, since both are walked with one index.
constexpr std::array<state_setting_t, 14> kStageStates = {
    Stage(0, D3DTSS_CONSTANT, 0xFFFFFFFF),        Stage(0, D3DTSS_COLORARG1, D3DTA_CONSTANT),
    Stage(0, D3DTSS_COLOROP, D3DTOP_SUBTRACT),    Stage(0, D3DTSS_COLORARG2, D3DTA_TEXTURE),
    Stage(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE),    Stage(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1),
    Stage(1, D3DTSS_COLORARG1, D3DTA_CURRENT),    Stage(1, D3DTSS_COLOROP, D3DTOP_MODULATE),
    Stage(1, D3DTSS_COLORARG2, D3DTA_DIFFUSE),    Stage(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT),
    Stage(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE),    Stage(1, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE),
    Stage(2, D3DTSS_COLOROP, D3DTOP_DISABLE),     Stage(2, D3DTSS_ALPHAOP, D3DTOP_DISABLE),
};

}  // namespace

auto_invert_texture01_t::auto_invert_texture01_t() {
  IDirect3DDevice9* const device = GetD3DDevice();
  // Slot i keeps what entry i replaced, which is all the destructor needs to undo it.
  for (std::size_t i = 0; i < kStageStates.size(); ++i) stage_states_[i] = save_and_apply(device, kStageStates[i]);
  shader_permission_ = ShaderPermission;
  ShaderPermission = 0;
}

// Undoes the constructor from its saved copies, permission first, then the states from last to
// first. Nested scopes must therefore end in reverse order, or an outer one's values are
// overwritten by an inner one's.
auto_invert_texture01_t::~auto_invert_texture01_t() {
  ShaderPermission = shader_permission_;
  IDirect3DDevice9* const device = GetD3DDevice();
  for (auto saved = stage_states_.rbegin(); saved != stage_states_.rend(); ++saved) restore(device, *saved);
}

}  // namespace tovrane::graphic
