// The device helpers of all 2D drawing: render-target switch, stored transforms, viewport and
// perspective, the solid-colour fill, the 2D depth, and the camera values derived from them.
#include <cmath>

#include "device/d3d/d3d_application.h"
#include "device/d3d/texture.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane {

namespace {

float g_draw_2d_depth = 0.0f;

HRESULT Logged(const char* const label, const HRESULT result) {
  if (FAILED(result)) LogPrintfA("%s: %s", label, GetHResultText(result));
  return result;
}

struct ColorVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
};
static_assert(sizeof(ColorVertex) == 20, "screen-space colour vertices are 20 bytes");
constexpr DWORD kColorVertexFvf = 0x44;  // XYZRHW | DIFFUSE

}  // namespace

float GetDraw2DDepth() { return g_draw_2d_depth; }
void SetDraw2DDepth(const float depth) { g_draw_2d_depth = depth; }

HRESULT D3D_SetRenderTarget(D3DTexture* const texture) {
  D3DApplication* const app = GetD3DApplication();
  if (!app || !app->device) return E_FAIL;
  IDirect3DDevice9Ex* const device = app->device;
  IDirect3DSurface9* surface = nullptr;
  HRESULT result = D3D_OK;
  if (!texture) {
    result = device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface);
  } else if (IDirect3DTexture9* const plain = texture->Plain()) {
    result = plain->GetSurfaceLevel(0, &surface);
  } else {
    result = D3DERR_INVALIDCALL;  // a cube texture, or one without its Direct3D texture
  }
  if (SUCCEEDED(result)) result = device->SetRenderTarget(0, surface);
  // The device resets the viewport to the new target.
  device->GetViewport(&app->viewport);
  if (surface) surface->Release();
  return Logged("D3D_SetRenderTarget", result);
}

HRESULT D3D_SetTransform(const D3DTRANSFORMSTATETYPE type, const D3DMATRIX* const matrix) {
  D3DApplication* const app = GetD3DApplication();
  if (!app || !app->device) return E_FAIL;
  if (matrix) {
    if (type == D3DTS_WORLD) static_cast<D3DMATRIX&>(app->world) = *matrix;
    if (type == D3DTS_VIEW) static_cast<D3DMATRIX&>(app->view) = *matrix;
    if (type == D3DTS_PROJECTION) static_cast<D3DMATRIX&>(app->projection) = *matrix;
  }
  return app->device->SetTransform(type, matrix);
}

HRESULT D3D_SetViewport(const D3DVIEWPORT9* const viewport) {
  D3DApplication* const app = GetD3DApplication();
  if (!app || !app->device) return E_FAIL;
  if (viewport) app->viewport = *viewport;
  return app->device->SetViewport(viewport);
}

HRESULT D3D_SetPerspective(const float fov, const float aspect, const float near_plane, const float far_plane) {
  D3DApplication* const app = GetD3DApplication();
  if (!app || !app->device) return E_FAIL;
  app->perspective[0] = fov;
  app->perspective[1] = aspect;
  app->perspective[2] = near_plane;
  app->perspective[3] = far_plane;
  app->projection_aspect = aspect;
  D3DXMATRIX projection;
  D3DXMatrixPerspectiveFovLH(&projection, fov, aspect, near_plane, far_plane);
  const float w = projection._34;
  if (w != 0.0f && w != 1.0f) {
    const float scale = 1.0f / w;
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 4; ++column) projection.m[row][column] *= scale;
    }
  }
  app->projection = projection;
  return app->device->SetTransform(D3DTS_PROJECTION, &projection);
}

HRESULT D3D_SetCamera(const D3DXVECTOR3* const eye, const D3DXVECTOR3* const look_at, const D3DXVECTOR3* const up) {
  D3DApplication* const app = GetD3DApplication();
  if (!app || !app->device || !eye || !look_at || !up) return E_FAIL;
  app->eye = *eye;
  app->look_at = *look_at;
  app->up = *up;
  D3DXMatrixLookAtLH(&app->view, eye, look_at, up);
  return app->device->SetTransform(D3DTS_VIEW, &app->view);
}

HRESULT D3D_ColorFill(const D3DFloatRect* const rect, const D3DCOLOR color) {
  D3DApplication* const app = GetD3DApplication();
  if (!app || !app->device) return E_FAIL;
  IDirect3DDevice9Ex* const device = app->device;
  D3DFloatRect area{};
  if (rect) {
    area = *rect;
  } else {
    IDirect3DSurface9* back_buffer = nullptr;
    HRESULT result = device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_buffer);
    D3DSURFACE_DESC desc{};
    if (SUCCEEDED(result)) result = back_buffer->GetDesc(&desc);
    if (back_buffer) back_buffer->Release();
    if (FAILED(result)) return Logged("D3D_ColorFill", result);
    area = {-0.5f, -0.5f, static_cast<float>(desc.Width) - 0.5f, static_cast<float>(desc.Height) - 0.5f};
  }
  const float z = g_draw_2d_depth;
  const ColorVertex quad[4] = {{area.left, area.top, z, 1.0f, color},
                               {area.right, area.top, z, 1.0f, color},
                               {area.left, area.bottom, z, 1.0f, color},
                               {area.right, area.bottom, z, 1.0f, color}};
  HRESULT result = device->SetFVF(kColorVertexFvf);
  if (FAILED(result)) return Logged("D3D_ColorFill", result);
  result = device->SetTexture(0, nullptr);
  if (FAILED(result)) return Logged("D3D_SetTexture", result);
  return Logged("D3D_ColorFill", device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ColorVertex)));
}

HRESULT D3D_ColorFillRect(const RECT* const rect, const D3DCOLOR color) {
  if (!rect) return D3D_ColorFill(nullptr, color);
  const D3DFloatRect area{static_cast<float>(rect->left), static_cast<float>(rect->top),
                          static_cast<float>(rect->right), static_cast<float>(rect->bottom)};
  return D3D_ColorFill(&area, color);
}

void UpdateDerivedCamera() {
  D3DApplication* const app = GetD3DApplication();
  if (!app) return;
  const D3DXVECTOR3 direction(app->look_at.x - app->eye.x, app->look_at.y - app->eye.y,
                              app->look_at.z - app->eye.z);
  D3DXVec3Normalize(&app->view_direction, &direction);
  const D3DVIEWPORT9& vp = app->viewport;
  const float half_width = static_cast<float>(vp.Width) * 0.5f;
  const float half_height = static_cast<float>(vp.Height) * 0.5f;
  D3DXMatrixIdentity(&app->screen_mapping);
  app->screen_mapping._11 = half_width;
  app->screen_mapping._22 = -half_height;
  app->screen_mapping._33 = vp.MaxZ - vp.MinZ;
  app->screen_mapping._41 = static_cast<float>(vp.X) + half_width;
  app->screen_mapping._42 = static_cast<float>(vp.Y) + half_height;
  app->screen_mapping._43 = vp.MinZ;
  D3DXMatrixMultiply(&app->view_projection, &app->view, &app->projection);
  D3DXMatrixMultiply(&app->view_projection_screen, &app->view_projection, &app->screen_mapping);
  app->pixel_scale = app->projection._22 * half_height;
}

}  // namespace tovrane
