/*
 * Draws the water's reflection and under-water images into their own targets, with the camera,
 * water plane and sky image taken from the application and the shared field state.
 * ReadFrameLighting has to run before the reflection pass, because the sky strip switches
 * lighting, ambient and fog, and the pass puts them back from that record before it draws the
 * scene. MirrorCamera supplies both the mirrored view and the turn that lays the strip along the
 * water. Neither pass itself puts back the render target, the viewport or the pass flags.
 */
#include "field/render/water_passes.h"

#include <algorithm>
#include <cmath>

#include "device/d3d/d3d_application.h"
#include "device/d3d/texture.h"
#include "field/draw/device_states.h"
#include "field/draw/pass_flags.h"
#include "field/draw/scene_draw.h"
#include "field/map/field_map.h"
#include "field/map/field_state.h"
#include "field/model/model.h"
#include "field/render/pass_targets.h"
#include "fieldbase/field_setting.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane {
namespace {

using namespace field_states;

// Below this length the water normal counts as upright.
constexpr float UprightAxisLength = 1e-6f;

// The member order must match the vertex format used in DrawSkyStrip: position, diffuse colour,
// one texture coordinate pair, 24 bytes in all.
struct SkyVertex {
  float x, y, z;
  D3DCOLOR color;
  float u, v;
};

D3DCOLOR ToColor(const D3DCOLORVALUE& c) {
  const auto byte = [](float v) { return static_cast<D3DCOLOR>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// Each byte is averaged separately, so no carry reaches the next channel; 0xFF and 0x40 give 0x9F.
D3DCOLOR Average(const D3DCOLOR a, const D3DCOLOR b) {
  D3DCOLOR out = 0;
  for (int shift = 0; shift < 32; shift += 8) out |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2) << shift;
  return out;
}

// The target must not be null, since its size gives the viewport; both passes test theirs first.
void UseWholeTarget(D3DTexture* target) {
  D3D_SetRenderTarget(target);
  const D3DVIEWPORT9 viewport{0, 0, target->surface_width, target->surface_height, 0.0f, 1.0f};
  D3D_SetViewport(&viewport);
}

// The sky image on a level strip above the water, turned and moved with the water surface, and
// a half-transparent fog veil over it when fog is on.
void DrawSkyStrip(CFieldMap* map, const SFieldSetting* settings, const FrameLighting& frame,
                  const MirroredCamera& mirror) {
  FieldSharedState& state = FieldState();
  if (!state.sky_image) return;
  const SFieldSetting defaults;
  const SFieldSetting& s = settings ? *settings : defaults;
  // Half width, height above the water point, half depth and texture repeats, in that order.
  const float w = s.four_values[0], y = s.four_values[1], d = s.four_values[2], tiles = s.four_values[3];
  const float t = map && map->model() ? static_cast<float>(map->model()->time) : 0.0f;
  const D3DCOLOR color = Average(frame.ambient, frame.light_color);
  SkyVertex strip[4] = {{-w, y, -d, 0, 0, 0}, {w, y, -d, 0, 0, 0}, {-w, y, d, 0, 0, 0}, {w, y, d, 0, 0, 0}};
  for (SkyVertex& v : strip) {
    v.color = color;
    // The image scrolls with the model's time: a rate of 0.1 at time 5 with 4 tiles runs u from
    // 0.5 to 4.5.
    v.u = s.sky_values[0] * t + (v.x > 0.0f ? tiles : 0.0f);
    v.v = s.sky_values[1] * t + (v.z > 0.0f ? tiles : 0.0f);
  }
  D3DApplication* const app = GetD3DApplication();
  const D3DXMATRIX saved_world = app->world;
  D3DXMATRIX turn, place, world;
  D3DXMatrixRotationAxis(&turn, &mirror.axis, mirror.angle);
  D3DXMatrixTranslation(&place, state.water_point.x, state.water_point.y, state.water_point.z);
  // Turn first, then move: the other order would swing the strip around the world origin.
  D3DXMatrixMultiply(&world, &turn, &place);
  D3D_SetTransform(D3DTS_WORLD, &world);
  // The flipped projection reverses the winding, so culling could drop the strip.
  Set(D3DRS_CULLMODE, D3DCULL_NONE);
  Set(D3DRS_LIGHTING, FALSE);
  Set(D3DRS_AMBIENT, 0xFFFFFFFF);
  Set(D3DRS_FOGENABLE, FALSE);
  // Without depth the strip stays behind everything that the scene draws later.
  Set(D3DRS_ZENABLE, FALSE);
  Set(D3DRS_ZWRITEENABLE, FALSE);
  constexpr DWORD fvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
  if (IDirect3DDevice9* const device = GetD3DDevice()) {
    const HRESULT hr = device->SetTexture(0, state.sky_image->texture);
    if (FAILED(hr)) LogPrintfA("%s: %s", "D3D_SetTexture", GetHResultText(hr));
  }
  D3D_DrawTexturedQuad(state.sky_image, fvf, strip, sizeof(SkyVertex));
  if (frame.fog) {
    // The fog colour's own alpha is replaced by 0x80, about one half: 0xFF8090A0 becomes
    // 0x808090A0.
    for (SkyVertex& v : strip) v.color = (frame.fog_color & 0xFFFFFF) | 0x80000000u;
    Set(D3DRS_ALPHABLENDENABLE, TRUE);
    Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    D3D_DrawTexturedQuad(nullptr, fvf, strip, sizeof(SkyVertex));
    Set(D3DRS_ALPHABLENDENABLE, FALSE);
    Blend(D3DBLEND_ONE, D3DBLEND_ZERO);
  }
  Set(D3DRS_ZENABLE, TRUE);
  Set(D3DRS_ZWRITEENABLE, TRUE);
  D3D_SetTransform(D3DTS_WORLD, &saved_world);
}

}  // namespace

MirroredCamera MirrorCamera(const D3DXVECTOR3& eye, const D3DXVECTOR3& look_at, const D3DXVECTOR3& normal,
                            const D3DXPLANE& plane) {
  // Finds the foot of the point on the plane along the normal and goes the same distance beyond:
  // for the plane y = 2, a point at y = 5 lands at y = -1.
  const auto mirror = [&](const D3DXVECTOR3& p) {
    D3DXVECTOR3 foot;
    const D3DXVECTOR3 along = p + normal;
    if (!D3DXPlaneIntersectLine(&foot, &plane, &p, &along)) return p;  // no plane: nothing to mirror in
    return foot * 2.0f - p;
  };
  // These defaults serve a vertical normal, whose cross product is too short to be an axis; the
  // angle of 0 leaves the up vector upright.
  MirroredCamera out{mirror(eye), mirror(look_at), {0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, 0.0f};
  const D3DXVECTOR3 upright(0.0f, 1.0f, 0.0f);
  D3DXVECTOR3 axis;
  D3DXVec3Cross(&axis, &upright, &normal);
  const float length = D3DXVec3Length(&axis);
  if (length >= UprightAxisLength) {
    out.axis = axis;
    // For a unit normal the length is the sine of the tilt, so 0.5 means 30 degrees and the up
    // vector turns by 60. The cap keeps rounding above 1 from giving a NaN. Arcsine stops at 90
    // degrees, hence the correction for normals pointing down.
    out.angle = std::asin(std::min(length, 1.0f));
    if (normal.y < 0.0f) out.angle = D3DX_PI - out.angle;
  }
  D3DXMATRIX turn;
  D3DXMatrixRotationAxis(&turn, &out.axis, 2.0f * out.angle);
  D3DXVec3TransformNormal(&out.up, &upright, &turn);
  return out;
}

FrameLighting ReadFrameLighting() {
  FrameLighting frame{Get(D3DRS_LIGHTING), Get(D3DRS_AMBIENT), Get(D3DRS_FOGENABLE), Get(D3DRS_FOGCOLOR), 0xFFFFFFFF};
  IDirect3DDevice9* const device = GetD3DDevice();
  BOOL enabled = FALSE;
  D3DLIGHT9 light{};
  // A disabled light 0 or a failed query also leaves the colour white.
  if (device && frame.lighting && SUCCEEDED(device->GetLightEnable(0, &enabled)) && enabled &&
      SUCCEEDED(device->GetLight(0, &light)))
    frame.light_color = ToColor(light.Diffuse);
  return frame;
}

void DrawReflectionPass(CFieldMap* map, const SFieldSetting* settings, const FrameLighting& frame) {
  FieldSharedState& state = FieldState();
  D3DApplication* const app = GetD3DApplication();
  IDirect3DDevice9* const device = GetD3DDevice();
  if (!state.reflect_target || !app || !device) return;
  UseWholeTarget(state.reflect_target);
  // A background colour of 0 counts as unset.
  D3DCOLOR clear = settings ? settings->bg_color : 0;
  if (clear == 0) clear = frame.fog ? frame.fog_color : 0xFF000000;
  ClearFieldTarget(true, clear);

  const MirroredCamera mirror = MirrorCamera(app->eye, app->look_at, state.water_normal, state.water_plane);
  const D3DXMATRIX saved_view = app->view, saved_projection = app->projection;
  D3DXMATRIX view, projection = app->projection;
  D3DXMatrixLookAtLH(&view, &mirror.eye, &mirror.look_at, &mirror.up);
  D3D_SetTransform(D3DTS_VIEW, &view);
  projection._22 = -projection._22;  // the image is upside down
  D3D_SetTransform(D3DTS_PROJECTION, &projection);
  DrawSkyStrip(map, settings, frame, mirror);

  Set(D3DRS_LIGHTING, frame.lighting);
  Set(D3DRS_AMBIENT, frame.ambient);
  Set(D3DRS_FOGENABLE, frame.fog);
  // Set after the strip, so only the scene is clipped. The side where the plane equation is not
  // negative stays: for (0, 1, 0, -2), y = 5 is kept and y = 1 is cut.
  device->SetClipPlane(0, static_cast<const float*>(state.water_plane));
  Set(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);
  state.pass_flags = FIELD_PASS_REFLECT;
  DrawFieldScene(map);
  D3D_SetTransform(D3DTS_VIEW, &saved_view);
  D3D_SetTransform(D3DTS_PROJECTION, &saved_projection);
  Set(D3DRS_CLIPPLANEENABLE, 0);
}

// Uses the current camera and render states unchanged, with no clip plane of its own.
void DrawUnderWaterPass(CFieldMap* map) {
  FieldSharedState& state = FieldState();
  if (!state.under_target) return;
  UseWholeTarget(state.under_target);
  ClearFieldTarget(true, 0xFFFFFFFF);
  state.pass_flags = FIELD_PASS_UNDER;
  DrawFieldScene(map);
}

}  // namespace tovrane
