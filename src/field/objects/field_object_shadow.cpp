// The ground shadow of a field object: a textured square at the object's feet, projected to the
// screen and drawn as a strip of two triangles with the caller's render states.
#include "device/d3d/d3d_application.h"
#include "device/d3d/texture.h"
#include "field/objects/field_object.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane::dunsoke {
namespace {

// The flags must match ShadowVertex field for field: a position already in screen space with rhw,
// a colour, then one pair of texture coordinates.
constexpr DWORD kShadowFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr float kShadowLift = 0.2f;

}  // namespace

bool BuildShadowQuad(const D3DXMATRIX& world_to_screen, const float min_z, const float max_z, const float fx,
                     const float fz, const float radius, const float height, ShadowVertex out[4]) {
  struct Corner {
    float x, z, u, v;
  };
  // The order is that of a triangle strip: corners 0, 1, 2 form the first triangle and 1, 2, 3 the
  // second, sharing the diagonal.
  const Corner corners[4] = {{fx - radius, fz + radius, 0.0f, 0.0f},
                             {fx + radius, fz + radius, 1.0f, 0.0f},
                             {fx - radius, fz - radius, 0.0f, 1.0f},
                             {fx + radius, fz - radius, 1.0f, 1.0f}};
  for (int i = 0; i < 4; ++i) {
    const D3DXVECTOR4 point(corners[i].x, height, corners[i].z, 1.0f);
    D3DXVECTOR4 screen;
    D3DXVec4Transform(&screen, &point, &world_to_screen);
    const float rhw = 1.0f / screen.w;
    const float z = screen.z * rhw;
    // The negated range test also refuses a NaN depth, which a w of zero can produce. On false the
    // earlier corners may already be written, so the caller must not use the output.
    if (!(z >= min_z && z <= max_z)) return false;
    out[i] = {screen.x * rhw, screen.y * rhw, z, rhw, 0xFFFFFFFFu, corners[i].u, corners[i].v};
  }
  return true;
}

void CObject::DrawShadow() {
  D3DTexture* const texture = FieldShadowTexture();
  if (!texture || desc.width == 0.0f) return;
  const D3DApplication* const app = GetD3DApplication();
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (!app || !device) return;
  // This is half the side of the square: width 2, descriptor scale 1.5 and channel scale 1 give a
  // radius of 3 and a square 6 across. Only the x scale counts, for both directions.
  const float radius = desc.width * desc.scale * scale_.x;
  // Only x and z are used below. The height comes from the descriptor alone, so the shadow does
  // not follow the object's y.
  const D3DXVECTOR3 at = position_ + offset_;
  ShadowVertex quad[4];
  if (!BuildShadowQuad(app->view_projection_screen, app->viewport.MinZ, app->viewport.MaxZ, at.x, at.z, radius,
                       desc.shadow_height + kShadowLift, quad))
    return;
  const HRESULT bound = device->SetTexture(0, texture->texture);
  if (FAILED(bound)) LogPrintfA("%s: %s", "D3D_SetTexture", GetHResultText(bound));
  device->SetFVF(kShadowFvf);
  // The count is of triangles, not vertices. The vertices are read from the caller's memory during
  // the call, so a local array is enough.
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ShadowVertex));
}

}  // namespace tovrane::dunsoke
