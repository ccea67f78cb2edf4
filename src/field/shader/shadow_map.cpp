/*
 * Renders depth from the light into a texture, then draws receivers that darken the frame by it. A
 * frame runs BeginScene, the caster pass, the receiver pass, EndScene, with SetObjectMatrices for
 * each object inside a pass. BeginScene computes the light matrices; the caster pass copies them
 * into view and projection, and the receiver pass replaces those with the camera's while handing
 * the light's to the effect. Render states are saved and restored by the scene calls, the target,
 * depth surface and viewport by the caster calls, all in one shared record.
 */
#include "field/shader/shadow_map.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "device/d3d/d3d_application.h"
#include "device/d3d/d3d_effect.h"
#include "device/d3d/d3d_surface.h"
#include "device/d3d/texture.h"
#include "field/draw/device_states.h"

namespace tovrane {
namespace {

using namespace field_states;

// The near distance of the warp's frustum.
constexpr float WarpNear = 10.0f;
// Below this the light runs along the view and the warp has no direction to work in.
constexpr float SmallestSinGamma = 1e-3f;

// The render states the passes change, in the order they are saved and written back.
constexpr D3DRENDERSTATETYPE kSavedStates[11] = {
    D3DRS_FOGENABLE,       D3DRS_SPECULARENABLE,   D3DRS_LIGHTING, D3DRS_DITHERENABLE,
    D3DRS_ZENABLE,         D3DRS_ZWRITEENABLE,     D3DRS_ALPHATESTENABLE, D3DRS_ALPHABLENDENABLE,
    D3DRS_SRCBLEND,        D3DRS_DESTBLEND,        D3DRS_CULLMODE};

// What the passes save of the device (one shadow map at a time).
struct SavedShadowState {
  // Filled by BeginScene, index for index with kSavedStates; the other members belong to the
  // caster pass.
  DWORD states[11]{};
  IDirect3DSurface9* target = nullptr;
  IDirect3DSurface9* depth = nullptr;
  D3DVIEWPORT9 viewport{};
  // True from BeginCasterPass to EndCasterPass, while target and depth may hold references. It
  // says nothing about the states array.
  bool saved = false;
};
SavedShadowState& Saved() {
  static SavedShadowState saved;
  return saved;
}

ID3DXEffect* Fx(const D3DEffect* effect) { return effect ? effect->effect : nullptr; }

D3DXMATRIX DeviceTransform(const D3DTRANSFORMSTATETYPE type) {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  if (IDirect3DDevice9* const device = GetD3DDevice()) device->GetTransform(type, &m);
  return m;
}

// The transform divides by w, so this also measures a body after the perspective warp. An empty
// list would give an inside-out box, which is why ComputeLightMatrices switches to the box corners
// for an empty body.
ShadowBox BoundsOf(const std::vector<D3DXVECTOR3>& points, const D3DXMATRIX& transform) {
  ShadowBox box{{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}};
  for (const D3DXVECTOR3& p : points) {
    D3DXVECTOR3 q;
    D3DXVec3TransformCoord(&q, &p, &transform);
    D3DXVec3Minimize(&box.min, &box.min, &q);
    D3DXVec3Maximize(&box.max, &box.max, &q);
  }
  return box;
}

std::vector<D3DXVECTOR3> Corners(const ShadowBox& box) {
  std::vector<D3DXVECTOR3> corners;
  for (int i = 0; i < 8; ++i)
    corners.emplace_back((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                         (i & 4) ? box.max.z : box.min.z);
  return corners;
}

// An up vector square to the light, in the plane of light and view where there is one.
D3DXVECTOR3 LightUp(const D3DXVECTOR3& l, const D3DXVECTOR3& v) {
  // side × l leaves the view direction without its part along the light. Light (0, -1, 0) and view
  // (0, 0, 1) give up = (0, 0, 1). When the two are parallel the cross product vanishes and world
  // Y is tried, then X, since a vertical light is parallel to Y as well.
  D3DXVECTOR3 side;
  D3DXVec3Cross(&side, &l, &v);
  for (const D3DXVECTOR3& other : {D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(1, 0, 0)}) {
    if (D3DXVec3LengthSq(&side) > 1e-12f) break;
    D3DXVec3Cross(&side, &l, &other);
  }
  D3DXVECTOR3 up;
  D3DXVec3Cross(&up, &side, &l);
  D3DXVec3Normalize(&up, &up);
  return up;
}

D3DXMATRIX LookAlong(const D3DXVECTOR3& from, const D3DXVECTOR3& l, const D3DXVECTOR3& up) {
  D3DXMATRIX m;
  const D3DXVECTOR3 at = from + l;
  D3DXMatrixLookAtLH(&m, &from, &at, &up);
  return m;
}

// Keeps a fitted extent from being empty, which would make the projection infinite.
void Open(float& low, float& high) {
  // An extent that is 0 at 7 becomes 6.99995 to 7.00005.
  if (high - low < 1e-4f) {
    const float middle = (low + high) / 2.0f;
    low = middle - 5e-5f;
    high = middle + 5e-5f;
  }
}

}  // namespace

// The body is measured once in the plain light view to find its depth along up, then again after
// the warp to fit the orthographic projection. The warp is part of the returned projection, so
// callers just multiply view by projection.
void ComputeLightMatrices(const D3DXVECTOR3& eye, const D3DXVECTOR3& look_at, const D3DXVECTOR3& light_direction,
                          const std::vector<D3DXVECTOR3>& body, const ShadowBox& box, D3DXMATRIX* light_view,
                          D3DXMATRIX* light_projection) {
  D3DXVECTOR3 v = look_at - eye, l;
  D3DXVec3Normalize(&v, &v);
  D3DXVec3Normalize(&l, &light_direction);
  const D3DXVECTOR3 up = LightUp(l, v);
  *light_view = LookAlong(eye, l, up);
  D3DXMATRIX warp;
  D3DXMatrixIdentity(&warp);
  const float cos_gamma = D3DXVec3Dot(&v, &l);
  // Rounding can push the squared cosine slightly above 1; the clamp keeps the square root from
  // giving a value that is not a number.
  const float sin_gamma = std::sqrt(std::max(0.0f, 1.0f - cos_gamma * cos_gamma));
  ShadowBox fit;
  if (body.empty()) {
    fit = BoundsOf(Corners(box), *light_view);  // nothing of the box in view: the whole box
  } else {
    fit = BoundsOf(body, *light_view);
    if (sin_gamma >= SmallestSinGamma) {
      // n and f are the warp's near and far distances along the light view's up axis. For a light
      // square to the view (sine 1) and a body 30 deep, z_near is 10, z_far 40, and n = 20 + 10 =
      // 30, so f = 60. A smaller sine makes n larger and the warp weaker.
      const float z_near = WarpNear / sin_gamma;
      const float depth = std::fabs(fit.max.y - fit.min.y);
      const float z_far = z_near + depth * sin_gamma;
      const float n = (std::sqrt(z_far * z_near) + z_near) / sin_gamma;
      const float f = n + depth;
      // Moving the origin back along up puts the eye at n - 10 on that axis. In the example the
      // shift is 20, so a body from y = 10 to 40 now lies from 30 to 60, exactly between n and f.
      const D3DXVECTOR3 moved = eye - up * (n - WarpNear);
      *light_view = LookAlong(moved, l, up);
      // A perspective projection along y: w becomes y, so x and z shrink with distance from the
      // eye. With n = 30 and f = 60, _22 is 3 and _42 is -120; y = 30 maps to -30/30 = -1 and y =
      // 60 to 60/60 = 1.
      warp._22 = (f + n) / (f - n);
      warp._24 = 1.0f;
      warp._42 = -2.0f * f * n / (f - n);
      warp._44 = 0.0f;
      D3DXMATRIX warped;
      D3DXMatrixMultiply(&warped, light_view, &warp);
      // The warp changes all three extents, so the earlier bounds no longer hold.
      fit = BoundsOf(body, warped);
    }
  }
  Open(fit.min.x, fit.max.x);
  Open(fit.min.y, fit.max.y);
  Open(fit.min.z, fit.max.z);
  D3DXMATRIX ortho;
  D3DXMatrixOrthoOffCenterLH(&ortho, fit.min.x, fit.max.x, fit.min.y, fit.max.y, fit.min.z, fit.max.z);
  // The warp comes first because D3DX multiplies row vectors from the left; the bounds were
  // measured after it.
  D3DXMatrixMultiply(light_projection, &warp, &ortho);
}

// Null for an empty slot and for a resource of another class alike.
CShadowMap* ShadowMapInUse() { return dynamic_cast<CShadowMap*>(FieldState().shadow_map.get()); }

CShadowMap::CShadowMap() {
  for (D3DXMATRIX* m : {&light_projection, &light_view, &view, &projection, &view_projection}) D3DXMatrixIdentity(m);
}

// The map owns one reference of each, including the effect, which is assigned from outside through
// the public member.
CShadowMap::~CShadowMap() {
  if (shadow_texture) shadow_texture->Release();
  if (shadow_depth) shadow_depth->Release();
  if (shadow_effect) shadow_effect->Release();
}

HRESULT CShadowMap::CreateSurfaces(const UINT width, const UINT height) {
  D3DApplication* const app = GetD3DApplication();
  IDirect3DDevice9* const device = GetD3DDevice();
  if (!app || !device || !app->Direct3D) return E_FAIL;
  D3DDISPLAYMODE mode{};
  // The format check asks about the adapter's current display format; the back buffer's format
  // stands in if the mode cannot be read.
  D3DFORMAT adapter_format = app->present_parameters.BackBufferFormat;
  if (SUCCEEDED(app->Direct3D->GetAdapterDisplayMode(app->adapter, &mode))) adapter_format = mode.Format;
  D3DFORMAT format = D3DFMT_R16F;
  HRESULT hr = app->Direct3D->CheckDeviceFormat(app->adapter, app->device_type, adapter_format,
                                                D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_R16F);
  if (FAILED(hr)) {
    format = D3DFMT_R32F;
    hr = app->Direct3D->CheckDeviceFormat(app->adapter, app->device_type, adapter_format, D3DUSAGE_RENDERTARGET,
                                          D3DRTYPE_TEXTURE, D3DFMT_R32F);
    if (FAILED(hr)) return hr;
  }
  // May be called again to replace the surfaces. Resources in D3DPOOL_DEFAULT have to be released
  // before a device Reset and created again after it.
  if (shadow_texture) shadow_texture->Release();
  shadow_texture = nullptr;
  hr = D3D_CreateTexture(&shadow_texture, width, height, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT);
  if (FAILED(hr)) return hr;
  shadow_texture->SetFileName(u"SHADOWMAP");
  if (shadow_depth) shadow_depth->Release();
  shadow_depth = new (std::nothrow) D3DSurface();
  if (!shadow_depth) return E_OUTOFMEMORY;
  // Same size and no multisampling as the texture, since Direct3D 9 needs a depth surface at least
  // as large as the target and of the same multisample type.
  hr = shadow_depth->CreateDepthStencilSurface(width, height, D3DFMT_D16, D3DMULTISAMPLE_NONE, TRUE);
  if (FAILED(hr)) return hr;
  shadow_depth->SetName(u"SHADOWDEPTH");
  return D3D_OK;
}

void CShadowMap::SetLight(const D3DLIGHT9& source) { light = source; }

void CShadowMap::BeginScene() {
  SavedShadowState& saved = Saved();
  // Has to run before either pass changes a state, because EndScene writes these values back.
  for (int i = 0; i < 11; ++i) saved.states[i] = Get(kSavedStates[i]);
  ID3DXEffect* const fx = Fx(shadow_effect);
  if (fx) fx->SetTechnique(fx->GetTechniqueByName("RenderShadowScene"));
  const D3DApplication* const app = GetD3DApplication();
  if (!app) return;
  // Including the eye keeps the space between camera and scene from being clipped off the body.
  // The box only grows here, so it must be set anew when a tighter fit is wanted.
  D3DXVec3Minimize(&scene_box.min, &scene_box.min, &app->eye);
  D3DXVec3Maximize(&scene_box.max, &scene_box.max, &app->eye);
  const D3DXVECTOR3 direction(light.Direction.x, light.Direction.y, light.Direction.z);
  D3DXVECTOR3 l;
  D3DXVec3Normalize(&l, &direction);
  D3DXMATRIX camera;
  D3DXMatrixMultiply(&camera, &app->view, &app->projection);
  // The light matrices depend on the body, and the body on the widened box, so the order of these
  // steps matters.
  const std::vector<D3DXVECTOR3> body = ComputeFocusedBody(camera, scene_box, l);
  ComputeLightMatrices(app->eye, app->look_at, l, body, scene_box, &light_view, &light_projection);
  if (shadow_effect) shadow_effect->Begin();
}

// Uses the view and view_projection left by the pass that was begun last, so it belongs after
// BeginCasterPass or BeginReceiverPass. It does not commit: inside a pass, D3DX needs
// CommitChanges before the draw for the new values to take effect.
void CShadowMap::SetObjectMatrices(const bool world_view_projection, const bool light_matrix) {
  ID3DXEffect* const fx = Fx(shadow_effect);
  if (!fx) return;
  const D3DXMATRIX world = DeviceTransform(D3DTS_WORLD);
  D3DXMATRIX m;
  if (light_matrix) {
    D3DXMatrixMultiply(&m, &world, &light_view);
    D3DXMatrixMultiply(&m, &m, &light_projection);
    fx->SetMatrix("mLVP", &m);
  }
  if (world_view_projection) {
    D3DXMatrixMultiply(&m, &world, &view_projection);
    fx->SetMatrix("mWVP", &m);
  } else {
    // Without the combined matrix the effect gets world × view here, and the projection separately
    // as mP from the pass.
    D3DXMatrixMultiply(&m, &world, &view);
    fx->SetMatrix("mWV", &m);
  }
  DWORD flags = 0;
  IDirect3DDevice9* const device = GetD3DDevice();
  if (device && SUCCEEDED(device->GetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, &flags)) && flags != 0) {
    m = DeviceTransform(D3DTS_TEXTURE0);
  } else {
    D3DXMatrixIdentity(&m);
  }
  fx->SetMatrix("mTex0", &m);
}

HRESULT CShadowMap::BeginCasterPass() {
  // A caster pass still open is closed first; otherwise the map itself would be saved as the
  // target to go back to, and the earlier references would be lost.
  if (Saved().saved) EndCasterPass();
  IDirect3DDevice9* const device = GetD3DDevice();
  if (!shadow_texture || !device) return E_FAIL;
  SavedShadowState& saved = Saved();
  device->GetViewport(&saved.viewport);
  // This call and the next add a reference to the surface they return; EndCasterPass releases
  // both.
  device->GetRenderTarget(0, &saved.target);
  device->GetDepthStencilSurface(&saved.depth);
  saved.saved = true;
  D3D_SetRenderTarget(shadow_texture);
  if (shadow_depth) device->SetDepthStencilSurface(shadow_depth->surface);
  const D3DVIEWPORT9 whole{0, 0, shadow_texture->surface_width, shadow_texture->surface_height, 0.0f, 1.0f};
  // Comes after the target change, because SetRenderTarget resets the viewport, and before Clear,
  // which is confined to the viewport.
  device->SetViewport(&whole);
  // The colour sets red to 1, the far end of the depth range, so texels no caster covers hold the
  // greatest depth.
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00FFFFFF, 1.0f, 0);
  Set(D3DRS_FOGENABLE, FALSE);
  Set(D3DRS_SPECULARENABLE, FALSE);
  Set(D3DRS_LIGHTING, FALSE);
  Set(D3DRS_DITHERENABLE, FALSE);
  Set(D3DRS_ZENABLE, TRUE);
  Set(D3DRS_ZWRITEENABLE, TRUE);
  Set(D3DRS_ALPHATESTENABLE, FALSE);
  Set(D3DRS_ALPHABLENDENABLE, TRUE);
  Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
  // From here SetObjectMatrices projects casters as the light sees them.
  projection = light_projection;
  view = light_view;
  D3DXMatrixMultiply(&view_projection, &view, &projection);
  ID3DXEffect* const fx = Fx(shadow_effect);
  if (!fx) return E_FAIL;
  fx->SetMatrix("mP", &projection);
  return fx->BeginPass(0);
}

HRESULT CShadowMap::EndCasterPass() {
  SavedShadowState& saved = Saved();
  if (!saved.saved) return E_FAIL;
  IDirect3DDevice9* const device = GetD3DDevice();
  if (device) {
    // The viewport goes last for the same reason as in BeginCasterPass. The saved depth surface
    // may be null, which unbinds the map's own.
    if (saved.target) device->SetRenderTarget(0, saved.target);
    device->SetDepthStencilSurface(saved.depth);
    device->SetViewport(&saved.viewport);
  }
  // Keeps the application's own record equal to the viewport just restored.
  if (D3DApplication* const app = GetD3DApplication()) app->viewport = saved.viewport;
  if (saved.target) saved.target->Release();
  if (saved.depth) saved.depth->Release();
  saved.target = saved.depth = nullptr;
  saved.saved = false;
  ID3DXEffect* const fx = Fx(shadow_effect);
  return fx ? fx->EndPass() : E_FAIL;
}

HRESULT CShadowMap::BeginReceiverPass() {
  if (!shadow_texture) return E_FAIL;
  Set(D3DRS_FOGENABLE, FALSE);
  Set(D3DRS_SPECULARENABLE, FALSE);
  Set(D3DRS_LIGHTING, FALSE);
  Set(D3DRS_DITHERENABLE, FALSE);
  Set(D3DRS_ZENABLE, TRUE);
  // The receivers are already in the depth buffer from their normal drawing, so depth is tested
  // but not written.
  Set(D3DRS_ZWRITEENABLE, FALSE);
  Set(D3DRS_ALPHATESTENABLE, FALSE);
  Set(D3DRS_ALPHABLENDENABLE, TRUE);
  Blend(D3DBLEND_ZERO, D3DBLEND_SRCCOLOR);  // the frame times the receiver's shadow
  ID3DXEffect* const fx = Fx(shadow_effect);
  if (!fx) return E_FAIL;
  fx->SetTexture("ShadowTex", shadow_texture->texture);
  fx->SetFloat("TexSize", static_cast<float>(shadow_texture->surface_width));
  // The caster pass left the light's matrices in these members; the camera's are read back from
  // the device so that receivers land on the pixels they already cover.
  view = DeviceTransform(D3DTS_VIEW);
  projection = DeviceTransform(D3DTS_PROJECTION);
  D3DXMATRIX light_matrix;
  D3DXMatrixMultiply(&light_matrix, &light_view, &light_projection);
  // Covers receivers given in world space; SetObjectMatrices overwrites it with the object's world
  // matrix included when light_matrix is set.
  fx->SetMatrix("mLVP", &light_matrix);
  fx->SetMatrix("mP", &projection);
  D3DXMatrixMultiply(&view_projection, &view, &projection);
  fx->SetFloat("Bias", bias);
  return fx->BeginPass(1);
}

void CShadowMap::EndReceiverPass() {
  if (ID3DXEffect* const fx = Fx(shadow_effect)) fx->EndPass();
}

void CShadowMap::EndScene() {
  const SavedShadowState& saved = Saved();
  // Writes back what BeginScene saved, so the two calls must be paired; the caster pass has to be
  // ended separately for its target and viewport.
  for (int i = 0; i < 11; ++i) Set(kSavedStates[i], saved.states[i]);
  if (shadow_effect) shadow_effect->End();  // under the device lock, no longer current
}

}  // namespace tovrane
