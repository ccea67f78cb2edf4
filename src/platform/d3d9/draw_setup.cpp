// From the device's state record to the rasteriser's: render, stage and sampler states by
// their documented numbers, enabled lights in index order, views of the bound memory.
#include "platform/d3d9/draw_setup.h"

#include <algorithm>
#include <cstring>

#include "platform/d3d9/access.h"
#include "platform/d3d9/format.h"

namespace platform::d3d9 {
namespace {

// Turns the device's stored state into what the rasteriser reads for one draw. TranslateState
// copies render, stage and sampler states, matrices, lights and texture views; DrawTargets::Bind
// then sets the two fields it leaves open, the colour target and the depth buffer. A draw
// therefore runs TranslateState, Bind and the rasteriser, then Finish when Copied reports scratch
// buffers. The pipeline ends up holding plain pointers into the caller's view array, into surface
// and texture memory and into the scratch vectors of DrawTargets, so these must outlive its use.
float AsFloat(DWORD bits) {
  float f;
  // Float states are stored as the bit pattern of the float in a DWORD, so the bits are copied and
  // not converted: 0x3F800000 becomes 1.0f, where a cast would give 1065353216.0f. memcpy avoids
  // the undefined behaviour of reading a DWORD through a float pointer.
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Fallback that TranslateTexture installs for kOther layouts; it unpacks one texel to 8-bit ARGB
// through ReadArgb.
std::uint32_t ReadAnyTexel(DWORD format, const std::uint8_t* texel) {
  return ReadArgb(static_cast<D3DFORMAT>(format), texel);
}

// The widths need not fill the texel: D24X8 takes 4 bytes but has 24 depth bits and no stencil.
struct DepthLayout {
  int bytes, depthBits, stencilBits;
};

// Depth formats the rasteriser reads in place; others go through a D24S8 copy.
bool DirectDepthLayout(D3DFORMAT format, DepthLayout& out) {
  // D32F_LOCKABLE is missing here because its texels are floats, not integers; Bind gives it a
  // scratch copy.
  switch (format) {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE: out = {2, 16, 0}; return true;
    case D3DFMT_D15S1: out = {2, 15, 1}; return true;
    case D3DFMT_D24S8: out = {4, 24, 8}; return true;
    case D3DFMT_D24X8: out = {4, 24, 0}; return true;
    case D3DFMT_D24X4S4: out = {4, 24, 4}; return true;
    case D3DFMT_D32:
    case D3DFMT_D32_LOCKABLE: out = {4, 32, 0}; return true;
    default: return false;
  }
}

// The 16-bit layouts the rasteriser draws into through a working copy.
bool Packed16(D3DFORMAT format, raster::TargetFormat& out) {
  // Other 16-bit colour formats, such as X4R4G4B4, return false and take the 32-bit scratch copy
  // in Bind.
  switch (format) {
    case D3DFMT_R5G6B5: out = raster::TargetFormat::kR5G6B5; return true;
    case D3DFMT_X1R5G5B5: out = raster::TargetFormat::kX1R5G5B5; return true;
    case D3DFMT_A1R5G5B5: out = raster::TargetFormat::kA1R5G5B5; return true;
    case D3DFMT_A4R4G4B4: out = raster::TargetFormat::kA4R4G4B4; return true;
    default: return false;
  }
}

// A null, cube or volume texture leaves the view in its default state; TranslateState binds only
// views that have at least one level.
void TranslateTexture(IDirect3DBaseTexture9* texture, raster::TextureView& view) {
  view = raster::TextureView{};
  if (!texture || texture->GetType() != D3DRTYPE_TEXTURE) return;
  const int levels = std::min<int>(static_cast<int>(texture->GetLevelCount()), raster::kMaxLevels);
  for (int i = 0; i < levels; ++i) {
    const SurfaceView level = MemoryOf(texture, static_cast<UINT>(i));
    // Stopping at the first unusable level keeps the levels contiguous from 0: if level 2 of 5 has
    // no memory, levelCount stays at 2.
    if (!level || BytesPerPixel(level.format) == 0 || !IsColorFormat(level.format)) break;
    // Format, texel size and layout are taken from level 0 and stand for the whole chain. The four
    // named layouts get no reader; the others depend on it.
    if (i == 0) {
      view.format = level.format;
      view.bytesPerTexel = static_cast<int>(BytesPerPixel(level.format));
      switch (level.format) {
        case D3DFMT_A8R8G8B8: view.layout = raster::TexelLayout::kArgb32; break;
        case D3DFMT_X8R8G8B8: view.layout = raster::TexelLayout::kXrgb32; break;
        case D3DFMT_A8: view.layout = raster::TexelLayout::kAlpha8; break;
        case D3DFMT_L8: view.layout = raster::TexelLayout::kLuminance8; break;
        default:
          view.layout = raster::TexelLayout::kOther;
          view.reader = ReadAnyTexel;
          break;
      }
    }
    view.levels[i] = {level.bits, static_cast<int>(level.width), static_cast<int>(level.height), level.pitch};
    view.levelCount = i + 1;
  }
}

// Packs the enabled lights together, so a place in p.lights need not be the device's index: with
// lights 0 and 3 enabled, light 3 lands in place 1. Once kMaxLights places are taken, further
// enabled lights are dropped.
void TranslateLights(const DeviceState& state, raster::PipelineState& p) {
  p.lightCount = 0;
  for (const LightSlot& slot : state.lights) {
    if (!slot.defined || !slot.enabled || p.lightCount >= raster::kMaxLights) continue;
    const D3DLIGHT9& l = slot.light;
    raster::Light& out = p.lights[p.lightCount++];
    out.type = static_cast<DWORD>(l.Type);
    out.diffuse = l.Diffuse;
    out.specular = l.Specular;
    out.ambient = l.Ambient;
    out.position = l.Position;
    out.direction = l.Direction;
    out.range = l.Range;
    out.falloff = l.Falloff;
    out.attenuation0 = l.Attenuation0;
    out.attenuation1 = l.Attenuation1;
    out.attenuation2 = l.Attenuation2;
    out.theta = l.Theta;
    out.phi = l.Phi;
  }
}

// Indexes rs by the D3DRS numbers themselves, so the array must reach the highest one used here.
// Switches become bools, enumerations and colours pass through as raw DWORDs, and biases, fog
// distances and the point size are reinterpreted by AsFloat.
void TranslateRenderStates(const DWORD* rs, raster::PipelineState& p) {
  p.cullMode = rs[D3DRS_CULLMODE];
  p.shadeMode = rs[D3DRS_SHADEMODE];
  p.fillMode = rs[D3DRS_FILLMODE];
  // D3DZB_USEW counts as enabled too, and is treated like D3DZB_TRUE.
  p.zEnable = rs[D3DRS_ZENABLE] != D3DZB_FALSE;
  p.zWrite = rs[D3DRS_ZWRITEENABLE] != 0;
  p.zFunc = rs[D3DRS_ZFUNC];
  p.depthBias = AsFloat(rs[D3DRS_DEPTHBIAS]);
  p.slopeScaleDepthBias = AsFloat(rs[D3DRS_SLOPESCALEDEPTHBIAS]);
  p.alphaTest = rs[D3DRS_ALPHATESTENABLE] != 0;
  p.alphaRef = rs[D3DRS_ALPHAREF];
  p.alphaFunc = rs[D3DRS_ALPHAFUNC];
  p.blend = rs[D3DRS_ALPHABLENDENABLE] != 0;
  p.separateAlpha = rs[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
  p.srcBlend = rs[D3DRS_SRCBLEND];
  p.destBlend = rs[D3DRS_DESTBLEND];
  p.blendOp = rs[D3DRS_BLENDOP];
  p.srcBlendAlpha = rs[D3DRS_SRCBLENDALPHA];
  p.destBlendAlpha = rs[D3DRS_DESTBLENDALPHA];
  p.blendOpAlpha = rs[D3DRS_BLENDOPALPHA];
  p.blendFactor = rs[D3DRS_BLENDFACTOR];
  p.stencil = rs[D3DRS_STENCILENABLE] != 0;
  p.stencilFunc = rs[D3DRS_STENCILFUNC];
  p.stencilRef = rs[D3DRS_STENCILREF];
  p.stencilMask = rs[D3DRS_STENCILMASK];
  p.stencilWriteMask = rs[D3DRS_STENCILWRITEMASK];
  p.stencilFail = rs[D3DRS_STENCILFAIL];
  p.stencilZFail = rs[D3DRS_STENCILZFAIL];
  p.stencilPass = rs[D3DRS_STENCILPASS];
  p.scissor = rs[D3DRS_SCISSORTESTENABLE] != 0;
  p.colorWriteMask = rs[D3DRS_COLORWRITEENABLE];
  p.fog = rs[D3DRS_FOGENABLE] != 0;
  p.rangeFog = rs[D3DRS_RANGEFOGENABLE] != 0;
  p.fogColor = rs[D3DRS_FOGCOLOR];
  p.fogTableMode = rs[D3DRS_FOGTABLEMODE];
  p.fogVertexMode = rs[D3DRS_FOGVERTEXMODE];
  p.fogStart = AsFloat(rs[D3DRS_FOGSTART]);
  p.fogEnd = AsFloat(rs[D3DRS_FOGEND]);
  p.fogDensity = AsFloat(rs[D3DRS_FOGDENSITY]);
  p.lighting = rs[D3DRS_LIGHTING] != 0;
  p.specularEnable = rs[D3DRS_SPECULARENABLE] != 0;
  p.normalizeNormals = rs[D3DRS_NORMALIZENORMALS] != 0;
  p.colorVertex = rs[D3DRS_COLORVERTEX] != 0;
  p.localViewer = rs[D3DRS_LOCALVIEWER] != 0;
  p.ambient = rs[D3DRS_AMBIENT];
  p.diffuseSource = rs[D3DRS_DIFFUSEMATERIALSOURCE];
  p.specularSource = rs[D3DRS_SPECULARMATERIALSOURCE];
  p.ambientSource = rs[D3DRS_AMBIENTMATERIALSOURCE];
  p.emissiveSource = rs[D3DRS_EMISSIVEMATERIALSOURCE];
  p.textureFactor = rs[D3DRS_TEXTUREFACTOR];
  p.pointSize = AsFloat(rs[D3DRS_POINTSIZE]);
}

}  // namespace

// p.textures points into views, so the array needs an entry for each stage visited below and must
// live as long as p is drawn from.
void TranslateState(const DeviceState& state, raster::PipelineState& p, raster::TextureView views[]) {
  TranslateRenderStates(state.render_states, p);
  p.world = state.world[0];
  p.view = state.view;
  p.projection = state.projection;
  const D3DVIEWPORT9& vp = state.viewport;
  p.viewport = {static_cast<float>(vp.X), static_cast<float>(vp.Y), static_cast<float>(vp.Width),
                static_cast<float>(vp.Height), vp.MinZ, vp.MaxZ};
  p.scissorRect = state.scissor;
  const D3DMATERIAL9& m = state.material;
  p.material = {m.Diffuse, m.Ambient, m.Specular, m.Emissive, m.Power};
  TranslateLights(state, p);
  // Drops the enable bits of planes the rasteriser has no room for; a limit of 6, for example,
  // would give the mask 0x3F.
  p.clipPlaneEnable = state.render_states[D3DRS_CLIPPLANEENABLE] & ((1u << raster::kMaxClipPlanes) - 1);
  // The size comes from the destination, so state.clip_planes must hold at least that many bytes
  // in the same arrangement.
  std::memcpy(p.clipPlanes, state.clip_planes, sizeof p.clipPlanes);
  // Device and rasteriser have separate stage limits, and the smaller one ends the loop. Stages
  // beyond it keep what p held before, so p needs its defaults set beforehand, as Run does.
  for (UINT i = 0; i < kTextureStages && i < static_cast<UINT>(raster::kMaxStages); ++i) {
    const DWORD* ts = state.stage_states[i];
    raster::StageState& s = p.stages[i];
    s.colorOp = ts[D3DTSS_COLOROP];
    s.colorArg1 = ts[D3DTSS_COLORARG1];
    s.colorArg2 = ts[D3DTSS_COLORARG2];
    s.colorArg0 = ts[D3DTSS_COLORARG0];
    s.alphaOp = ts[D3DTSS_ALPHAOP];
    s.alphaArg1 = ts[D3DTSS_ALPHAARG1];
    s.alphaArg2 = ts[D3DTSS_ALPHAARG2];
    s.alphaArg0 = ts[D3DTSS_ALPHAARG0];
    s.resultArg = ts[D3DTSS_RESULTARG];
    s.texCoordIndex = ts[D3DTSS_TEXCOORDINDEX];
    s.constant = ts[D3DTSS_CONSTANT];
    s.transformFlags = ts[D3DTSS_TEXTURETRANSFORMFLAGS];
    p.textureMatrices[i] = state.texture_transforms[i];
    const DWORD* ss = state.sampler_states[i];
    raster::SamplerState& smp = p.samplers[i];
    smp.addressU = ss[D3DSAMP_ADDRESSU];
    smp.addressV = ss[D3DSAMP_ADDRESSV];
    smp.borderColor = ss[D3DSAMP_BORDERCOLOR];
    smp.magFilter = ss[D3DSAMP_MAGFILTER];
    smp.minFilter = ss[D3DSAMP_MINFILTER];
    smp.mipFilter = ss[D3DSAMP_MIPFILTER];
    smp.mipLodBias = AsFloat(ss[D3DSAMP_MIPMAPLODBIAS]);
    smp.maxMipLevel = ss[D3DSAMP_MAXMIPLEVEL];
    TranslateTexture(state.textures[i], views[i]);
    // Null stands for no texture, which is how SamplesItsTarget reads it as well.
    p.textures[i] = views[i].levelCount > 0 ? &views[i] : nullptr;
  }
}

bool DirectColorTarget(const SurfaceView& view, raster::ColorTarget& out) {
  // The 32-bit formats match before Packed16 is asked, so direct stays k32 for them.
  raster::TargetFormat direct = raster::TargetFormat::k32;
  if (view.format != D3DFMT_A8R8G8B8 && view.format != D3DFMT_X8R8G8B8 && !Packed16(view.format, direct)) return false;
  // A8R8G8B8 and X8R8G8B8 share k32; only the alpha flag tells them apart.
  out = {view.bits, static_cast<int>(view.width), static_cast<int>(view.height), view.pitch, HasAlpha(view.format),
         direct};
  return true;
}

bool DirectDepthTarget(const SurfaceView& view, raster::DepthTarget& out) {
  DepthLayout layout;
  // A false return leaves out untouched, so Bind can go on with the p.depth it has just reset.
  if (!DirectDepthLayout(view.format, layout)) return false;
  out = {view.bits, static_cast<int>(view.width), static_cast<int>(view.height), view.pitch, layout.bytes,
         layout.depthBits, layout.stencilBits};
  return true;
}

// Fails only for the colour target; a draw without a depth buffer is valid. Copied and Finish go
// by whether the scratch vectors are empty and nothing here empties them, so each draw takes a
// fresh DrawTargets, as Run does.
bool DrawTargets::Bind(const DeviceState& state, raster::PipelineState& p) {
  color_ = MemoryOf(state.render_targets[0]);
  if (!color_ || BytesPerPixel(color_.format) == 0 || !IsColorFormat(color_.format)) return false;
  const int w = static_cast<int>(color_.width), h = static_cast<int>(color_.height);
  if (!DirectColorTarget(color_, p.target)) {
    // The copy starts with the surface's present pixels, because blending reads them and Finish
    // writes the whole surface back. It holds 8 bits per channel in tightly packed rows, hence the
    // pitch of w * 4.
    colorCopy_.resize(static_cast<std::size_t>(w) * h);
    const UINT bpp = BytesPerPixel(color_.format);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) colorCopy_[y * w + x] = ReadArgb(color_.format, color_.Row(y) + x * bpp);
    p.target = {reinterpret_cast<std::uint8_t*>(colorCopy_.data()), w, h, w * 4, HasAlpha(color_.format)};
  }
  depth_ = state.depth_stencil ? MemoryOf(state.depth_stencil) : SurfaceView{};
  p.depth = raster::DepthTarget{};
  if (!depth_) return true;
  const int dw = static_cast<int>(depth_.width), dh = static_cast<int>(depth_.height);
  if (DirectDepthTarget(depth_, p.depth)) {
    depth_ = SurfaceView{};  // nothing to write back
    return true;
  }
  const UINT bpp = BytesPerPixel(depth_.format);
  // A depth surface whose format has no known texel size is left out of the draw: p.depth stays at
  // its default, and the empty depthCopy_ makes Finish skip it.
  if (bpp == 0) return true;
  depthCopy_.resize(static_cast<std::size_t>(dw) * dh);
  for (int y = 0; y < dh; ++y)
    for (int x = 0; x < dw; ++x) {
      const BYTE* texel = depth_.Row(y) + x * bpp;
      const auto z = static_cast<std::uint32_t>(std::clamp(ReadDepth(depth_.format, texel), 0.0f, 1.0f) * 16777215.0f + 0.5f);
      depthCopy_[y * dw + x] = (z << 8) | (ReadStencil(depth_.format, texel) & 0xFF);
    }
  // The stencil width is that of the real surface and not of the copy, so D32F_LOCKABLE gets 0
  // although each word has 8 low bits to spare.
  p.depth = {reinterpret_cast<std::uint8_t*>(depthCopy_.data()), dw, dh, dw * 4, 4, 24,
             static_cast<int>(std::min<UINT>(StencilBits(depth_.format), 8))};
  return true;
}

// Must run after the rasteriser has drawn into the copies and while the surfaces seen by Bind are
// still in memory. Rewrites every pixel of a copied surface, drawn or not, and does nothing for
// targets drawn in place.
void DrawTargets::Finish() {
  if (!colorCopy_.empty()) {
    const UINT bpp = BytesPerPixel(color_.format);
    for (UINT y = 0; y < color_.height; ++y)
      for (UINT x = 0; x < color_.width; ++x) WriteArgb(color_.format, color_.Row(y) + x * bpp, colorCopy_[y * color_.width + x]);
  }
  if (!depthCopy_.empty() && depth_) {
    const UINT bpp = BytesPerPixel(depth_.format);
    for (UINT y = 0; y < depth_.height; ++y)
      for (UINT x = 0; x < depth_.width; ++x) {
        // Takes the word apart as Bind built it: depth in the upper 24 bits, stencil in the lower
        // 8.
        const std::uint32_t word = depthCopy_[y * depth_.width + x];
        WriteDepth(depth_.format, depth_.Row(y) + x * bpp, static_cast<float>(word >> 8) / 16777215.0f);
        // WriteDepth leaves the stencil bits of the texel alone and WriteStencil the depth bits,
        // so neither call undoes the other.
        if (StencilBits(depth_.format) > 0) WriteStencil(depth_.format, depth_.Row(y) + x * bpp, word & 0xFF);
      }
  }
}

}  // namespace platform::d3d9
