// State setters and getters: everything lands in the device's state record (render,
// sampler and stage states, transforms, viewport, material, lights, clip planes, scissor,
// bound textures, streams, declaration, indices, render targets) and reads back unchanged.
#include <cstring>
#include <typeinfo>

#include "platform/d3d9/controls.h"
#include "platform/d3d9/device.h"
#include "platform/d3d9/format.h"

namespace platform::d3d9 {
namespace {

// Whether a texture is one of this layer's (a texture or cube texture of any device). The
// types are compared directly: a cross-cast to Tracked compared type names string by string
// on every call.
bool OurTexture(IDirect3DBaseTexture9* texture) {
  // Dereferencing makes typeid report the dynamic type, and a null pointer would throw
  // std::bad_typeid, so callers must test for null first. The comparison is exact: a class derived
  // from Texture would not be accepted.
  const std::type_info& type = typeid(*texture);
  return type == typeid(Texture) || type == typeid(CubeTexture);
}

// Replaces a held reference.
template <class T>
void Rebind(T*& slot, T* object) {
  // The new object is referenced before the old one is released. If both are the same object and
  // the slot holds its last reference, releasing first would destroy it before it is stored again.
  if (object) object->AddRef();
  if (slot) slot->Release();
  slot = object;
}

// Gives the caller a pointer with a reference of its own, which the caller must release. A null
// object is a valid answer: the output becomes null and the result is still D3D_OK, so getters
// that must report an empty slot test for it beforehand.
template <class T>
HRESULT HandOut(T* object, T** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = object;
  if (object) object->AddRef();
  return D3D_OK;
}

// Finds the matrix that a transform type names, or returns null for a type with no storage here.
// SetTransform, GetTransform and MultiplyTransform rely on that null to refuse unknown types.
D3DMATRIX* TransformSlot(DeviceState& s, D3DTRANSFORMSTATETYPE type) {
  const DWORD t = static_cast<DWORD>(type);
  if (t == D3DTS_VIEW) return &s.view;
  if (t == D3DTS_PROJECTION) return &s.projection;
  if (t >= D3DTS_TEXTURE0 && t <= D3DTS_TEXTURE7) return &s.texture_transforms[t - D3DTS_TEXTURE0];
  // World matrices start at type 256: 256 gives world[0], 511 gives world[255], and 512 falls
  // through to null.
  if (t >= 256 && t < 256 + kWorldMatrices) return &s.world[t - 256];
  return nullptr;
}

// Row-by-column product a times b. The result is built in a local, so the caller may assign it
// back over one of the operands, as MultiplyTransform does.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
  return r;
}

// A white directional light shining along positive z. The braces leave the remaining members, such
// as specular, ambient and position, at zero.
D3DLIGHT9 DefaultLight() {
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
  light.Direction = {0.0f, 0.0f, 1.0f};
  return light;
}

constexpr DWORD kMaxLightIndex = 0xFFFF;  // bounds the light table a caller can make us grow

}  // namespace

// The checks all come before the first change to state_, so a refused call leaves the bound
// target, viewport and scissor as they were.
HRESULT Device::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
  if (index >= kRenderTargets) return D3DERR_INVALIDCALL;
  // Slot 0 may not be emptied, because SetViewport reads the description of that target without a
  // null test.
  if (index == 0 && !surface) return D3DERR_INVALIDCALL;
  // Consulted only for a real surface, so unbinding a further slot cannot be refused here.
  if (surface && SetRenderTargetFails()) return D3DERR_INVALIDCALL;
  // One simultaneous render target, as the capabilities say; further slots only unbind.
  if (index > 0 && surface) return D3DERR_INVALIDCALL;
  if (surface) {
    // The cast gives null for a surface that is not this layer's own class. One that passes must
    // also have been created with render-target usage.
    Surface* s = dynamic_cast<Surface*>(surface);
    if (!s || !(s->desc().Usage & D3DUSAGE_RENDERTARGET)) return D3DERR_INVALIDCALL;
  }
  // A later draw may sample the target drawn so far: it runs after the draws recorded into it.
  if (surface != state_.render_targets[index]) pending_.EndStage();
  // Called while state_ still holds the old values; the other setters that notify pending_ keep
  // the same order.
  pending_.StateChanged();
  Rebind(state_.render_targets[index], surface);
  // Slots 1 to 3 can only be unbound here and leave the viewport and scissor alone. For slot 0 the
  // surface is known to be non-null from the check at the top.
  if (index == 0) {
    // The viewport and scissor follow the new target, as documented.
    D3DSURFACE_DESC desc;
    surface->GetDesc(&desc);
    state_.viewport = {0, 0, desc.Width, desc.Height, 0.0f, 1.0f};
    state_.scissor = {0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
  }
  return D3D_OK;
}

HRESULT Device::GetRenderTarget(DWORD index, IDirect3DSurface9** surface) {
  if (!surface || index >= kRenderTargets) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  // An empty slot is reported as not found, with the output already cleared to null.
  if (!state_.render_targets[index]) return D3DERR_NOTFOUND;
  return HandOut(state_.render_targets[index], surface);
}

// Null is accepted and unbinds the depth buffer, unlike render target 0. A real surface must be
// this layer's own and have depth-stencil usage.
HRESULT Device::SetDepthStencilSurface(IDirect3DSurface9* surface) {
  if (surface) {
    Surface* s = dynamic_cast<Surface*>(surface);
    if (!s || !(s->desc().Usage & D3DUSAGE_DEPTHSTENCIL)) return D3DERR_INVALIDCALL;
  }
  // Binding the same surface again does not end the stage, though the state-change notice below is
  // still given.
  if (surface != state_.depth_stencil) pending_.EndStage();
  pending_.StateChanged();
  Rebind(state_.depth_stencil, surface);
  return D3D_OK;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface9** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  // Tested here because HandOut would answer D3D_OK for an empty slot.
  if (!state_.depth_stencil) return D3DERR_NOTFOUND;
  return HandOut(state_.depth_stencil, surface);
}

HRESULT Device::BeginScene() {
  // Scenes do not nest: a second begin is refused before anything is flushed.
  if (state_.in_scene) return D3DERR_INVALIDCALL;
  // A scene ended without a present is carried out here at the latest: what is recorded stays
  // within one scene's draws.
  pending_.Flush();
  state_.in_scene = true;
  return D3D_OK;
}

HRESULT Device::EndScene() {
  // An end without a matching begin is an error and changes nothing.
  if (!state_.in_scene) return D3DERR_INVALIDCALL;
  state_.in_scene = false;
  // The draws stay recorded: present carries them out and copies the frame in one pass (or the
  // next scene's beginning does).
  return D3D_OK;
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) {
  D3DMATRIX* slot = TransformSlot(state_, type);
  // One test covers both an unknown transform type and a missing matrix, before pending_ is told
  // of anything.
  if (!slot || !matrix) return D3DERR_INVALIDCALL;
  pending_.StateChanged();
  *slot = *matrix;
  return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX* matrix) {
  D3DMATRIX* slot = TransformSlot(state_, type);
  if (!slot || !matrix) return D3DERR_INVALIDCALL;
  // Asked after the arguments have been checked and before the output is written, so a failure
  // made here leaves the caller's matrix untouched. The other getters that call StateGetFails
  // follow the same order.
  if (StateGetFails(StateGet::Transform, 0, static_cast<DWORD>(type))) return D3DERR_INVALIDCALL;
  *matrix = *slot;
  return D3D_OK;
}

// The given matrix goes on the left of the current one, so with Direct3D's row vectors it applies
// first. If the slot scales by 2 and the argument moves x by 3, x = 1 becomes (1 + 3) * 2 = 8.
// Swapping the operands would give 5.
HRESULT Device::MultiplyTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix) {
  D3DMATRIX* slot = TransformSlot(state_, type);
  if (!slot || !matrix) return D3DERR_INVALIDCALL;
  pending_.StateChanged();
  *slot = Multiply(*matrix, *slot);
  return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc;
  state_.render_targets[0]->GetDesc(&desc);
  // The sums are made in 64 bits because 32 would wrap: X = 0xFFFFFFFF with Width = 2 would come
  // to 1 and pass. On a target 640 wide, X = 600 allows a width of 40 but not 41.
  if (viewport->Width == 0 || viewport->Height == 0 || static_cast<UINT64>(viewport->X) + viewport->Width > desc.Width ||
      static_cast<UINT64>(viewport->Y) + viewport->Height > desc.Height)
    return D3DERR_INVALIDCALL;
  pending_.StateChanged();
  state_.viewport = *viewport;
  return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  if (StateGetFails(StateGet::Viewport, 0, 0)) return D3DERR_INVALIDCALL;
  *viewport = state_.viewport;
  return D3D_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL9* material) {
  if (!material) return D3DERR_INVALIDCALL;
  pending_.StateChanged();
  state_.material = *material;
  return D3D_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL9* material) {
  if (!material) return D3DERR_INVALIDCALL;
  *material = state_.material;
  return D3D_OK;
}

HRESULT Device::SetLight(DWORD index, const D3DLIGHT9* light) {
  if (!light || index > kMaxLightIndex) return D3DERR_INVALIDCALL;
  // The valid types are consecutive, point, spot and directional, so a range test is enough.
  if (light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL) return D3DERR_INVALIDCALL;
  if (LightSetFails(index)) return D3DERR_INVALIDCALL;
  pending_.StateChanged();
  // The table grows only as far as needed. Setting light 5 in an empty table makes six slots, and
  // 0 to 4 stay undefined, so GetLight still refuses them. The limit on index keeps index + 1 from
  // overflowing.
  if (state_.lights.size() <= index) state_.lights.resize(index + 1);
  // The enabled flag is left alone: replacing a lit light keeps it lit, and a new one stays off
  // until LightEnable.
  state_.lights[index].defined = true;
  state_.lights[index].light = *light;
  return D3D_OK;
}

HRESULT Device::GetLight(DWORD index, D3DLIGHT9* light) {
  // The size test must stand before the slot is read, since the table may be shorter than index. A
  // slot created only by growth is refused through its defined flag.
  if (!light || index >= state_.lights.size() || !state_.lights[index].defined) return D3DERR_INVALIDCALL;
  if (StateGetFails(StateGet::Light, index, 0)) return D3DERR_INVALIDCALL;
  *light = state_.lights[index].light;
  return D3D_OK;
}

HRESULT Device::LightEnable(DWORD index, BOOL enable) {
  if (index > kMaxLightIndex) return D3DERR_INVALIDCALL;
  pending_.StateChanged();
  if (state_.lights.size() <= index) state_.lights.resize(index + 1);
  LightSlot& slot = state_.lights[index];
  // This runs whatever the value of enable, so disabling light 3 before it was ever set also
  // defines it, and GetLight then succeeds.
  if (!slot.defined) {
    // Enabling a light never set gives it the documented default light.
    slot.defined = true;
    slot.light = DefaultLight();
  }
  // Any non-zero value is stored as TRUE, so GetLightEnable returns just TRUE or FALSE.
  slot.enabled = enable ? TRUE : FALSE;
  return D3D_OK;
}

HRESULT Device::GetLightEnable(DWORD index, BOOL* enable) {
  if (!enable || index >= state_.lights.size() || !state_.lights[index].defined) return D3DERR_INVALIDCALL;
  if (StateGetFails(StateGet::LightEnable, index, 0)) return D3DERR_INVALIDCALL;
  *enable = state_.lights[index].enabled;
  return D3D_OK;
}

HRESULT Device::SetClipPlane(DWORD index, const float* plane) {
  if (!plane || index >= kClipPlanes) return D3DERR_INVALIDCALL;
  pending_.StateChanged();
  // The caller must supply four floats, the coefficients of one plane equation; they are copied
  // without being normalised.
  std::memcpy(state_.clip_planes[index], plane, sizeof(float) * 4);
  return D3D_OK;
}

HRESULT Device::GetClipPlane(DWORD index, float* plane) {
  if (!plane || index >= kClipPlanes) return D3DERR_INVALIDCALL;
  std::memcpy(plane, state_.clip_planes[index], sizeof(float) * 4);
  return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (static_cast<DWORD>(state) >= kRenderStateCount) return D3DERR_INVALIDCALL;
  // Only a real change is announced. The call passes the old value, so it must come before the
  // store below.
  if (state_.render_states[state] != value) pending_.Changing(PendingDraws::kRenderState, state, state_.render_states[state]);
  state_.render_states[state] = value;
  return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  if (!value || static_cast<DWORD>(state) >= kRenderStateCount) return D3DERR_INVALIDCALL;
  if (StateGetFails(StateGet::Render, 0, state)) return D3DERR_INVALIDCALL;
  *value = state_.render_states[state];
  return D3D_OK;
}

// Answers one pass for any state, without looking at the texture stages.
HRESULT Device::ValidateDevice(DWORD* passes) {
  if (!passes) return D3DERR_INVALIDCALL;
  *passes = 1;
  return D3D_OK;
}

HRESULT Device::SetClipStatus(const D3DCLIPSTATUS9* status) {
  if (!status) return D3DERR_INVALIDCALL;
  // Plain storage: pending_ is not notified, and GetClipStatus returns what was last put here.
  state_.clip_status = *status;
  return D3D_OK;
}

HRESULT Device::GetClipStatus(D3DCLIPSTATUS9* status) {
  if (!status) return D3DERR_INVALIDCALL;
  *status = state_.clip_status;
  return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) {
  const UINT slot = SamplerSlot(stage);
  if (!texture || slot >= kSamplerSlots) return D3DERR_INVALIDCALL;
  // An empty slot gives a null texture and D3D_OK, unlike GetRenderTarget, which reports not
  // found.
  return HandOut(state_.textures[slot], texture);
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
  const UINT slot = SamplerSlot(stage);
  if (slot >= kSamplerSlots) return D3DERR_INVALIDCALL;
  // Null means unbind and has to skip OurTexture, whose typeid would throw on it.
  if (texture && !OurTexture(texture)) return D3DERR_INVALIDCALL;
  // Textures are compared by address, and the old address is passed on as an integer. This must
  // come before Rebind, which overwrites the slot and may release the last reference to the old
  // texture.
  if (state_.textures[slot] != texture)
    pending_.Changing(PendingDraws::kTexture, slot, reinterpret_cast<std::uintptr_t>(state_.textures[slot]));
  Rebind(state_.textures[slot], texture);
  return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  if (!value || stage >= kTextureStages || static_cast<DWORD>(type) >= kStageStateCount) return D3DERR_INVALIDCALL;
  if (StateGetFails(StateGet::TextureStage, stage, type)) return D3DERR_INVALIDCALL;
  *value = state_.stage_states[stage][type];
  return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  if (stage >= kTextureStages || static_cast<DWORD>(type) >= kStageStateCount) return D3DERR_INVALIDCALL;
  // The key packs the stage above the low eight bits and the type into them; types stay below 33,
  // so the two cannot overlap. Stage 2 with type 4 gives 0x204.
  if (state_.stage_states[stage][type] != value)
    pending_.Changing(PendingDraws::kStageState, (stage << 8) | type, state_.stage_states[stage][type]);
  state_.stage_states[stage][type] = value;
  return D3D_OK;
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
  const UINT slot = SamplerSlot(sampler);
  if (!value || slot >= kSamplerSlots || static_cast<DWORD>(type) >= kSamplerStateCount) return D3DERR_INVALIDCALL;
  // This passes the caller's sampler number, not the packed slot: vertex sampler 0 arrives as 257,
  // although its state lies in slot 17.
  if (StateGetFails(StateGet::Sampler, sampler, type)) return D3DERR_INVALIDCALL;
  *value = state_.sampler_states[slot][type];
  return D3D_OK;
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
  const UINT slot = SamplerSlot(sampler);
  if (slot >= kSamplerSlots || static_cast<DWORD>(type) >= kSamplerStateCount) return D3DERR_INVALIDCALL;
  // The key uses the packed slot, so vertex sampler 0 with type 1 gives (17 << 8) | 1 = 0x1101.
  // The raw number 257 would need more bits above the type.
  if (state_.sampler_states[slot][type] != value)
    pending_.Changing(PendingDraws::kSamplerState, (slot << 8) | type, state_.sampler_states[slot][type]);
  state_.sampler_states[slot][type] = value;
  return D3D_OK;
}

HRESULT Device::SetScissorRect(const RECT* rect) {
  if (!rect) return D3DERR_INVALIDCALL;
  pending_.StateChanged();
  // This lasts until the next successful SetRenderTarget on slot 0, which resets the scissor to
  // the full target.
  state_.scissor = *rect;
  return D3D_OK;
}

HRESULT Device::GetScissorRect(RECT* rect) {
  if (!rect) return D3DERR_INVALIDCALL;
  *rect = state_.scissor;
  return D3D_OK;
}

HRESULT Device::SetSoftwareVertexProcessing(BOOL software) {
  if (!(creation_.BehaviorFlags & D3DCREATE_MIXED_VERTEXPROCESSING)) {
    // Only a mixed device may switch; the others keep their creation mode.
    const BOOL fixed = (creation_.BehaviorFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) ? TRUE : FALSE;
    // Both sides are reduced to a truth value, so any non-zero request counts as software. Asking
    // for the mode the device already has succeeds without storing anything.
    return (software != FALSE) == (fixed != FALSE) ? D3D_OK : D3DERR_INVALIDCALL;
  }
  state_.software_vertex_processing = software ? TRUE : FALSE;
  return D3D_OK;
}

BOOL Device::GetSoftwareVertexProcessing() { return state_.software_vertex_processing; }

HRESULT Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
  if (declaration && !dynamic_cast<VertexDeclaration*>(declaration)) return D3DERR_INVALIDCALL;
  if (state_.declaration != declaration)
    pending_.Changing(PendingDraws::kDeclaration, 0, reinterpret_cast<std::uintptr_t>(state_.declaration));
  // The format is cleared further down, so its old value is announced here, even when the
  // declaration itself is unchanged.
  if (state_.fvf != 0) pending_.Changing(PendingDraws::kFvf, 0, state_.fvf);
  Rebind(state_.declaration, declaration);
  // Setting a declaration replaces the flexible vertex format.
  state_.fvf = 0;
  return D3D_OK;
}

HRESULT Device::GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) {
  // With no declaration bound, for example after SetFVF with a non-zero format, the caller gets
  // null and D3D_OK.
  return HandOut(state_.declaration, declaration);
}

HRESULT Device::SetFVF(DWORD fvf) {
  if (state_.fvf != fvf) pending_.Changing(PendingDraws::kFvf, 0, state_.fvf);
  // A non-zero format drops the bound declaration, so that change is announced too, while the old
  // pointer is still in place. A format of 0 leaves the declaration bound.
  if (fvf != 0 && state_.declaration)
    pending_.Changing(PendingDraws::kDeclaration, 0, reinterpret_cast<std::uintptr_t>(state_.declaration));
  state_.fvf = fvf;
  // The type is spelled out because the template cannot deduce it from nullptr.
  if (fvf != 0) Rebind<IDirect3DVertexDeclaration9>(state_.declaration, nullptr);
  return D3D_OK;
}

HRESULT Device::GetFVF(DWORD* fvf) {
  if (!fvf) return D3DERR_INVALIDCALL;
  *fvf = state_.fvf;
  return D3D_OK;
}

HRESULT Device::SetVertexShader(IDirect3DVertexShader9* shader) {
  return shader ? D3DERR_INVALIDCALL : D3D_OK;  // no shader can exist; unbinding is fine
}

// SetVertexShader accepts nothing but null, so null is the true answer here.
HRESULT Device::GetVertexShader(IDirect3DVertexShader9** shader) {
  if (!shader) return D3DERR_INVALIDCALL;
  *shader = nullptr;
  return D3D_OK;
}

// Same rule as for vertex shaders: unbinding succeeds and a real shader is refused.
HRESULT Device::SetPixelShader(IDirect3DPixelShader9* shader) { return shader ? D3DERR_INVALIDCALL : D3D_OK; }

HRESULT Device::GetPixelShader(IDirect3DPixelShader9** shader) {
  if (!shader) return D3DERR_INVALIDCALL;
  *shader = nullptr;
  return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
  if (stream >= kStreams || (buffer && !dynamic_cast<VertexBuffer*>(buffer))) return D3DERR_INVALIDCALL;
  // A null buffer unbinds the stream, but the offset and stride passed with it are stored all the
  // same.
  Rebind(state_.streams[stream].buffer, buffer);
  state_.streams[stream].offset = offset;
  state_.streams[stream].stride = stride;
  return D3D_OK;
}

HRESULT Device::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride) {
  // All three outputs are required and checked before any is written, so a refused call leaves
  // them untouched.
  if (stream >= kStreams || !buffer || !offset || !stride) return D3DERR_INVALIDCALL;
  *offset = state_.streams[stream].offset;
  *stride = state_.streams[stream].stride;
  return HandOut(state_.streams[stream].buffer, buffer);
}

HRESULT Device::SetStreamSourceFreq(UINT stream, UINT divider) {
  if (stream >= kStreams) return D3DERR_INVALIDCALL;
  // The divider is kept as given and only read back by GetStreamSourceFreq; it is independent of
  // the buffer bound to the stream.
  state_.streams[stream].frequency = divider;
  return D3D_OK;
}

HRESULT Device::GetStreamSourceFreq(UINT stream, UINT* divider) {
  if (stream >= kStreams || !divider) return D3DERR_INVALIDCALL;
  *divider = state_.streams[stream].frequency;
  return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer9* indices) {
  // Null passes and unbinds; any other buffer must be this layer's own class.
  if (indices && !dynamic_cast<IndexBuffer*>(indices)) return D3DERR_INVALIDCALL;
  Rebind(state_.indices, indices);
  return D3D_OK;
}

// HandOut does the null check on the output, and with no indices bound the answer is null with
// D3D_OK.
HRESULT Device::GetIndices(IDirect3DIndexBuffer9** indices) { return HandOut(state_.indices, indices); }

}  // namespace platform::d3d9
