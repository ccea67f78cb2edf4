// Scenes drawn through the GL device (on Mesa's llvmpipe here) against the pictures the software
// device draws of them, which stay the reference: the software device's picture is the golden
// exactly, and the GL device's matches it by the GL rule of support/golden_picture.h (at least
// 99.5% of its pixels have every colour channel within 8 of the golden pixel or of one of its
// neighbours: polygon edges may fall one pixel aside). A second frame of a scene compiles no
// program.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/d3d9/gl/device_choice.h"
#include "platform/d3dx/d3dx9_math.h"
#include "scene_devices.h"

namespace gl_scenes {
namespace {

// Clears colour, depth and stencil (to 0), opens the scene and turns lighting, depth test and
// culling off. A scene that needs one of these sets it after this call. Other states are not
// touched, so they carry over when a scene is drawn twice on one device.
void Begin(IDirect3DDevice9* d, D3DCOLOR background) {
  EXPECT_EQ(d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, background, 1.0f, 0), D3D_OK);
  EXPECT_EQ(d->BeginScene(), D3D_OK);
  d->SetRenderState(D3DRS_LIGHTING, FALSE);
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}

// Unbinds both texture stages the scenes use, so a scene can release its textures right after this
// call without one staying bound to the device.
void End(IDirect3DDevice9* d) {
  for (DWORD stage = 0; stage < 2; ++stage) d->SetTexture(stage, nullptr);
  EXPECT_EQ(d->EndScene(), D3D_OK);
}

// The defaults give the usual "over" blend: source times its alpha plus destination times one
// minus that alpha. All four states are written on each call, so no factor or operation lingers
// from an earlier one.
void Blend(IDirect3DDevice9* d, bool on, DWORD source = D3DBLEND_SRCALPHA, DWORD dest = D3DBLEND_INVSRCALPHA,
           DWORD op = D3DBLENDOP_ADD) {
  d->SetRenderState(D3DRS_ALPHABLENDENABLE, on);
  d->SetRenderState(D3DRS_SRCBLEND, source);
  d->SetRenderState(D3DRS_DESTBLEND, dest);
  d->SetRenderState(D3DRS_BLENDOP, op);
}

// Pictures 1:1 and stretched with point and linear filters, a blended one, a glyph of A8 texels.
void TexturedQuads(IDirect3DDevice9Ex* d) {
  Begin(d, 0xFF203040);
  IDirect3DTexture9* picture = MakeTexture(d, 16, 16, D3DFMT_A8R8G8B8, Pattern);
  // The largest sum is 7 + 7 = 14, and 14 * 18 = 252 still fits the alpha byte. The shift leaves
  // the colour bits zero.
  IDirect3DTexture9* glyph = MakeTexture(d, 8, 8, D3DFMT_A8, [](UINT x, UINT y) {
    return static_cast<D3DCOLOR>(((x + y) * 18) << 24);
  });
  d->SetTexture(0, picture);
  DrawRect(d, 2, 2, 18, 18, 0xFFFFFFFF);
  d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  // Sixteen texels over 24 pixels, so most samples fall between texel centres and the linear
  // filter shows.
  DrawRect(d, 20, 2, 44, 26, 0xFFFFFFFF);
  Blend(d, true);
  DrawRect(d, 46, 2, 62, 18, 0xC0FFFFFF);
  d->SetTexture(0, glyph);
  DrawRect(d, 4, 28, 28, 46, 0xFFFFE060);
  // With linear filtering, a wrapped address mixes the glyph's edge texels with those of the
  // opposite edge. The rectangle before this one is drawn without the clamp and the next one with
  // it, so both cases are in the picture.
  d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  DrawRect(d, 32, 28, 62, 46, 0xFF60E0FF);
  End(d);
  picture->Release();
  glyph->Release();
}

// 16-bit textures: each format widened as the software device reads it, blended over.
void SixteenBitTextures(IDirect3DDevice9Ex* d) {
  Begin(d, 0xFF808080);
  Blend(d, true);
  const D3DFORMAT formats[4] = {D3DFMT_R5G6B5, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_X1R5G5B5};
  for (int i = 0; i < 4; ++i) {
    IDirect3DTexture9* t = MakeTexture(d, 16, 16, formats[i], Pattern);
    d->SetTexture(0, t);
    DrawRect(d, 16.0f * i, 8, 16.0f * i + 16, 40, 0xFFFFFFFF);
    // Released while still bound: by the D3D9 rules the stage holds its own reference, which lasts
    // until the next SetTexture or the unbinding in End.
    t->Release();
  }
  End(d);
}

// A render-target texture drawn into and sampled by the frame in the same scene.
void RenderTargetTexture(IDirect3DDevice9Ex* d) {
  IDirect3DTexture9* target = nullptr;
  // Created before Begin, so a failed assertion returns without leaving a scene open.
  ASSERT_EQ(d->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
            D3D_OK);
  IDirect3DSurface9* back = nullptr;
  IDirect3DSurface9* level = nullptr;
  IDirect3DSurface9* depth = nullptr;
  // The frame's own target and depth surface are fetched before they are replaced, so they can be
  // put back below. Both getters add a reference, released at the end.
  d->GetRenderTarget(0, &back);
  d->GetDepthStencilSurface(&depth);
  target->GetSurfaceLevel(0, &level);
  Begin(d, 0xFF000000);
  d->SetRenderTarget(0, level);
  // The texture is drawn without a depth surface, which is why the next Clear names the colour
  // target alone.
  d->SetDepthStencilSurface(nullptr);
  // The alpha of 0x80 matters later: the blended copy lets the frame show through around the
  // triangle, whose vertices are opaque.
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80FF0000, 1.0f, 0);
  const ScreenVertex triangle[3] = {{0, 0, 0, 1, 0xFFFFFF00, 0, 0}, {31.5f, 4, 0, 1, 0xFF00FFFF, 0, 0},
                                    {8, 31.5f, 0, 1, 0xFFFF00FF, 0, 0}};
  d->SetFVF(kScreenFvf);
  d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(ScreenVertex));
  // The texture must stop being the render target before it is sampled. Setting a render target
  // also resets the viewport to that target's full size, so no viewport call is needed here.
  d->SetRenderTarget(0, back);
  d->SetDepthStencilSurface(depth);
  d->SetTexture(0, target);
  DrawRect(d, 0, 0, 32, 32, 0xFFFFFFFF);
  d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  Blend(d, true);
  DrawRect(d, 32, 8, 64, 48, 0xFFFFFFFF);
  End(d);
  level->Release();
  back->Release();
  depth->Release();
  target->Release();
}

// Field order must follow the FVF given in DrawCube: position, normal, diffuse. The struct's size
// is also the stride, so a new field needs a matching FVF flag.
struct LitVertex {
  float x, y, z, nx, ny, nz;
  D3DCOLOR color;
};

// A cube of six coloured faces with normals, in perspective.
void DrawCube(IDirect3DDevice9* d, float angle, float x) {
  static const float faces[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  static const D3DCOLOR colours[6] = {0xFFFF4040, 0xFF40FF40, 0xFF4040FF, 0xFFFFFF40, 0xFF40FFFF, 0xFFFF40FF};
  LitVertex v[36];
  int n = 0;
  for (int f = 0; f < 6; ++f) {
    const float* nrm = faces[f];
    // Two axes across the face.
    const float ax[3] = {nrm[1] != 0 ? 1.0f : 0.0f, nrm[1] != 0 ? 0.0f : 1.0f, 0};
    // The second axis is the cross product of the normal and the first axis. For the face {0, 0,
    // -1} the first is {0, 1, 0} and this gives {1, 0, 0}. Since normal and axes have the same
    // handedness on all six faces, their triangles wind the same way, clockwise seen from outside.
    const float bx[3] = {nrm[1] * ax[2] - nrm[2] * ax[1], nrm[2] * ax[0] - nrm[0] * ax[2], nrm[0] * ax[1] - nrm[1] * ax[0]};
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // Two triangles sharing the diagonal from corner 0 to corner 2: six vertices a face, 36 for
    // the cube, which is what v holds.
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order) {
      const float s = corners[i][0], t = corners[i][1];
      v[n++] = {nrm[0] + s * ax[0] + t * bx[0], nrm[1] + s * ax[1] + t * bx[1], nrm[2] + s * ax[2] + t * bx[2],
                nrm[0], nrm[1], nrm[2], colours[f]};
    }
  }
  D3DXMATRIX world, turn, move;
  // D3DX multiplies for row vectors, so the left matrix applies first: the cube turns about X,
  // then about Y, both around its own centre, and only then moves along x. Moving first would
  // swing it around the origin.
  D3DXMatrixRotationY(&turn, angle);
  D3DXMatrixRotationX(&world, angle * 0.7f);
  D3DXMatrixMultiply(&world, &world, &turn);
  D3DXMatrixTranslation(&move, x, 0, 0);
  D3DXMatrixMultiply(&world, &world, &move);
  d->SetTransform(D3DTS_WORLD, &world);
  d->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
  d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 12, v, sizeof(LitVertex));
}

// Sets view and projection only; DrawCube sets the world matrix. The eye is about 6.2 units from
// the origin (the root of 1.5² + 6²), so cubes placed near the origin lie well between the near
// plane at 1 and the far plane at 20.
void Camera(IDirect3DDevice9* d) {
  D3DXMATRIX view, projection;
  const D3DXVECTOR3 eye(0, 1.5f, -6), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  // The cast keeps the aspect ratio from being cut to a whole number by integer division.
  D3DXMatrixPerspectiveFovLH(&projection, 0.9f, static_cast<float>(kWidth) / kHeight, 1.0f, 20.0f);
  d->SetTransform(D3DTS_VIEW, &view);
  d->SetTransform(D3DTS_PROJECTION, &projection);
}

// Two lit cubes with depth: a directional and a point light, specular, material from the vertex.
void LitCubes(IDirect3DDevice9Ex* d) {
  Begin(d, 0xFF101820);
  Camera(d);
  // These undo what Begin switched off, so they have to follow it.
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  // Drops counter-clockwise triangles. DrawCube winds its faces clockwise from outside, so the far
  // sides go and the near ones stay.
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  d->SetRenderState(D3DRS_LIGHTING, TRUE);
  d->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
  d->SetRenderState(D3DRS_AMBIENT, 0xFF303030);
  D3DMATERIAL9 material{};
  material.Diffuse = {1, 1, 1, 1};
  material.Ambient = {1, 1, 1, 1};
  material.Specular = {0.6f, 0.6f, 0.6f, 1};
  material.Power = 12;
  d->SetMaterial(&material);
  // Zero-initialised, so the fields not set below add nothing.
  D3DLIGHT9 sun{};
  sun.Type = D3DLIGHT_DIRECTIONAL;
  sun.Diffuse = {0.8f, 0.8f, 0.7f, 1};
  sun.Specular = {1, 1, 1, 1};
  sun.Direction = {0.4f, -0.6f, 0.7f};
  // The specular colour stays zero, so the highlights come from the directional light alone.
  D3DLIGHT9 lamp{};
  lamp.Type = D3DLIGHT_POINT;
  lamp.Diffuse = {0.2f, 0.4f, 1.0f, 1};
  lamp.Position = {-2, 1, -2};
  lamp.Range = 10;
  // The light is scaled by 1 / (0.5 + 0.1 * distance): full strength at distance 5, about 1.43
  // times at distance 2, and none beyond the range of 10.
  lamp.Attenuation0 = 0.5f;
  lamp.Attenuation1 = 0.1f;
  d->SetLight(0, &sun);
  d->SetLight(1, &lamp);
  d->LightEnable(0, TRUE);
  d->LightEnable(1, TRUE);
  // The diffuse colour comes from the vertices, so each face keeps its own colour; the white
  // material diffuse is not what is used.
  d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
  DrawCube(d, 0.6f, -1.3f);
  DrawCube(d, -0.4f, 1.4f);
  End(d);
}

// Vertex fog (linear, by range) on the left cube, table fog (exponential) on the right one.
void FogOfBothKinds(IDirect3DDevice9Ex* d) {
  Begin(d, 0xFF000000);
  Camera(d);
  d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  d->SetRenderState(D3DRS_FOGENABLE, TRUE);
  d->SetRenderState(D3DRS_FOGCOLOR, 0xFF8090A0);
  // Linear fog leaves (end - distance) / (end - start) of the colour: all of it up to 4, half at
  // 6, none from 8 on. Exponential fog leaves e^(-density * distance), about 0.41 at 6.
  const float start = 4.0f, end = 8.0f, density = 0.15f;
  // Render states are DWORDs, and the fog ones take the bits of a float. A plain conversion would
  // pass the integer 4 instead, whose bits read as a tiny float.
  d->SetRenderState(D3DRS_FOGSTART, *reinterpret_cast<const DWORD*>(&start));
  d->SetRenderState(D3DRS_FOGEND, *reinterpret_cast<const DWORD*>(&end));
  d->SetRenderState(D3DRS_FOGDENSITY, *reinterpret_cast<const DWORD*>(&density));
  d->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
  d->SetRenderState(D3DRS_RANGEFOGENABLE, TRUE);
  DrawCube(d, 0.3f, -1.4f);
  d->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_EXP);
  DrawCube(d, 0.9f, 1.4f);
  End(d);
}

// A stencil pass: a disc of stencil written without colour, then a picture drawn where it is.
void StencilPass(IDirect3DDevice9Ex* d) {
  Begin(d, 0xFF302010);
  d->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  // Begin cleared the stencil to 0, so after this pass it is 1 inside the disc and 0 elsewhere.
  d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  d->SetRenderState(D3DRS_STENCILREF, 1);
  d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
  d->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  // One centre and 17 rim points. The last rim point repeats the first, a full turn later, to
  // close the sixteenth triangle.
  ScreenVertex fan[18];
  fan[0] = {32, 24, 0, 1, 0xFFFFFFFF, 0, 0};
  for (int i = 0; i <= 16; ++i) {
    const float a = static_cast<float>(i) * 6.2831853f / 16;
    fan[1 + i] = {32 + 20 * std::cos(a), 24 + 18 * std::sin(a), 0, 1, 0xFFFFFFFF, 0, 0};
  }
  d->SetFVF(kScreenFvf);
  d->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 16, fan, sizeof(ScreenVertex));
  // Colour writes come back on before the picture is drawn; with the mask at 0 only the stencil
  // would change.
  d->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
  d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  // The picture passes where the stencil is 1 and raises it to 2 there, which the next test
  // depends on.
  d->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
  IDirect3DTexture9* picture = MakeTexture(d, 16, 16, D3DFMT_A8R8G8B8, Pattern);
  d->SetTexture(0, picture);
  DrawRect(d, 0, 0, 64, 48, 0xFFFFFFFF);
  // Inside the disc the stencil is now 2 and outside it is 0, so neither equals the reference 1
  // and the rectangle covers both. Had the increment not happened, the disc would still hold 1 and
  // keep showing the picture.
  d->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_NOTEQUAL);
  d->SetTexture(0, nullptr);
  DrawRect(d, 8, 8, 56, 40, 0xFF4060FF);
  End(d);
  picture->Release();
}

// Every texture-stage operation the program uses, one cell each: a picture and the vertex colour
// through MODULATE, MODULATE2X, MODULATE4X, SELECTARG1, SELECTARG2, SUBTRACT, DISABLE, and a
// second stage moving the colour toward the texture factor (BLENDCURRENTALPHA), one with the
// stage's constant.
void StageOperations(IDirect3DDevice9Ex* d) {
  Begin(d, 0xFF404040);
  IDirect3DTexture9* picture = MakeTexture(d, 16, 16, D3DFMT_A8R8G8B8, Pattern);
  d->SetTexture(0, picture);
  d->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80C06020);
  struct Cell {
    DWORD op, arg1, arg2;
  };
  // The arguments are the same in each row, so only the operation makes the cells differ.
  const Cell cells[7] = {{D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE},   {D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE},
                         {D3DTOP_MODULATE4X, D3DTA_TEXTURE, D3DTA_DIFFUSE}, {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE},
                         {D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE}, {D3DTOP_SUBTRACT, D3DTA_TEXTURE, D3DTA_DIFFUSE},
                         {D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE}};
  for (int i = 0; i < 7; ++i) {
    d->SetTextureStageState(0, D3DTSS_COLOROP, cells[i].op);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, cells[i].arg1);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, cells[i].arg2);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, i == 6 ? D3DTOP_DISABLE : D3DTOP_SELECTARG1);
    // Four cells to a row, 16 pixels apart: i = 5 lands at x 16, y 16. The seven cells leave the
    // place at 48, 16 free for the two-stage draw below.
    const float x = static_cast<float>((i % 4) * 16), y = static_cast<float>((i / 4) * 16);
    DrawRect(d, x, y, x + 16, y + 16, 0xFF6090C0);
  }
  d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  // Computes arg1 * alpha + arg2 * (1 - alpha) with the alpha coming out of stage 0, so a lower
  // alpha shows more of the texture factor.
  d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_BLENDCURRENTALPHA);
  d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
  d->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  d->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  d->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
  DrawRect(d, 48, 16, 64, 32, 0xFFFFFFFF);
  // The first argument of stage 1 is still the current colour, so this cell is the stage 0 result
  // multiplied by the stage's own constant.
  d->SetTextureStageState(1, D3DTSS_CONSTANT, 0xFF20A0F0);
  d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  d->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CONSTANT);
  DrawRect(d, 0, 32, 16, 48, 0xFFFFFFFF);
  // Stage state outlives the scene, so the second stage is closed here; otherwise it would also
  // act on the first cells of a repeated draw.
  d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  End(d);
  picture->Release();
}

// Every alpha-test function on a gradient, and additive, subtractive and multiplying blends.
void AlphaTestAndBlends(IDirect3DDevice9Ex* d) {
  Begin(d, 0xFF406080);
  // Alpha climbs by 17 a texel, from 0 to 15 * 17 = 255. Texel 7 has 119 and texel 8 has 136, so
  // none equals the reference 0x80.
  IDirect3DTexture9* ramp = MakeTexture(d, 16, 4, D3DFMT_A8R8G8B8, [](UINT x, UINT) {
    return static_cast<D3DCOLOR>(((x * 17) << 24) | 0xE0C040);
  });
  d->SetTexture(0, ramp);
  d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  d->SetRenderState(D3DRS_ALPHAREF, 0x80);
  // The D3DCMP values run from 1 to 8, so each function gets its own strip of 4 pixels: NEVER at y
  // 0, ALWAYS at y 28. LESS keeps the low-alpha half of the ramp and GREATER the other half.
  for (DWORD f = D3DCMP_NEVER; f <= D3DCMP_ALWAYS; ++f) {
    d->SetRenderState(D3DRS_ALPHAFUNC, f);
    const float y = static_cast<float>((f - 1) * 4);
    DrawRect(d, 0, y, 32, y + 4, 0xFFFFFFFF);
  }
  d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  d->SetTexture(0, nullptr);
  Blend(d, true, D3DBLEND_SRCALPHA, D3DBLEND_ONE);
  DrawRect(d, 34, 2, 62, 14, 0x80FF4020);
  // Destination minus source times its alpha, with channels that would go below zero stopping at
  // zero.
  Blend(d, true, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT);
  DrawRect(d, 34, 16, 62, 28, 0xC0204080);
  // Multiplies the frame by the source colour: red 0x40 under 0x80 becomes about 0x20, while green
  // under 0xFF stays as it is. Leaving out the operation also puts it back to ADD after the
  // subtraction.
  Blend(d, true, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR);
  DrawRect(d, 34, 30, 62, 46, 0xFF80FF40);
  End(d);
  ramp->Release();
}

// Fills and copies of surfaces the GL holds: a render target filled, copied onto the frame with a
// filter, clears of rectangles, and a user clip plane with the scissor.
void FillsCopiesAndClips(IDirect3DDevice9Ex* d) {
  IDirect3DSurface9* offscreen = nullptr;
  ASSERT_EQ(d->CreateRenderTarget(16, 16, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &offscreen, nullptr), D3D_OK);
  IDirect3DSurface9* back = nullptr;
  d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  Begin(d, 0xFF000000);
  d->ColorFill(offscreen, nullptr, 0xFF2080F0);
  const RECT corner{0, 0, 8, 8};
  d->ColorFill(offscreen, &corner, 0xFFF0F020);
  const RECT to{2, 2, 34, 34};
  // Has to come after Begin, whose Clear would wipe it. 16 pixels become 32, so the 8-pixel corner
  // covers 2 to 18 on the frame, and the point filter keeps its edge hard.
  EXPECT_EQ(d->StretchRect(offscreen, nullptr, back, &to, D3DTEXF_POINT), D3D_OK);
  const D3DRECT holes[2] = {{36, 2, 48, 14}, {50, 20, 62, 46}};
  d->Clear(2, holes, D3DCLEAR_TARGET, 0xFFC03060, 1.0f, 0);
  // With three identity matrices the vertex positions are clip-space positions already, so the
  // plane's equation can be read straight against the triangle's corners.
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  d->SetTransform(D3DTS_WORLD, &identity);
  d->SetTransform(D3DTS_VIEW, &identity);
  d->SetTransform(D3DTS_PROJECTION, &identity);
  const float plane[4] = {1, 1, 0, 0.2f};  // keeps x + y > -0.2
  // Of the corners, (-1, -1) gives -1.8 and is cut away, while (1, -1) gives 0.2 and (0, 1) gives
  // 1.2, so both stay.
  d->SetClipPlane(0, plane);
  // A bit mask: bit 0 enables plane 0.
  d->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
  d->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
  const RECT scissor{4, 36, 60, 47};
  d->SetScissorRect(&scissor);
  // Laid out as the FVF below expects, position then diffuse, with its size as the stride.
  struct Colored {
    float x, y, z;
    D3DCOLOR color;
  };
  const Colored triangle[3] = {{-1, -1, 0.5f, 0xFFFF0000}, {1, -1, 0.5f, 0xFF00FF00}, {0, 1, 0.5f, 0xFF0000FF}};
  d->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(Colored));
  // Scissor and clip plane are switched off again so they don't cut into a later draw on the same
  // device.
  d->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
  d->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
  End(d);
  back->Release();
  offscreen->Release();
}

// Lines of a list and a strip, and points, pre-transformed and coloured per vertex.
void LinesAndPoints(IDirect3DDevice9Ex* d) {
  Begin(d, 0xFF000000);
  ScreenVertex lines[8];
  // The colour factor reaches at most 0x1F3F7F * 8 = 0xF9FBF8, which stays within 24 bits and
  // leaves the alpha at 0xFF.
  for (int i = 0; i < 8; ++i)
    lines[i] = {4.0f + 7 * i, (i & 1) ? 20.0f : 4.0f, 0, 1, 0xFF000000u | (0x1F3F7Fu * static_cast<DWORD>(i + 1)), 0, 0};
  d->SetFVF(kScreenFvf);
  d->DrawPrimitiveUP(D3DPT_LINELIST, 4, lines, sizeof(ScreenVertex));
  // The same vertices moved down serve the strip: 8 of them make 4 separate lines as a list, but 7
  // joined ones as a strip.
  for (ScreenVertex& v : lines) v.y += 22;
  d->DrawPrimitiveUP(D3DPT_LINESTRIP, 7, lines, sizeof(ScreenVertex));
  ScreenVertex points[6];
  for (int i = 0; i < 6; ++i) points[i] = {58.0f, 4.0f + 7 * i, 0, 1, 0xFFFFFF00, 0, 0};
  d->DrawPrimitiveUP(D3DPT_POINTLIST, 6, points, sizeof(ScreenVertex));
  End(d);
}

// A scene and its name. The name goes into both the golden file's name and the gtest case name, so
// it must be unique and made of letters, digits and underscores.
struct SceneCase {
  const char* name;
  void (*draw)(IDirect3DDevice9Ex*);
};

// Found by gtest through the argument's namespace; without it a failing case would print the raw
// bytes of the struct.
void PrintTo(const SceneCase& scene, std::ostream* out) { *out << scene.name; }

class GlScene : public testing::TestWithParam<SceneCase> {};

// Draws the scene on the software device and holds it exactly to the golden, then on the GL device
// with tolerance against the same file, and last once more on that GL device to check that its
// programs are reused.
TEST_P(GlScene, DrawsTheSoftwareDevicesPictureWithinTolerance) {
  const SceneCase& scene = GetParam();
  const std::string golden = std::string("gl_scene_") + scene.name + ".png";
  {
    // Scoped so that this device is gone before the GL one is created.
    SceneDevice software("software");
    ASSERT_TRUE(software.get());
    ASSERT_FALSE(platform::test::DeviceIsGl(software.get()));
    scene.draw(software.get());
    EXPECT_TRUE(test_support::MatchesGolden(software.Present(), golden, 0, 0.0));
  }
  // This counter is read without naming a device, so it is compared with its value from before the
  // GL device existed rather than with zero.
  const std::uint64_t unimplemented = platform::test::GlUnimplementedStates();
  SceneDevice gl("gl");
  ASSERT_TRUE(gl.get());
  ASSERT_TRUE(platform::test::DeviceIsGl(gl.get())) << platform::test::LastDeviceChoiceLine();
  scene.draw(gl.get());
  EXPECT_TRUE(test_support::MatchesGoldenNearby(gl.Present(), golden, std::string("gl_scene_") + scene.name + "_gl.png",
                                                test_support::kGlChannelTolerance,
                                                test_support::kGlAllowedPixels));
  const std::uint64_t compiled = platform::test::GlProgramsCompiled(gl.get());
  // Without this, the equality after the second frame would also hold for a device that never
  // compiled a program.
  EXPECT_GT(compiled, 0u);
  scene.draw(gl.get());
  gl.Present();
  EXPECT_EQ(platform::test::GlProgramsCompiled(gl.get()), compiled);
  EXPECT_EQ(platform::test::GlUnimplementedStates(), unimplemented);
}

// A new scene needs an entry here to run; the lambda turns its name into the test's name.
INSTANTIATE_TEST_SUITE_P(Scenes, GlScene,
                         testing::Values(SceneCase{"textured_quads", TexturedQuads},
                                         SceneCase{"sixteen_bit_textures", SixteenBitTextures},
                                         SceneCase{"render_target_texture", RenderTargetTexture},
                                         SceneCase{"lit_cubes", LitCubes}, SceneCase{"fog", FogOfBothKinds},
                                         SceneCase{"stencil_pass", StencilPass},
                                         SceneCase{"stage_operations", StageOperations},
                                         SceneCase{"alpha_test_and_blends", AlphaTestAndBlends},
                                         SceneCase{"fills_copies_and_clips", FillsCopiesAndClips},
                                         SceneCase{"lines_and_points", LinesAndPoints}),
                         [](const testing::TestParamInfo<SceneCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gl_scenes
