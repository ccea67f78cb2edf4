// The field's camera, lights, ambient and fog.
#include "fieldbase/field_camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "device/d3d/d3d_application.h"
#include "tlib/sys/random.h"

namespace tovrane {
namespace {

// Eases the camera and projection values of a settings record toward targets, and sends camera,
// lights, ambient and fog to the device. The Approach functions change the record, while the Apply
// functions only read it, so a frame must approach first and apply afterwards to show the new
// values. ApproachAll carries both approaches over parallel arrays of values, targets and speeds.
// The light, ambient and fog functions do nothing without a device.
constexpr float kReached = 0.01f;

// One value's approach; true when it was approached slowly and is still away from its target.
bool Approach(float& value, const float target, const float speed, const double dt, const double frame_step) {
  // Also catches 0 and negative speeds, so the divisor below stays above 1 for a positive frame
  // step and the value can't overshoot.
  if (speed <= 1.0f) {
    value = target;
    return false;
  }
  // Speed 9 with dt equal to one frame step covers a tenth of the gap: 0 toward 100 moves to 10.
  // Two frame steps at once divide by 9 / 2 + 1 = 5.5 and reach about 18.2, close to the 19 of two
  // single steps.
  if (dt > 0.0) value += static_cast<float>((target - value) / (speed / (dt / frame_step) + 1.0));
  return std::fabs(target - value) > kReached;
}

bool ApproachAll(float* const values[], const float targets[], const float speeds[], const int count, const double dt,
                 const double frame_step) {
  // Snaps whatever the speeds and dt are, and keeps the zero out of the division in Approach.
  if (frame_step == 0.0) {
    for (int i = 0; i < count; ++i) *values[i] = targets[i];
    return false;
  }
  bool moving = false;
  // Approach stands left of the ||, so it runs for every value; the other way round, the first
  // moving value would stop the rest.
  for (int i = 0; i < count; ++i) moving = Approach(*values[i], targets[i], speeds[i], dt, frame_step) || moving;
  return moving;
}

D3DCOLORVALUE Scaled(const D3DCOLORVALUE& color, const float factor) {
  return {color.r * factor, color.g * factor, color.b * factor, color.a * factor};
}

// Render states are DWORDs, and the fog distances are passed as the float's bits: 0.5 goes as
// 0x3F000000, where a cast would give 0.
DWORD FloatBits(const float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

D3DXVECTOR3 ComputeCameraEye(const SFieldCamera& camera) {
  D3DXMATRIX back, pitch, turn, move, m;
  D3DXMatrixTranslation(&back, 0.0f, 0.0f, -camera.zoom);
  D3DXMatrixRotationX(&pitch, camera.angle);
  D3DXMatrixRotationY(&turn, camera.axis);
  D3DXMatrixTranslation(&move, camera.target.x, camera.target.y, camera.target.z);
  // D3DX multiplies row vectors, so the leftmost matrix acts first. With zoom 80, an angle of 30
  // degrees and axis 0, the origin goes to (0, 0, -80), then to about (0, 40, -69.3), and the
  // target is added last.
  D3DXMatrixMultiply(&m, &back, &pitch);
  D3DXMatrixMultiply(&m, &m, &turn);
  D3DXMatrixMultiply(&m, &m, &move);
  const D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
  D3DXVECTOR3 eye;
  D3DXVec3TransformCoord(&eye, &origin, &m);
  return eye;
}

void ApplyFieldCamera(const SFieldSetting& settings) {
  const D3DXVECTOR3 eye = ComputeCameraEye(settings.camera);
  // The offset and the shake move only the point looked at; the eye stays on its orbit, so they
  // turn the view.
  D3DXVECTOR3 look_at = settings.camera.target + settings.camera_offset;
  if (settings.shake != 0.0f) {
    // The absolute value keeps the range's low end below its high end for a negative shake.
    const float amplitude = std::fabs(settings.shake);
    look_at.x += random_float({-amplitude, amplitude});
    look_at.y += random_float({-amplitude, amplitude});
    look_at.z += random_float({-amplitude, amplitude});
  }
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3D_SetCamera(&eye, &look_at, &up);
}

bool ApproachFieldCamera(SFieldSetting& settings, const double dt, const double frame_step, const SFieldCamera& target) {
  SFieldCamera& camera = settings.camera;
  // The order must match camera_speeds, which the settings text fills as target x, y, z, axis,
  // angle, zoom. Angles ease as plain numbers, without taking the shorter way round a full turn.
  float* const values[] = {&camera.target.x, &camera.target.y, &camera.target.z,
                           &camera.axis,     &camera.angle,    &camera.zoom};
  const float targets[] = {target.target.x, target.target.y, target.target.z, target.axis, target.angle, target.zoom};
  return ApproachAll(values, targets, settings.camera_speeds.data(), 6, dt, frame_step);
}

bool ApproachFieldPerspective(SFieldSetting& settings, const double dt, const double frame_step,
                              const SFieldPerspective& target) {
  SFieldPerspective& perspective = settings.perspective;
  float* const values[] = {&perspective.fov, &perspective.aspect, &perspective.near_plane, &perspective.far_plane};
  const float targets[] = {target.fov, target.aspect, target.near_plane, target.far_plane};
  return ApproachAll(values, targets, settings.perspective_speeds.data(), 4, dt, frame_step);
}

void ApplyFieldLights(const SFieldSetting& settings) {
  IDirect3DDevice9* const device = GetD3DDevice();
  if (!device) return;
  const bool any = std::any_of(settings.light_enabled.begin(), settings.light_enabled.end(),
                               [](const std::int32_t enabled) { return enabled != 0; });
  device->SetRenderState(D3DRS_LIGHTING, any ? TRUE : FALSE);
  // With lighting switched off the lights' own switches are left as they were; the next call with
  // an enabled light sets all eight again.
  if (!any) return;
  for (DWORD i = 0; i < 8; ++i) {
    const bool enabled = settings.light_enabled[i] != 0;
    if (enabled) {
      // A copy, so the factor is applied to the stored colours on each call and doesn't build up.
      D3DLIGHT9 light = settings.lights[i];
      if (settings.light_factor != 1.0f) {
        light.Diffuse = Scaled(light.Diffuse, settings.light_factor);
        light.Ambient = Scaled(light.Ambient, settings.light_factor);
      }
      device->SetLight(i, &light);
    }
    device->LightEnable(i, enabled ? TRUE : FALSE);
  }
}

void ApplyFieldAmbient(const SFieldSetting& settings) {
  IDirect3DDevice9* const device = GetD3DDevice();
  if (!device) return;
  DWORD ambient = settings.ambient;
  if (settings.light_factor != 1.0f) {
    ambient = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      // Each byte is scaled alone, alpha included: 128 at factor 0.5 gives 64. The clamp stops 200
      // at factor 2 at 255, so it can't spill into the next byte.
      const float channel = std::clamp(static_cast<float>((settings.ambient >> shift) & 0xFF) / 255.0f *
                                           settings.light_factor, 0.0f, 1.0f);
      ambient |= static_cast<DWORD>(channel * 255.0f + 0.5f) << shift;
    }
  }
  device->SetRenderState(D3DRS_AMBIENT, ambient);
}

void ApplyFieldFog(const SFieldSetting& settings) {
  IDirect3DDevice9* const device = GetD3DDevice();
  if (!device) return;
  device->SetRenderState(D3DRS_FOGENABLE, settings.fog != 0 ? TRUE : FALSE);
  if (settings.fog == 0) return;
  if (SUCCEEDED(device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR))) {
    // The other mode is switched off in both branches, so fog is computed by vertex or by table
    // and not by both.
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
  } else {
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
  }
  device->SetRenderState(D3DRS_FOGCOLOR, settings.fog_color);
  device->SetRenderState(D3DRS_RANGEFOGENABLE, TRUE);
  device->SetRenderState(D3DRS_FOGSTART, FloatBits(settings.fog_start));
  device->SetRenderState(D3DRS_FOGEND, FloatBits(settings.fog_end));
}

}  // namespace tovrane
