// The device's draw calls end to end: vertex formats, declarations, vertex and index
// buffers and the stored states reach the rasteriser, and the back buffer shows the result.
#include <gtest/gtest.h>

#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/raster/raster_canvas.h"
#include "platform/d3dx/d3dx9_math.h"
#include "support/d3d9_device.h"

namespace {

struct TlVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};

class D3DDrawTest : public D3DDeviceTest {
 protected:
  // The back buffer as a canvas picture, for checks and reference comparison.
  raster_test::Canvas BackBuffer() {
    raster_test::Canvas c(kWidth, kHeight);
    IDirect3DSurface9* back = nullptr;
    EXPECT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (UINT y = 0; y < kHeight; ++y)
      std::memcpy(&c.color[y * kWidth], static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch, kWidth * 4);
    back->UnlockRect();
    back->Release();
    return c;
  }

  IDirect3DTexture9* MakeTexture(UINT w, UINT h, D3DFORMAT format, const std::vector<DWORD>& argb) {
    IDirect3DTexture9* tex = nullptr;
    EXPECT_EQ(device_->CreateTexture(w, h, 1, D3DUSAGE_DYNAMIC, format, D3DPOOL_DEFAULT, &tex, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(tex->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < h; ++y)
      for (UINT x = 0; x < w; ++x) {
        BYTE* row = static_cast<BYTE*>(locked.pBits) + y * locked.Pitch;
        if (format == D3DFMT_A8R8G8B8) reinterpret_cast<DWORD*>(row)[x] = argb[y * w + x];
        if (format == D3DFMT_A8) row[x] = static_cast<BYTE>(argb[y * w + x] >> 24);
      }
    tex->UnlockRect(0);
    return tex;
  }
};

TEST_F(D3DDrawTest, PretransformedTexturedQuadCopiesTexelsAndUnbindsTheStream) {
  std::vector<DWORD> texels(8 * 4);
  for (UINT i = 0; i < texels.size(); ++i) texels[i] = 0xFF000000u | (i * 0x070B0D);
  IDirect3DTexture9* tex = MakeTexture(8, 4, D3DFMT_A8R8G8B8, texels);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  device_->SetTexture(0, tex);
  const TlVertex quad[4] = {{9.5f, 3.5f, 0, 1, 0xFFFFFFFF, 0, 0}, {17.5f, 3.5f, 0, 1, 0xFFFFFFFF, 1, 0},
                            {9.5f, 7.5f, 0, 1, 0xFFFFFFFF, 0, 1}, {17.5f, 7.5f, 0, 1, 0xFFFFFFFF, 1, 1}};
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TlVertex)), D3D_OK);
  IDirect3DVertexBuffer9* stream = reinterpret_cast<IDirect3DVertexBuffer9*>(1);
  UINT offset = 1, stride = 1;
  EXPECT_EQ(device_->GetStreamSource(0, &stream, &offset, &stride), D3D_OK);
  EXPECT_EQ(stream, nullptr);
  device_->SetTexture(0, nullptr);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  const raster_test::Canvas c = BackBuffer();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(c.At(10 + x, 4 + y), texels[y * 8 + x]) << x << "," << y;
  EXPECT_EQ(c.At(9, 4), 0xFF000000u);
  EXPECT_EQ(c.At(18, 4), 0xFF000000u);
  tex->Release();
}

TEST_F(D3DDrawTest, AlphaTextureWithConstantColourDrawsTintedGlyph) {
  std::vector<DWORD> alpha{0x00000000, 0x80000000, 0xFF000000, 0x40000000};
  IDirect3DTexture9* tex = MakeTexture(4, 1, D3DFMT_A8, alpha);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  device_->BeginScene();
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_CONSTANT);
  device_->SetTextureStageState(0, D3DTSS_CONSTANT, 0xFFFFFFFF);
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  device_->SetTexture(0, tex);
  const TlVertex quad[4] = {{-0.5f, -0.5f, 0, 1, 0xFF00FF00, 0, 0}, {3.5f, -0.5f, 0, 1, 0xFF00FF00, 1, 0},
                            {3.5f, 0.5f, 0, 1, 0xFF00FF00, 1, 1}, {-0.5f, 0.5f, 0, 1, 0xFF00FF00, 0, 1}};
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(TlVertex)), D3D_OK);
  device_->SetTexture(0, nullptr);
  device_->EndScene();
  const raster_test::Canvas c = BackBuffer();
  // Colour white (constant modulated by the green diffuse gives green), alpha from the texture.
  EXPECT_EQ(c.At(0, 0), 0xFF000000u);
  EXPECT_EQ(c.At(2, 0), 0xFF00FF00u);
  EXPECT_NEAR(static_cast<int>((c.At(1, 0) >> 8) & 0xFF), 0x80, 1);
  tex->Release();
}

TEST_F(D3DDrawTest, UntexturedDrawWithDefaultStagesBlendsWithTheVertexAlpha) {
  struct ColorVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
  };
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  device_->BeginScene();
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  device_->SetTexture(0, nullptr);
  const ColorVertex box[4] = {{-0.5f, -0.5f, 0, 1, 0x80406080}, {7.5f, -0.5f, 0, 1, 0x80406080},
                              {7.5f, 7.5f, 0, 1, 0x80406080}, {-0.5f, 7.5f, 0, 1, 0x80406080}};
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, box, sizeof(ColorVertex)), D3D_OK);
  device_->EndScene();
  const raster_test::Canvas c = BackBuffer();
  // Half of the vertex colour over black: the colour is not squared and the alpha is used.
  const std::uint32_t p = c.At(3, 3);
  EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 0x20, 1);
  EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 0x30, 1);
  EXPECT_NEAR(static_cast<int>(p & 0xFF), 0x40, 1);
}

struct LitVertex {
  float x, y, z, nx, ny, nz;
  D3DCOLOR color;
};

TEST_F(D3DDrawTest, IndexedLitMeshThroughADeclarationWithDepth) {
  // Two squares facing the camera; the nearer one is drawn first, so depth must keep it in
  // front of the later, farther and larger one.
  const LitVertex vertices[8] = {
      {-1, -1, 2, 0, 0, -1, 0xFFFF0000}, {-1, 1, 2, 0, 0, -1, 0xFFFF0000}, {1, 1, 2, 0, 0, -1, 0xFFFF0000},
      {1, -1, 2, 0, 0, -1, 0xFFFF0000},  {-4, -3, 4, 0, 0, -1, 0xFF0000FF}, {-4, 3, 4, 0, 0, -1, 0xFF0000FF},
      {4, 3, 4, 0, 0, -1, 0xFF0000FF},   {4, -3, 4, 0, 0, -1, 0xFF0000FF}};
  const WORD indices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DIndexBuffer9* ib = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(sizeof vertices, 0, 0, D3DPOOL_DEFAULT, &vb, nullptr), D3D_OK);
  ASSERT_EQ(device_->CreateIndexBuffer(sizeof indices, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib, nullptr), D3D_OK);
  void* p = nullptr;
  vb->Lock(0, 0, &p, 0);
  std::memcpy(p, vertices, sizeof vertices);
  vb->Unlock();
  ib->Lock(0, 0, &p, 0);
  std::memcpy(p, indices, sizeof indices);
  ib->Unlock();
  const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                        {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
                                        {0, 24, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                        D3DDECL_END()};
  IDirect3DVertexDeclaration9* decl = nullptr;
  ASSERT_EQ(device_->CreateVertexDeclaration(elements, &decl), D3D_OK);
  D3DXMATRIX proj;
  D3DXMatrixPerspectiveFovLH(&proj, 1.2f, static_cast<float>(kWidth) / kHeight, 0.5f, 10.0f);
  device_->SetTransform(D3DTS_PROJECTION, &proj);
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 1};
  light.Direction = {0, 0, 1};
  device_->SetLight(0, &light);
  device_->LightEnable(0, TRUE);
  D3DMATERIAL9 material{};
  material.Diffuse = {1, 1, 1, 1};
  device_->SetMaterial(&material);
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202020, 1.0f, 0);
  device_->BeginScene();
  device_->SetVertexDeclaration(decl);
  device_->SetStreamSource(0, vb, 0, sizeof(LitVertex));
  device_->SetIndices(ib);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 4, 6, 2), D3D_OK);
  device_->EndScene();
  const raster_test::Canvas c = BackBuffer();
  EXPECT_EQ(c.At(kWidth / 2, kHeight / 2), 0xFFFF0000u);  // the near square, lit fully by the vertex colour
  EXPECT_EQ(c.At(kWidth / 2 + 14, kHeight / 2), 0xFF0000FFu);
  EXPECT_EQ(c.At(1, 1), 0xFF202020u);
  EXPECT_EQ(raster_test::CheckGolden(c, "device_indexed_lit_depth"), "");
  device_->SetStreamSource(0, nullptr, 0, 0);
  device_->SetIndices(nullptr);
  device_->SetVertexDeclaration(nullptr);
  decl->Release();
  ib->Release();
  vb->Release();
}

}  // namespace
