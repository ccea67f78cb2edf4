// The device's draw calls end to end: vertex formats, declarations, vertex and index
// buffers and the stored states reach the rasteriser, and the back buffer shows the result.
#include <gtest/gtest.h>

#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/raster/raster_canvas.h"
#include "platform/d3dx/d3dx9_math.h"
#include "support/d3d9_device.h"

namespace {

// The field order is the one a vertex format of XYZRHW, DIFFUSE and TEX1 implies: 16 bytes of
// position, 4 of colour, 8 of texture coordinates. sizeof(TlVertex), 28, is passed as the stride,
// so a new or moved field must be matched in the SetFVF calls.
struct TlVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};

class D3DDrawTest : public D3DDeviceTest {
 protected:
  // The back buffer as a canvas picture, for checks and reference comparison.
  raster_test::Canvas BackBuffer() {
    // Failures here are EXPECT rather than ASSERT because gtest's ASSERT macros only compile in
    // functions returning void.
    raster_test::Canvas c(kWidth, kHeight);
    IDirect3DSurface9* back = nullptr;
    EXPECT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Rows are copied one at a time because Pitch, the byte distance between rows of the locked
    // surface, may exceed the kWidth * 4 bytes of a packed canvas row.
    for (UINT y = 0; y < kHeight; ++y)
      std::memcpy(&c.color[y * kWidth], static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch, kWidth * 4);
    back->UnlockRect();
    // GetBackBuffer hands out a counted reference, so it has to be given back on each read.
    back->Release();
    return c;
  }

  // Builds a one-level texture from row-major ARGB values; argb must hold at least w * h entries.
  // Only A8R8G8B8 and A8 are filled, any other format leaves the texels unwritten. The caller owns
  // the returned reference and must release it.
  IDirect3DTexture9* MakeTexture(UINT w, UINT h, D3DFORMAT format, const std::vector<DWORD>& argb) {
    IDirect3DTexture9* tex = nullptr;
    // Direct3D 9 lets a texture in the default pool be locked only if it is dynamic, hence the
    // usage flag.
    EXPECT_EQ(device_->CreateTexture(w, h, 1, D3DUSAGE_DYNAMIC, format, D3DPOOL_DEFAULT, &tex, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(tex->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < h; ++y)
      for (UINT x = 0; x < w; ++x) {
        BYTE* row = static_cast<BYTE*>(locked.pBits) + y * locked.Pitch;
        if (format == D3DFMT_A8R8G8B8) reinterpret_cast<DWORD*>(row)[x] = argb[y * w + x];
        // An A8 texel is the top byte of the ARGB value alone: 0x80000000 is stored as 0x80.
        if (format == D3DFMT_A8) row[x] = static_cast<BYTE>(argb[y * w + x] >> 24);
      }
    tex->UnlockRect(0);
    return tex;
  }
};

TEST_F(D3DDrawTest, PretransformedTexturedQuadCopiesTexelsAndUnbindsTheStream) {
  std::vector<DWORD> texels(8 * 4);
  // The multiplier gives each texel its own colour without spilling into alpha: the largest index,
  // 31, yields 0xDA5693, still within 24 bits.
  for (UINT i = 0; i < texels.size(); ++i) texels[i] = 0xFF000000u | (i * 0x070B0D);
  IDirect3DTexture9* tex = MakeTexture(8, 4, D3DFMT_A8R8G8B8, texels);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  device_->SetTexture(0, tex);
  // Direct3D 9 puts pixel centres at whole coordinates, so edges at 9.5 and 17.5 cover pixels 10
  // to 17 exactly. Pixel 10 gets u = 0.5 / 8, the middle of texel 0, and each later pixel moves on
  // by one texel, which is why the copy can be compared for equality.
  const TlVertex quad[4] = {{9.5f, 3.5f, 0, 1, 0xFFFFFFFF, 0, 0}, {17.5f, 3.5f, 0, 1, 0xFFFFFFFF, 1, 0},
                            {9.5f, 7.5f, 0, 1, 0xFFFFFFFF, 0, 1}, {17.5f, 7.5f, 0, 1, 0xFFFFFFFF, 1, 1}};
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TlVertex)), D3D_OK);
  // The outputs start as non-null junk, so the null check below passes only if GetStreamSource
  // really wrote the pointer. DrawPrimitiveUP is documented to leave stream 0 unbound.
  IDirect3DVertexBuffer9* stream = reinterpret_cast<IDirect3DVertexBuffer9*>(1);
  UINT offset = 1, stride = 1;
  EXPECT_EQ(device_->GetStreamSource(0, &stream, &offset, &stride), D3D_OK);
  EXPECT_EQ(stream, nullptr);
  device_->SetTexture(0, nullptr);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  const raster_test::Canvas c = BackBuffer();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(c.At(10 + x, 4 + y), texels[y * 8 + x]) << x << "," << y;
  // Pixels 9 and 18 are the neighbours just outside the left and right edges; they must keep the
  // clear colour.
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
  // An A8 texture carries no colour, so the constant takes the texture's place as first colour
  // argument. The other stage 0 settings are not touched here: the colour is modulated with the
  // diffuse, and alpha comes from the texture.
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_CONSTANT);
  device_->SetTextureStageState(0, D3DTSS_CONSTANT, 0xFFFFFFFF);
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  device_->SetTexture(0, tex);
  // A fan needs its corners in order around the outline, unlike the zigzag of the strip above. The
  // quad covers pixels 0 to 3 of row 0, one for each of the four texels.
  const TlVertex quad[4] = {{-0.5f, -0.5f, 0, 1, 0xFF00FF00, 0, 0}, {3.5f, -0.5f, 0, 1, 0xFF00FF00, 1, 0},
                            {3.5f, 0.5f, 0, 1, 0xFF00FF00, 1, 1}, {-0.5f, 0.5f, 0, 1, 0xFF00FF00, 0, 1}};
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(TlVertex)), D3D_OK);
  device_->SetTexture(0, nullptr);
  device_->EndScene();
  const raster_test::Canvas c = BackBuffer();
  // Colour white (constant modulated by the green diffuse gives green), alpha from the texture.
  EXPECT_EQ(c.At(0, 0), 0xFF000000u);
  // Texel 2 has alpha 0xFF, so the green replaces the black completely; texel 0 has alpha 0 and
  // leaves it alone.
  EXPECT_EQ(c.At(2, 0), 0xFF00FF00u);
  // Alpha 0x80 over black gives 255 * 128 / 255 = 128 in green; the tolerance of 1 allows for
  // rounding in the blend.
  EXPECT_NEAR(static_cast<int>((c.At(1, 0) >> 8) & 0xFF), 0x80, 1);
  tex->Release();
}

TEST_F(D3DDrawTest, UntexturedDrawWithDefaultStagesBlendsWithTheVertexAlpha) {
  // Same layout as TlVertex without texture coordinates, to match a format that has no TEX1.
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
  // With no texture bound, the stage defaults must fall back on the diffuse colour and its alpha.
  device_->SetTexture(0, nullptr);
  const ColorVertex box[4] = {{-0.5f, -0.5f, 0, 1, 0x80406080}, {7.5f, -0.5f, 0, 1, 0x80406080},
                              {7.5f, 7.5f, 0, 1, 0x80406080}, {-0.5f, 7.5f, 0, 1, 0x80406080}};
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, box, sizeof(ColorVertex)), D3D_OK);
  device_->EndScene();
  const raster_test::Canvas c = BackBuffer();
  // Half of the vertex colour over black: the colour is not squared and the alpha is used.
  const std::uint32_t p = c.At(3, 3);
  // Source alpha is 0x80, about one half: red 0x40 becomes 0x20, green 0x60 becomes 0x30 and blue
  // 0x80 becomes 0x40. Modulating the colour by itself first would leave red near 0x08.
  EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 0x20, 1);
  EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 0x30, 1);
  EXPECT_NEAR(static_cast<int>(p & 0xFF), 0x40, 1);
}

// The offsets 0, 12 and 24 of position, normal and colour are repeated by hand in the vertex
// declaration of the test below; change both together.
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
  // Six indices for each square. The second six already count from vertex 4, so both draws pass a
  // base vertex of 0.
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
  // Describes LitVertex in stream 0; the D3DDECL_END entry terminates the list, since no element
  // count is passed.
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
  // The light travels along +z and the normals point along -z, so the angle factor is 1 and the
  // squares show their vertex colours undimmed.
  light.Direction = {0, 0, 1};
  device_->SetLight(0, &light);
  device_->LightEnable(0, TRUE);
  D3DMATERIAL9 material{};
  material.Diffuse = {1, 1, 1, 1};
  device_->SetMaterial(&material);
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // Depth is cleared to 1.0, the far end of the range, so that the first square drawn passes the
  // depth test.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF202020, 1.0f, 0);
  device_->BeginScene();
  device_->SetVertexDeclaration(decl);
  device_->SetStreamSource(0, vb, 0, sizeof(LitVertex));
  device_->SetIndices(ib);
  // The arguments after the type are base vertex, lowest vertex index, vertex count, start index
  // and triangle count. The next call differs in the lowest index, 4, and the start index, 6,
  // which select the far square.
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 4, 6, 2), D3D_OK);
  device_->EndScene();
  const raster_test::Canvas c = BackBuffer();
  EXPECT_EQ(c.At(kWidth / 2, kHeight / 2), 0xFFFF0000u);  // the near square, lit fully by the vertex colour
  // Projected, the near square reaches about 0.37 of the picture height from the centre (cot 0.6 *
  // 1 / 2, halved) and the far one about 0.73. The probe 14 pixels to the right has to fall
  // between the two, so it depends on the size of the target.
  EXPECT_EQ(c.At(kWidth / 2 + 14, kHeight / 2), 0xFF0000FFu);
  EXPECT_EQ(c.At(1, 1), 0xFF202020u);
  EXPECT_EQ(raster_test::CheckGolden(c, "device_indexed_lit_depth"), "");
  // The stream, indices and declaration are unbound before the test drops its own references, so
  // the device is not left pointing at them.
  device_->SetStreamSource(0, nullptr, 0, 0);
  device_->SetIndices(nullptr);
  device_->SetVertexDeclaration(nullptr);
  decl->Release();
  ib->Release();
  vb->Release();
}

// ---- Texture transforms and user clip planes --------------------------------------------------

struct UvVertex {
  float x, y, z;
  float u, v;
};

// Adds pixel-space setup on top of the texture and read-back helpers. Texture transforms and user
// clip planes belong to vertex processing, which XYZRHW vertices skip, so these tests need
// untransformed ones.
class D3DTransformedDrawTest : public D3DDrawTest {
 protected:
  // Untransformed vertices in pixel units: world and view identity, an orthographic projection
  // of the back buffer; no lighting, no depth, point sampling that wraps.
  void SetUpPixelSpace() {
    D3DXMATRIX identity, projection;
    D3DXMatrixIdentity(&identity);
    // Passing the height as bottom and 0 as top makes y grow downwards as on the screen. The depth
    // range is 0 to 1, and Quad puts its vertices at 0.5, well inside it.
    D3DXMatrixOrthoOffCenterLH(&projection, 0, static_cast<float>(kWidth), static_cast<float>(kHeight), 0, 0, 1);
    device_->SetTransform(D3DTS_WORLD, &identity);
    device_->SetTransform(D3DTS_VIEW, &identity);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
    // Selecting the texture alone keeps the diffuse colour out, so pixels can be compared with
    // texels directly.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  }
  // A quad from (x0, y0) to (x1, y1) with texture coordinates 0..1.
  void Quad(float x0, float y0, float x1, float y1) {
    const UvVertex quad[4] = {{x0, y0, 0.5f, 0, 0}, {x1, y0, 0.5f, 1, 0}, {x0, y1, 0.5f, 0, 1}, {x1, y1, 0.5f, 1, 1}};
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(UvVertex)), D3D_OK);
  }
  // A 4 x 4 texture of distinct opaque colours.
  IDirect3DTexture9* Tiles(std::vector<DWORD>& texels) {
    texels.resize(16);
    // The channels step by different amounts, so a wrong texel shows as a wrong colour: index 1
    // gives 0xFF4661F0. Blue falls from 255 to 30 and never reaches 0, so no tile can be mistaken
    // for the black clear colour.
    for (UINT i = 0; i < 16; ++i) texels[i] = 0xFF000000u | ((i * 53 + 17) & 0xFF) << 16 | ((i * 97) & 0xFF) << 8 | (255 - i * 15);
    return MakeTexture(4, 4, D3DFMT_A8R8G8B8, texels);
  }
};

// Three quads of one texture: scrolled by a third-row translation (count 2), turned and scaled
// (count 2), and projected (count 3 with the third coordinate growing to the right).
TEST_F(D3DTransformedDrawTest, TextureTransformsMoveTheCoordinatesEachStageReads) {
  std::vector<DWORD> texels;
  IDirect3DTexture9* tex = Tiles(texels);
  SetUpPixelSpace();
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  device_->BeginScene();
  device_->SetTexture(0, tex);
  D3DXMATRIX scroll;
  D3DXMatrixIdentity(&scroll);
  // A two-component coordinate is treated as (u, v, 1), so the third row is the translation. On a
  // 4 x 4 texture 0.25 and 0.5 move the read by one column and two rows, wrapping past the edge.
  scroll._31 = 0.25f;
  scroll._32 = 0.5f;
  // The matrix changes between quads of one scene, so each quad must be drawn with the matrix that
  // was set when it was called.
  device_->SetTransform(D3DTS_TEXTURE0, &scroll);
  device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  Quad(2, 2, 18, 18);
  D3DXMATRIX turn;
  D3DXMatrixRotationZ(&turn, D3DX_PI / 2);
  D3DXMATRIX twice;
  D3DXMatrixScaling(&twice, 2, 2, 1);
  // Turns first, then scales: (u, v) becomes (-2v, 2u). The offsets are written after the product
  // so that they are not doubled.
  D3DXMatrixMultiply(&turn, &turn, &twice);
  turn._31 = 0.05f;  // off the texel edges, where rounding may fall either way
  turn._32 = 0.05f;
  device_->SetTransform(D3DTS_TEXTURE0, &turn);
  Quad(22, 2, 38, 18);
  D3DXMATRIX projective;
  D3DXMatrixIdentity(&projective);
  projective._13 = 1.0f;  // q = u + 1
  device_->SetTransform(D3DTS_TEXTURE0, &projective);
  // COUNT3 keeps the third coordinate and PROJECTED divides the first two by it; without the flag
  // q would have no effect on u and v.
  device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
  Quad(42, 2, 58, 18);
  // The projective matrix stays set; the flag alone must switch the transform off for the last
  // quad.
  device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  Quad(2, 20, 10, 28);  // untransformed: the plain texture
  device_->SetTexture(0, nullptr);
  device_->EndScene();
  const raster_test::Canvas c = BackBuffer();
  // Scrolled: the pixel at u = v = 0.15625 reads u = 0.40625, v = 0.65625: texel (1, 2).
  EXPECT_EQ(c.At(4, 4), texels[2 * 4 + 1]);
  // Projected: at u = 0.96875 the coordinates are divided by 1.96875: u = 0.49 reads column 1.
  EXPECT_EQ(c.At(57, 2), texels[0 * 4 + 1]);
  EXPECT_EQ(c.At(3, 21), texels[0]);
  EXPECT_EQ(raster_test::CheckGolden(c, "device_texture_transforms"), "");
  tex->Release();
}

// Two user clip planes in world space cut a quad covering the target: x >= 20 and x + y <= 60.
TEST_F(D3DTransformedDrawTest, UserClipPlanesCutAwayWhatLiesBehindThem) {
  std::vector<DWORD> texels;
  IDirect3DTexture9* tex = Tiles(texels);
  SetUpPixelSpace();
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  device_->BeginScene();
  device_->SetTexture(0, tex);
  // A point is kept where a*x + b*y + c*z + d is not negative. With identity world and view these
  // are pixel units: x = 10 gives -10 and is cut, x = 30 gives 10 and stays.
  const float left_edge[4] = {1, 0, 0, -20};
  const float diagonal[4] = {-1, -1, 0, 60};
  EXPECT_EQ(device_->SetClipPlane(0, left_edge), D3D_OK);
  EXPECT_EQ(device_->SetClipPlane(1, diagonal), D3D_OK);
  // Setting a plane does not enable it; each plane has its own bit in this state, and a pixel must
  // satisfy both.
  device_->SetRenderState(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0 | D3DCLIPPLANE1);
  Quad(0, 0, static_cast<float>(kWidth), static_cast<float>(kHeight));
  device_->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
  device_->SetTexture(0, nullptr);
  device_->EndScene();
  const raster_test::Canvas c = BackBuffer();
  EXPECT_EQ(c.At(10, 10), 0xFF000000u);   // left of x = 20
  EXPECT_NE(c.At(30, 5), 0xFF000000u);    // inside both
  EXPECT_EQ(c.At(50, 20), 0xFF000000u);   // beyond the diagonal
  // Close to where the two edges meet: 1 unit inside the left plane and 60 - 21 - 30 = 9 inside
  // the diagonal.
  EXPECT_NE(c.At(21, 30), 0xFF000000u);
  EXPECT_EQ(raster_test::CheckGolden(c, "device_clip_planes"), "");
  tex->Release();
}

// Ties the reported capabilities to behaviour: projected texture coordinates, as drawn above, are
// claimed, while cube maps and full-screen gamma must not be.
TEST_F(D3DTransformedDrawTest, CapsClaimWhatTheDeviceDoes) {
  D3DCAPS9 caps{};
  ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_EQ(caps.MaxUserClipPlanes, 6u);
  EXPECT_TRUE(caps.TextureCaps & D3DPTEXTURECAPS_PROJECTED);
  EXPECT_FALSE(caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP);
  EXPECT_FALSE(caps.TextureCaps & D3DPTEXTURECAPS_MIPCUBEMAP);
  EXPECT_FALSE(caps.Caps2 & D3DCAPS2_FULLSCREENGAMMA);
  // Compared for equality, not by bit, so reporting any further presentation interval fails too.
  EXPECT_EQ(caps.PresentationIntervals, D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE);
}

}  // namespace
