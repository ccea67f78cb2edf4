// The documented default values of every render, sampler and texture-stage state, the
// transforms, viewport, material and scissor of a fresh or reset device.
#include "platform/d3d9/device_state.h"

#include <cstring>

namespace platform::d3d9 {
namespace {

// Fills the state a fresh or reset device starts from, and maps sampler numbers to table slots.
// SetDefaultStates is the entry point: it passes the three DWORD tables to helpers, which zero a
// table before writing defaults over it, and then sets the matrices, viewport, material and other
// plain fields itself. Bound textures, streams, declaration, indices and targets are not touched,
// so their references stay the caller's business. SamplerSlot stands apart and yields the index
// shared by the sampler-state and texture tables.
DWORD FloatBits(float f) {
  DWORD d;
  std::memcpy(&d, &f, 4);
  return d;
}

// The braces zero all sixteen elements, so only the diagonal has to be written.
D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

void SetRenderDefaults(DWORD* rs, bool auto_depth) {
  // The clearing must come first: a state not named below reads back as 0, and clearing later
  // would wipe the defaults.
  std::memset(rs, 0, sizeof(DWORD) * kRenderStateCount);
  rs[D3DRS_ZENABLE] = auto_depth ? D3DZB_TRUE : D3DZB_FALSE;
  rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  rs[D3DRS_ZWRITEENABLE] = TRUE;
  rs[D3DRS_LASTPIXEL] = TRUE;
  rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRS_CULLMODE] = D3DCULL_CCW;
  rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  // Float-valued states share the DWORD table as raw bits: 1.0f is stored as 0x3F800000. Storing
  // the integer 1 instead would read back as a tiny denormal float.
  rs[D3DRS_FOGSTART] = FloatBits(0.0f);
  rs[D3DRS_FOGEND] = FloatBits(1.0f);
  rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
  rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_STENCILMASK] = 0xFFFFFFFF;
  rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
  rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
  rs[D3DRS_CLIPPING] = TRUE;
  rs[D3DRS_LIGHTING] = TRUE;
  rs[D3DRS_COLORVERTEX] = TRUE;
  rs[D3DRS_LOCALVIEWER] = TRUE;
  rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRS_POINTSIZE] = FloatBits(1.0f);
  rs[D3DRS_POINTSIZE_MIN] = FloatBits(1.0f);
  rs[D3DRS_POINTSCALE_A] = FloatBits(1.0f);
  rs[D3DRS_POINTSCALE_B] = FloatBits(0.0f);
  rs[D3DRS_POINTSCALE_C] = FloatBits(0.0f);
  rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
  rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
  rs[D3DRS_POINTSIZE_MAX] = FloatBits(64.0f);
  // The low four bits enable writes to red, green, blue and alpha, one bit each.
  rs[D3DRS_COLORWRITEENABLE] = 0xF;
  rs[D3DRS_TWEENFACTOR] = FloatBits(0.0f);
  rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
  rs[D3DRS_POSITIONDEGREE] = 3;  // cubic
  rs[D3DRS_NORMALDEGREE] = 1;    // linear
  rs[D3DRS_MINTESSELLATIONLEVEL] = FloatBits(1.0f);
  rs[D3DRS_MAXTESSELLATIONLEVEL] = FloatBits(1.0f);
  rs[D3DRS_ADAPTIVETESS_Z] = FloatBits(1.0f);
  rs[D3DRS_CCW_STENCILFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_CCW_STENCILZFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_CCW_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_COLORWRITEENABLE1] = 0xF;
  rs[D3DRS_COLORWRITEENABLE2] = 0xF;
  rs[D3DRS_COLORWRITEENABLE3] = 0xF;
  rs[D3DRS_BLENDFACTOR] = 0xFFFFFFFF;
  rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
  rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
}

void SetStageDefaults(DWORD (*ts)[kStageStateCount]) {
  for (UINT stage = 0; stage < kTextureStages; ++stage) {
    DWORD* s = ts[stage];
    std::memset(s, 0, sizeof(DWORD) * kStageStateCount);
    // Only stage 0 starts active. A disabled colour operation ends the stage cascade, so stages 1
    // to 7 have no effect until their operation is set.
    s[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    s[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    s[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    s[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    s[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    s[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // Each stage starts with the coordinate set of its own number, so stage 3 reads set 3.
    s[D3DTSS_TEXCOORDINDEX] = stage;
    s[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
    s[D3DTSS_COLORARG0] = D3DTA_CURRENT;
    s[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
    s[D3DTSS_RESULTARG] = D3DTA_CURRENT;
  }
}

void SetSamplerDefaults(DWORD (*ss)[kSamplerStateCount]) {
  for (UINT slot = 0; slot < kSamplerSlots; ++slot) {
    DWORD* s = ss[slot];
    // Clears one row only; the loop reaches each slot, including the displacement-map and vertex
    // samplers after the pixel samplers.
    std::memset(s, 0, sizeof(DWORD) * kSamplerStateCount);
    s[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
    s[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
    s[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
    s[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
    s[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    s[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    s[D3DSAMP_MAXANISOTROPY] = 1;
  }
}

}  // namespace

UINT SamplerSlot(DWORD sampler) {
  if (sampler < kPixelSamplers) return sampler;
  // The displacement-map and vertex samplers are numbered consecutively from 256, so one
  // subtraction packs them behind the pixel samplers: 256 becomes slot 16, 257 becomes 17 and 260
  // becomes 20.
  if (sampler >= D3DDMAPSAMPLER && sampler <= D3DVERTEXTEXTURESAMPLER3) return kPixelSamplers + (sampler - D3DDMAPSAMPLER);
  // One past the last valid index, so callers must compare with kSamplerSlots before indexing.
  return kSamplerSlots;
}

void SetDefaultStates(DeviceState& state, UINT width, UINT height, bool auto_depth) {
  SetRenderDefaults(state.render_states, auto_depth);
  SetSamplerDefaults(state.sampler_states);
  SetStageDefaults(state.stage_states);
  const D3DMATRIX identity = Identity();
  for (D3DMATRIX& m : state.world) m = identity;
  state.view = identity;
  state.projection = identity;
  for (D3DMATRIX& m : state.texture_transforms) m = identity;
  state.viewport = {0, 0, width, height, 0.0f, 1.0f};
  state.material = D3DMATERIAL9{};
  // With no slots left, GetLight and GetLightEnable refuse any index until a light is set or
  // enabled again.
  state.lights.clear();
  std::memset(state.clip_planes, 0, sizeof state.clip_planes);
  state.scissor = {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
  // The union starts with no bits and the intersection with all bits, the neutral values for OR
  // and AND.
  state.clip_status = {0, 0xFFFFFFFF};
  state.fvf = 0;
  state.software_vertex_processing = FALSE;
  state.in_scene = false;
}

}  // namespace platform::d3d9
