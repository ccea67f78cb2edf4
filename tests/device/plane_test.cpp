// 2D planes: vertex layouts, the transform about the pivot with mirroring and pixel centres,
// colour and alpha changes, the bounds, texture quads, surfaces across a reset, and the
// frame loop's advance phase.
#include "device/d3d/plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "support/test_names.h"
#include "texture_fixture.h"

namespace {

using tovrane::D3DPlane;
using tovrane::ScreenVertex;

class PlaneTest : public TextureTest {
 protected:
  // A plane holding a quad of w × h pixels with u, v from 0 to 1.
  D3DPlane* Quad(float w, float h, D3DCOLOR color = 0xFFFFFFFF) {
    // The caller owns the plane and must Release it. The check below is an EXPECT because gtest's
    // ASSERT macros return without a value, which a function returning a pointer cannot do.
    auto* plane = new D3DPlane();
    const ScreenVertex quad[4] = {{0, 0, 0, 1, color, 0, 0},
                                  {w, 0, 0, 1, color, 1, 0},
                                  {0, h, 0, 1, color, 0, 1},
                                  {w, h, 0, 1, color, 1, 1}};
    EXPECT_EQ(plane->CreateVB(D3DPT_TRIANGLESTRIP, tovrane::PlaneFvfTex1, quad, 4, 0, D3DPOOL_SYSTEMMEM), S_OK);
    return plane;
  }

  // Copies the vertices out so that the buffer is unlocked before a test looks at them. Stepping
  // by vertex_stride, not by sizeof(ScreenVertex), keeps this right for the wider vertices that
  // ConvertToTex2 makes.
  static std::vector<ScreenVertex> Vertices(D3DPlane* plane) {
    std::vector<ScreenVertex> out(static_cast<std::size_t>(plane->vertex_count));
    void* locked = nullptr;
    EXPECT_EQ(plane->vertex_buffer->Lock(0, 0, &locked, D3DLOCK_READONLY), D3D_OK);
    for (std::size_t i = 0; i < out.size(); ++i)
      std::memcpy(&out[i], static_cast<BYTE*>(locked) + i * plane->vertex_stride, sizeof(ScreenVertex));
    plane->vertex_buffer->Unlock();
    return out;
  }
};

TEST_F(PlaneTest, AnUnknownVertexLayoutIsRefused) {
  auto* plane = Quad(4, 4);
  const BYTE vertices[4 * 20]{};
  EXPECT_EQ(plane->CreateVB(D3DPT_TRIANGLESTRIP, 0x104, vertices, 4, 0, D3DPOOL_SYSTEMMEM), E_INVALIDARG);
  // The quad's first buffer is gone as well: a refused layout leaves the plane without vertices,
  // not with its old ones.
  EXPECT_EQ(plane->flags & tovrane::PlaneHasVertices, 0u);
  EXPECT_EQ(plane->vertex_buffer, nullptr);
  EXPECT_TRUE(Logged(u"D3DPlane::CreateVB: invalid fvf format."));
  plane->Release();
}

TEST_F(PlaneTest, ANegativeScaleMirrorsAboutThePivot) {
  auto* plane = Quad(10, 20);
  plane->pivot[0] = 5;
  plane->pivot[1] = 10;
  plane->position[0] = 100;
  plane->position[1] = 50;
  plane->scale[0] = -1;
  // The fields are plain data, so the flag has to tell UpdateVertices that they changed; it clears
  // the flag when done.
  plane->flags |= tovrane::PlanePositionsChanged;
  ASSERT_EQ(plane->UpdateVertices(false), S_OK);
  const auto v = Vertices(plane);
  // x is (0 - 5) * -1 + 100 = 105 for the left edge and (10 - 5) * -1 + 100 = 95 for the right. y
  // only moves: 0 - 10 + 50 = 40.
  EXPECT_NEAR(v[0].x, 105, 1e-4);  // the left edge goes right
  EXPECT_NEAR(v[1].x, 95, 1e-4);
  EXPECT_NEAR(v[0].y, 40, 1e-4);
  EXPECT_NEAR(v[3].y, 60, 1e-4);
  EXPECT_FLOAT_EQ(v[0].u, 0);  // texture coordinates stay with their vertices
  // Bounds are left, top, right, bottom, and keep that order though mirroring has swapped the
  // edges.
  EXPECT_FLOAT_EQ(plane->bounds[0], 95);
  EXPECT_FLOAT_EQ(plane->bounds[1], 40);
  EXPECT_FLOAT_EQ(plane->bounds[2], 105);
  EXPECT_FLOAT_EQ(plane->bounds[3], 60);
  EXPECT_EQ(plane->flags & tovrane::PlanePositionsChanged, 0u);
  plane->Release();
}

TEST_F(PlaneTest, AQuarterTurnAboutPixelCentresStaysAligned) {
  auto* plane = new D3DPlane();
  const ScreenVertex quad[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0},
                                {3.5f, -0.5f, 0, 1, 0xFFFFFFFF, 1, 0},
                                {-0.5f, 1.5f, 0, 1, 0xFFFFFFFF, 0, 1},
                                {3.5f, 1.5f, 0, 1, 0xFFFFFFFF, 1, 1}};
  ASSERT_EQ(plane->CreateVB(D3DPT_TRIANGLESTRIP, tovrane::PlaneFvfTex1, quad, 4, 0, D3DPOOL_SYSTEMMEM), S_OK);
  plane->rotation = D3DX_PI / 2;
  plane->flags |= tovrane::PlanePositionsChanged | tovrane::PlanePixelCentres;
  ASSERT_EQ(plane->UpdateVertices(false), S_OK);
  const auto v = Vertices(plane);
  for (const ScreenVertex& p : v) {  // corners stay on pixel edges (x.5)
    EXPECT_NEAR(p.x - std::floor(p.x), 0.5, 1e-4);
    EXPECT_NEAR(p.y - std::floor(p.y), 0.5, 1e-4);
  }
  // (3.5, -0.5) plus half a pixel is (4, 0), turned it is (0, 4), and less half a pixel it is
  // (-0.5, 3.5). A turn about (0, 0) would give (0.5, 3.5), which also passes the x.5 test above,
  // so this corner is what tells the two apart.
  EXPECT_NEAR(v[1].x, -0.5, 1e-4);  // (4, 0) turns to (0, 4) about the first pixel's centre
  EXPECT_NEAR(v[1].y, 3.5, 1e-4);
  plane->Release();
}

struct ColorCase {
  const char* name;
  std::uint32_t flag;
  D3DCOLOR expected;
};
// WithParamInterface adds only the parameter; TestWithParam would bring in a second testing::Test
// next to the one PlaneTest has.
class PlaneColorTest : public PlaneTest, public ::testing::WithParamInterface<ColorCase> {};
TEST_P(PlaneColorTest, TakesThePlaneColourOrItsAlpha) {
  auto* plane = Quad(4, 4, 0xFF204060);
  plane->color = 0x80FF0000;
  plane->flags |= GetParam().flag;
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  // Draw writes the pending change into the vertices, so they are read after it. The alpha flag
  // swaps only the top byte, 0xFF204060 becoming 0x80204060; the colour flag replaces the whole
  // value.
  EXPECT_EQ(plane->Draw(false), S_OK);
  device_->EndScene();
  for (const ScreenVertex& v : Vertices(plane)) EXPECT_EQ(v.color, GetParam().expected);
  plane->Release();
}
INSTANTIATE_TEST_SUITE_P(Changes, PlaneColorTest,
                         ::testing::Values(ColorCase{"colour_changed", tovrane::PlaneColorChanged, 0x80FF0000},
                                           ColorCase{"alpha_changed", tovrane::PlaneAlphaChanged, 0x80204060}),
                         test_support::ByName());

TEST_F(PlaneTest, ATextureQuadSpansTheUsedSizeAndMayBeMirrored) {
  const std::u16string path = Picture("face.bmp", 100, 50);
  auto* plane = new D3DPlane();
  ASSERT_EQ(plane->LoadTexture(path.c_str(), tovrane::PlaneLoadMirrorU, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT), S_OK);
  EXPECT_EQ(std::u16string(plane->name), u"face.bmp");
  EXPECT_EQ(plane->content_width, 100);
  EXPECT_NE(plane->flags & tovrane::PlaneMirroredU, 0u);
  const auto v = Vertices(plane);
  // The surface may be wider than the picture, and u must end at the picture's edge: on a surface
  // 128 wide that is 100 / 128 = 0.78125. Mirroring swaps u between left and right and leaves the
  // positions alone.
  const float u_max = 100.0f / static_cast<float>(plane->texture->surface_width);
  EXPECT_FLOAT_EQ(v[0].x, -0.5f);
  EXPECT_FLOAT_EQ(v[3].x, 99.5f);
  EXPECT_FLOAT_EQ(v[3].y, 49.5f);
  EXPECT_FLOAT_EQ(v[0].u, u_max);
  EXPECT_FLOAT_EQ(v[1].u, 0);
  plane->Release();
}

// Load flag bit 0 asks for a texture of the plane's own, not the one shared by name.
TEST_F(PlaneTest, TheFreshLoadFlagGivesAPlaneItsOwnTexture) {
  const std::u16string path = Picture("shared.bmp", 16, 16);
  auto* first = new D3DPlane();
  auto* second = new D3DPlane();
  auto* fresh = new D3DPlane();
  ASSERT_EQ(first->LoadTexture(path.c_str(), 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT), S_OK);
  ASSERT_EQ(second->LoadTexture(path.c_str(), 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT), S_OK);
  ASSERT_EQ(fresh->LoadTexture(path.c_str(), tovrane::D3DLoadFresh, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT), S_OK);
  EXPECT_EQ(first->texture, second->texture);
  EXPECT_NE(fresh->texture, first->texture);
  fresh->Release();
  second->Release();
  first->Release();
}

TEST_F(PlaneTest, ConvertingToTwoCoordinateSetsKeepsTheVertices) {
  auto* plane = Quad(8, 8);
  ASSERT_EQ(plane->ConvertToTex2(), S_OK);
  EXPECT_EQ(plane->fvf, tovrane::PlaneFvfTex2);
  // 28 bytes for the first layout plus 8 for the second u, v pair.
  EXPECT_EQ(plane->vertex_stride, 36);
  EXPECT_FLOAT_EQ(Vertices(plane)[3].u, 1);
  auto* bare = new D3DPlane();
  EXPECT_EQ(bare->ConvertToTex2(), E_FAIL);
  bare->Release();
  plane->Release();
}

TEST_F(PlaneTest, ImageSurfacesComeBackAfterAReset) {
  const std::u16string path = Picture("cursor.bmp", 8, 8);
  D3DPlane* plane = nullptr;
  ASSERT_EQ(D3DPlane::CreateFromFile(path.c_str(), &plane, false, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT), S_OK);
  ASSERT_NE(plane->system_surface, nullptr);
  // A reset loses what lies in the default pool, so the video surface has to be filled again from
  // a copy that survives it.
  ASSERT_EQ(tovrane::D3DApplication::Reset(nullptr), D3D_OK);
  ASSERT_NE(plane->video_surface, nullptr);
  IDirect3DSurface9* copy = nullptr;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(copy, nullptr, nullptr, plane->video_surface, nullptr, nullptr,
                                       D3DX_FILTER_NONE, 0),
            D3D_OK);
  D3DLOCKED_RECT locked{};
  copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
  D3DCOLOR c = 0;
  // Pixel (5, 2): two rows down by Pitch, which may be more than 8 * 4 bytes, then five pixels of
  // 4 bytes.
  std::memcpy(&c, static_cast<BYTE*>(locked.pBits) + 2 * locked.Pitch + 5 * 4, 4);
  copy->UnlockRect();
  copy->Release();
  EXPECT_EQ(c, 0xFF000000u | test_support::Gradient(5, 2));
  plane->Release();
}

int g_calls = 0;
int Failing(D3DPlane*, double, void*) {
  ++g_calls;
  return 0;
}
// Makes one child on the first call, through the caller's pointer in user, and succeeds each time.
// The child's own callback fails, so its name in the log shows when it first ran.
int Spawning(D3DPlane*, double, void* user) {
  ++g_calls;
  auto** made = static_cast<D3DPlane**>(user);
  if (!*made) {
    *made = new D3DPlane();
    (*made)->callback = Failing;
    (*made)->SetName(u"child");
  }
  return 1;
}

TEST_F(PlaneTest, TheFrameLoopCarriesOnAfterAFailureAndAdvancesNewPlanesNextFrame) {
  g_calls = 0;
  auto* failing = new D3DPlane();
  failing->SetName(u"first");
  failing->callback = Failing;
  D3DPlane* child = nullptr;
  auto* spawner = new D3DPlane();
  spawner->callback = Spawning;
  spawner->user_data = &child;
  // AdvancePlanes is given no planes and finds the live ones itself. The first frame calls failing
  // and spawner, 2 in all, and leaves out the child made during it. The second calls all three,
  // the one that failed too, for 2 + 3 = 5.
  tovrane::AdvancePlanes(1.0 / 60);
  EXPECT_EQ(g_calls, 2);
  EXPECT_TRUE(Logged(u"\"first\""));
  ASSERT_NE(child, nullptr);
  EXPECT_FALSE(Logged(u"\"child\""));
  tovrane::AdvancePlanes(1.0 / 60);
  EXPECT_EQ(g_calls, 5);
  EXPECT_TRUE(Logged(u"\"child\""));
  // spawner holds the address of the local child, so it must be gone before this function returns.
  child->Release();
  spawner->Release();
  failing->Release();
}

}  // namespace
