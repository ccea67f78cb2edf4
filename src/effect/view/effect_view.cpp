// Refreshing the effect view from the device (fog states, viewport, camera, projection scale,
// view x projection), the per-vertex fog factor and the screen projection.
#include "effect/view/effect_view.h"

#include <bit>
#include <cmath>

#include "core/scene3d/effect_runtime.h"
#include "device/d3d/d3d_application.h"

namespace tovrane {
namespace {

// A null device counts as a failed read, so the callers need no check of their own.
bool ReadState(IDirect3DDevice9* const device, const D3DRENDERSTATETYPE state, DWORD& value) {
  return device && SUCCEEDED(device->GetRenderState(state, &value));
}

// Direct3D hands float states over as the raw bits of a DWORD, so they are reinterpreted, not
// converted: 0x3F800000 reads as 1.0f.
bool ReadFloatState(IDirect3DDevice9* const device, const D3DRENDERSTATETYPE state, float& value) {
  DWORD bits = 0;
  if (!ReadState(device, state, bits)) return false;
  value = std::bit_cast<float>(bits);
  return true;
}

// The view's fog, read from the device first: fog on only when every read it takes succeeded.
void ReadFog(IDirect3DDevice9* const device, EffectView& view) {
  // Cleared first, so that an early return below leaves fog off even when some of the fog fields
  // have already been replaced.
  EffectView::FogOn() = 0;
  DWORD enabled = 0;
  if (!ReadState(device, D3DRS_FOGENABLE, enabled) || !enabled) return;
  DWORD range = 0;
  if (!ReadState(device, D3DRS_RANGEFOGENABLE, range)) return;
  DWORD mode = 0;
  // Range fog is worked out per vertex, so its mode is in the vertex state; otherwise the table
  // mode is taken. Mode 0 reads no parameters and still sets the flag, and FogFactor then returns
  // the specular colour unchanged.
  if (!ReadState(device, range ? D3DRS_FOGVERTEXMODE : D3DRS_FOGTABLEMODE, mode)) return;
  view.fog_mode = static_cast<std::int32_t>(mode);
  if (mode == D3DFOG_EXP || mode == D3DFOG_EXP2) {
    if (!ReadFloatState(device, D3DRS_FOGDENSITY, view.fog_start)) return;
  } else if (mode == D3DFOG_LINEAR) {
    if (!ReadFloatState(device, D3DRS_FOGSTART, view.fog_start)) return;
    if (!ReadFloatState(device, D3DRS_FOGEND, view.fog_end)) return;
  }
  EffectView::FogOn() = 1;
}

void ReadViewport(IDirect3DDevice9* const device, const D3DApplication* const app, EffectView& view) {
  D3DVIEWPORT9 viewport{};
  // When the device gives no viewport, the application's own copy stands in.
  if (!device || FAILED(device->GetViewport(&viewport))) {
    if (app) viewport = app->viewport;
  }
  view.half_width = static_cast<float>(viewport.Width) / 2.0f;
  view.half_height = static_cast<float>(viewport.Height) / 2.0f;
  // The offset carries both the viewport's origin and the shift from -1..1 to 0..2, so Project
  // needs one addition and one multiplication. Left 100 and width 640 give 100 / 320 + 1 = 1.3125;
  // a point at -1 then lands on (-1 + 1.3125) * 320 = 100, the left border.
  view.x_offset = static_cast<float>(viewport.X) / view.half_width + 1.0f;
  view.y_offset = static_cast<float>(viewport.Y) / view.half_height + 1.0f;
}

void ReadCamera(const D3DApplication& app, EffectView& view) {
  const D3DXVECTOR3 to_target = app.look_at - app.eye;
  view.distance = D3DXVec3Length(&to_target);
  view.yaw = std::atan2(to_target.x, to_target.z);
  // Needs the distance set above. Looking down is positive: a movement of (0, -10, 10) from eye to
  // target has length 14.14 and gives asin(0.707), an eighth of a turn.
  view.pitch = std::asin(-to_target.y / view.distance);
  view.roll = 0.0f;
  D3DXVec3Normalize(&view.direction, &to_target);
  // The order matters in this left-handed space: up (0, 1, 0) x direction (0, 0, 1) is (1, 0, 0),
  // while the reverse would point left.
  D3DXVec3Cross(&view.right, &app.up, &view.direction);
}

D3DXMATRIX ReadTransform(IDirect3DDevice9* const device, const D3DTRANSFORMSTATETYPE type, const D3DXMATRIX& copy) {
  D3DXMATRIX matrix;
  if (device && SUCCEEDED(device->GetTransform(type, &matrix))) return matrix;
  return copy;
}

}  // namespace

EffectView& EffectView::Instance() {
  static EffectView view;
  return view;
}

std::uint8_t& EffectView::Valid() { return core::effect_table_state().view_changed[0]; }
std::uint8_t& EffectView::FogOn() { return core::effect_table_state().view_changed[1]; }

void EffectView::Update() {
  EffectView& view = Instance();
  const D3DApplication* const app = GetD3DApplication();
  IDirect3DDevice9* const device = GetD3DDevice();
  ReadFog(device, view);
  // Comes before the projection scale below, which uses the half width set here.
  ReadViewport(device, app, view);
  if (app) {
    ReadCamera(*app, view);
    const D3DXMATRIX projection = ReadTransform(device, D3DTS_PROJECTION, app->projection);
    const D3DXMATRIX camera = ReadTransform(device, D3DTS_VIEW, app->view);
    view.scale = ProjectionScale(projection, view.half_width);
    // D3DX multiplies row vectors from the left, so the camera matrix comes first and the
    // projection second.
    view.view_projection = camera * projection;
  }
  Valid() = 1;
}

float EffectView::ProjectionScale(const D3DXMATRIX& p, const float half_width) {
  // For a plain perspective matrix with _34 = 1 and the other terms besides _11 at 0, this is _11
  // * half_width: 1.5 on a 640 pixel wide viewport gives 480.
  return (p._11 + p._21 + p._31 / p._34 + p._41) / (p._14 + p._24 + 1.0f + p._44) * half_width;
}

float EffectView::DeviceScale() {
  const D3DApplication* const app = GetD3DApplication();
  if (app == nullptr) return 0.0f;
  IDirect3DDevice9* const device = GetD3DDevice();
  // A local record takes the viewport, so the shared one and its valid and fog bytes stay as they
  // are.
  EffectView viewport_only;
  ReadViewport(device, app, viewport_only);
  return ProjectionScale(ReadTransform(device, D3DTS_PROJECTION, app->projection), viewport_only.half_width);
}

D3DCOLOR EffectView::FogFactor(const float w, const D3DCOLOR specular) {
  constexpr double kE = 2.7182819843292236;  // the single-precision 0x402DF855, one step above the float nearest to e
  const EffectView& view = Instance();
  double f = 0.0;
  switch (view.fog_mode) {
    // 1 means no fog and 0 full fog. Density 0.01 at depth 100 gives 1 / e = 0.368, an alpha of
    // 93.
    case D3DFOG_EXP: f = 1.0 / std::pow(kE, static_cast<double>(w) * view.fog_start); break;
    case D3DFOG_EXP2: {
      const double d = static_cast<double>(w) * view.fog_start;
      f = 1.0 / std::pow(kE, d * d);
      break;
    }
    case D3DFOG_LINEAR:
      // Start 100 and end 300 at depth 150 give 150 / 200 = 0.75, an alpha of 191.
      f = (static_cast<double>(view.fog_end) - w) / (static_cast<double>(view.fog_end) - view.fog_start);
      break;
    default: return specular;
  }
  // Clamped; a fog whose start equals its end gives no number here and counts as full fog.
  if (!(f > 0.0)) f = 0.0;
  if (f > 1.0) f = 1.0;
  // The cast truncates; the clamping above keeps the result in 0..255, so the shift loses no bits.
  const DWORD alpha = static_cast<DWORD>(f * 255.0);
  return (specular & 0x00FFFFFFu) | (alpha << 24);
}

bool EffectView::Project(const D3DXVECTOR3& point, EffectScreenPoint& out) {
  const EffectView& view = Instance();
  D3DXVECTOR4 clip;
  D3DXVec3Transform(&clip, &point, &view.view_projection);
  // Clip z is 0 on the near plane, so points between the camera and that plane are refused too.
  // Under an ordinary perspective projection this also keeps w positive for the division below.
  if (clip.z < 0.0f) return false;
  const float r = 1.0f / clip.w;
  out.x = (clip.x * r + view.x_offset) * view.half_width;
  // Clip y grows upward and screen y downward, hence the subtraction: with top 0 and height 480,
  // +1 lands on 0 and -1 on 480.
  out.y = (view.y_offset - clip.y * r) * view.half_height;
  out.z = clip.z * r;
  out.rhw = r;
  return true;
}

}  // namespace tovrane
