// The 2D blit's quad: texture coordinates from a source rectangle in image pixels (scaled
// for reduced textures), the half-pixel shift, the 2D depth and the rotation about the centre.
#include <gtest/gtest.h>

#include <cmath>

#include "support/test_names.h"
#include "texture_fixture.h"

namespace {

using tovrane::D3DFloatRect;
using tovrane::ScreenVertex;

// The source rectangle is in image pixels. It is scaled by used over image size and then divided
// by the surface size: x = 128 in a 512-wide image reduced to 256 gives 128 * 256 / 512 / 256 =
// 0.25.
struct UvCase {
  const char* name;
  std::uint32_t image_w, image_h, used_w, used_h, surface_w, surface_h;
  D3DFloatRect source;
  float u0, v0, u1, v1;
};

class TextureUvTest : public TextureTest, public ::testing::WithParamInterface<UvCase> {};

// A texture record of the given sizes, without a Direct3D texture.
tovrane::D3DTexture* Sized(const UvCase& c) {
  // The caller owns the record and gives it up through Release, not delete.
  auto* t = new tovrane::D3DTexture();
  t->image_width = c.image_w;
  t->image_height = c.image_h;
  t->used_width = c.used_w;
  t->used_height = c.used_h;
  t->surface_width = c.surface_w;
  t->surface_height = c.surface_h;
  return t;
}

TEST_P(TextureUvTest, MapsTheSourceRectangle) {
  const UvCase& c = GetParam();
  tovrane::D3DTexture* t = Sized(c);
  ScreenVertex q[4];
  const D3DFloatRect destination{10, 20, 110, 70};
  tovrane::BuildTextureQuad(t, destination, &c.source, 0x80FFFFFF, 0.0f, q);
  EXPECT_FLOAT_EQ(q[0].u, c.u0);
  EXPECT_FLOAT_EQ(q[0].v, c.v0);
  EXPECT_FLOAT_EQ(q[3].u, c.u1);
  EXPECT_FLOAT_EQ(q[3].v, c.v1);
  // Corners run top left, top right, bottom left, bottom right. Corner 1 must take the right-hand
  // u and corner 2 the lower v, which catches an exchange of the two.
  EXPECT_FLOAT_EQ(q[1].u, c.u1);
  EXPECT_FLOAT_EQ(q[2].v, c.v1);
  t->Release();
}

// The name field labels each case in the test output, so names must be unique and made of letters,
// digits and underscores. In the second case 32 / 128 gives u0 = 0.25 and 48 / 64 gives v1 = 0.75.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, TextureUvTest,
    ::testing::Values(
        UvCase{"whole_image_in_a_larger_surface", 100, 50, 100, 50, 128, 64, {0, 0, 100, 50}, 0, 0, 100.0f / 128,
               50.0f / 64},
        UvCase{"part_of_the_image", 100, 50, 100, 50, 128, 64, {32, 16, 64, 48}, 0.25f, 0.25f, 0.5f, 0.75f},
        // reduced by two: image pixels scale to the used part
        UvCase{"whole_image_reduced_by_two", 512, 256, 256, 128, 256, 128, {0, 0, 512, 256}, 0, 0, 1, 1},
        UvCase{"part_of_the_image_reduced_by_two", 512, 256, 256, 128, 256, 128, {128, 64, 256, 128}, 0.25f, 0.25f,
               0.5f, 0.5f}),
    test_support::ByName());

TEST_F(TextureTest, WithoutASourceTheWholeTextureIsDrawnAtTheDepth) {
  // The depth outlives this call and applies to later quads, which is why the test sets it back to
  // 0 at its end.
  tovrane::SetDraw2DDepth(0.25f);
  ScreenVertex q[4];
  tovrane::BuildTextureQuad(nullptr, D3DFloatRect{10, 20, 30, 60}, nullptr, 0xFF123456, 0.0f, q);
  // Each edge moves by half a pixel, 10 to 9.5 and 30 to 29.5. With neither texture nor source,
  // the coordinates span 0 to 1.
  const float expected[4][4] = {{9.5f, 19.5f, 0, 0}, {29.5f, 19.5f, 1, 0}, {9.5f, 59.5f, 0, 1}, {29.5f, 59.5f, 1, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(q[i].x, expected[i][0]);
    EXPECT_FLOAT_EQ(q[i].y, expected[i][1]);
    EXPECT_FLOAT_EQ(q[i].u, expected[i][2]);
    EXPECT_FLOAT_EQ(q[i].v, expected[i][3]);
    EXPECT_FLOAT_EQ(q[i].z, 0.25f);
    EXPECT_FLOAT_EQ(q[i].rhw, 1.0f);
    EXPECT_EQ(q[i].color, 0xFF123456u);
  }
  tovrane::SetDraw2DDepth(0.0f);
}

TEST_F(TextureTest, ARotationTurnsTheQuadAboutTheDestinationCentre) {
  ScreenVertex q[4];
  // centre (20, 40); the top-left corner (-0.5 shift included) turns a quarter clockwise on screen
  tovrane::BuildTextureQuad(nullptr, D3DFloatRect{10, 20, 30, 60}, nullptr, 0xFFFFFFFF,
                            D3DX_PI / 2, q);
  // The corner (9.5, 19.5) lies (-10.5, -20.5) from the centre. A quarter turn maps an offset (dx,
  // dy) to (-dy, dx), here (20.5, -10.5), so it lands on (40.5, 29.5). The centre itself is taken
  // without the half-pixel shift; shifting it too would move the result.
  EXPECT_NEAR(q[0].x, 20 - (19.5f - 40), 1e-4);
  EXPECT_NEAR(q[0].y, 40 + (9.5f - 20), 1e-4);
  // The opposite corner's offset (9.5, 19.5) becomes (-19.5, 9.5), giving (0.5, 49.5).
  EXPECT_NEAR(q[3].x, 20 - (59.5f - 40), 1e-4);
  EXPECT_NEAR(q[3].y, 40 + (29.5f - 20), 1e-4);
}

TEST_F(TextureTest, SetTextureDrawsAndRejectsNothingWithoutATexture) {
  const std::u16string path = Picture("d.bmp", 8, 8);
  tovrane::D3DTexture* t = nullptr;
  ASSERT_EQ(tovrane::D3D_LoadTexture(path.c_str(), &t, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT), S_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  const RECT destination{0, 0, 8, 8};
  EXPECT_EQ(tovrane::D3D_SetTextureRect(t, &destination, nullptr, 0xFFFFFFFF, 0.0f), D3D_OK);
  // A null texture is a valid argument: the call succeeds, just as it does with the loaded one.
  EXPECT_EQ(tovrane::D3D_SetTextureRect(nullptr, &destination, nullptr, 0xFFFFFFFF, 0.0f), D3D_OK);
  device_->EndScene();
  t->Release();
}

}  // namespace
