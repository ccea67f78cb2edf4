// The 2D blit of the program: a texture drawn as a screen-space quad with a source rectangle
// in image pixels (scaled to the used part of a reduced texture), a colour and a rotation
// about the destination's centre.
#include "device/d3d/texture.h"
#include "platform/d3dx/d3dx9.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane {
namespace {

// XYZRHW marks positions as already in screen space, so Direct3D skips the transform. The fields
// of ScreenVertex must keep this order: position with rhw, colour, one texture coordinate pair.
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// One axis of the source rectangle in texture coordinates.
void SourceSpan(float from, float to, std::uint32_t used, std::uint32_t image, std::uint32_t surface, float& a,
                float& b) {
  // Image pixels are first scaled to the used part. With image 300, used 256 and surface 256,
  // pixel 150 becomes 128 and then 0.5. The zero test avoids a division by zero for an object
  // without an image size.
  if (used != image && image != 0) {
    a = static_cast<float>(used) * from / static_cast<float>(image);
    b = static_cast<float>(used) * to / static_cast<float>(image);
  } else {
    a = from;
    b = to;
  }
  a /= static_cast<float>(surface);
  b /= static_cast<float>(surface);
}

}  // namespace

// Without a source or a texture the coordinates stay 0 to 1, which covers the whole surface
// including any unused border. Corners are written top left, top right, bottom left, bottom right,
// the order a two-triangle strip needs.
void BuildTextureQuad(const D3DTexture* texture, const D3DFloatRect& d, const D3DFloatRect* source, D3DCOLOR color,
                      float rotation, ScreenVertex out[4]) {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  if (source && texture) {
    SourceSpan(source->left, source->right, texture->used_width, texture->image_width, texture->surface_width, u0,
               u1);
    SourceSpan(source->top, source->bottom, texture->used_height, texture->image_height, texture->surface_height, v0,
               v1);
  }
  const float z = GetDraw2DDepth();
  // Direct3D 9 puts pixel centres on whole coordinates but texel centres on halves. Moving the
  // quad by half a pixel lines them up, so an unscaled picture is not blurred by filtering.
  out[0] = {d.left - 0.5f, d.top - 0.5f, z, 1.0f, color, u0, v0};
  out[1] = {d.right - 0.5f, d.top - 0.5f, z, 1.0f, color, u1, v0};
  out[2] = {d.left - 0.5f, d.bottom - 0.5f, z, 1.0f, color, u0, v1};
  out[3] = {d.right - 0.5f, d.bottom - 0.5f, z, 1.0f, color, u1, v1};
  if (rotation == 0.0f) return;
  const float cx = d.left + (d.right - d.left) * 0.5f, cy = d.top + (d.bottom - d.top) * 0.5f;
  D3DXMATRIX to_centre, turn, back;
  D3DXMatrixTranslation(&to_centre, -cx, -cy, 0);
  D3DXMatrixRotationZ(&turn, rotation);
  D3DXMatrixTranslation(&back, cx, cy, 0);
  // D3DX uses row vectors, so the leftmost matrix acts first: move the centre to the origin, turn,
  // move back. For a destination from 0,0 to 100,40 the centre is 50,20. Another order would swing
  // the quad around the screen origin.
  D3DXMATRIX m = to_centre;
  m *= turn;
  m *= back;
  for (int i = 0; i < 4; ++i) {
    const D3DXVECTOR2 p(out[i].x, out[i].y);
    D3DXVECTOR2 q;
    D3DXVec2TransformCoord(&q, &p, &m);
    out[i].x = q.x;
    out[i].y = q.y;
  }
}

// The coordinates are fully computed before the device state is touched. A null texture is
// allowed: stage 0 is unbound and the quad is drawn without a picture.
HRESULT D3D_SetTexture(D3DTexture* texture, const D3DFloatRect* destination, const D3DFloatRect* source,
                       D3DCOLOR color, float rotation) {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (!device || !destination) return E_FAIL;
  ScreenVertex quad[4];
  BuildTextureQuad(texture, *destination, source, color, rotation, quad);
  // D3D_DrawTexturedQuad binds the same texture again. Binding it here lets a failure be logged
  // under this function's name and stops before the draw.
  const HRESULT hr = device->SetTexture(0, texture ? texture->texture : nullptr);
  if (FAILED(hr)) {
    LogPrintfA("%s: %s", "D3D_SetTexture", GetHResultText(hr));
    return hr;
  }
  return D3D_DrawTexturedQuad(texture, kScreenFvf, quad, sizeof(ScreenVertex));
}

HRESULT D3D_SetTextureRect(D3DTexture* texture, const RECT* destination, const RECT* source, D3DCOLOR color,
                           float rotation) {
  if (!destination) return E_FAIL;
  const auto to_float = [](const RECT& r) {
    return D3DFloatRect{static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
                        static_cast<float>(r.bottom)};
  };
  const D3DFloatRect d = to_float(*destination);
  D3DFloatRect s{};
  if (source)
    s = to_float(*source);
  else if (texture)
    s = D3DFloatRect{0, 0, static_cast<float>(texture->used_width), static_cast<float>(texture->used_height)};
  // With neither a source nor a texture there is no size to work from, so null is passed on and
  // BuildTextureQuad keeps its 0 to 1 default.
  return D3D_SetTexture(texture, &d, (source || texture) ? &s : nullptr, color, rotation);
}

// Expects four vertices in strip order, laid out as fvf says and stride bytes apart. It sets the
// texture and the vertex format, while blending and other render states stay as the caller left
// them.
HRESULT D3D_DrawTexturedQuad(D3DTexture* texture, DWORD fvf, const void* vertices, UINT stride) {
  IDirect3DDevice9Ex* const device = GetD3DDevice();
  if (!device) return E_FAIL;
  HRESULT hr = device->SetTexture(0, texture ? texture->texture : nullptr);
  if (SUCCEEDED(hr)) hr = device->SetFVF(fvf);
  // Two strip primitives use the four vertices. DrawPrimitiveUP has finished with the array when
  // it returns, so callers may build it on the stack.
  if (SUCCEEDED(hr)) hr = device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices, stride);
  if (FAILED(hr)) LogObjectFailure(hr, texture ? texture->NameOrNoName() : u"no name");
  return hr;
}

}  // namespace tovrane
