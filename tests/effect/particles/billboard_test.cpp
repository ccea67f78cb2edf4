// The vertices of a plain billboard: premultiplied colours, the fog term, culling behind the
// camera, the screen rectangle, and the channels before and after the life.
#include <gtest/gtest.h>

#include <bit>

#include "effect/particles/particle_fixture.h"

namespace {
using tovrane::ParticleVertex;

class BillboardTest : public ParticleTest {};

// The colour handed to the particle and the diffuse word expected in its vertices on layer 6.
struct PremultipliedCase {
  const char* name;
  D3DCOLOR color;
  D3DCOLOR drawn;
};

class PremultipliedLayerTest : public ParticleTest, public ::testing::WithParamInterface<PremultipliedCase> {};

// Each colour byte is multiplied by alpha / 255 while the alpha byte stays: 0xFF at alpha 0x40
// becomes 0x40. The same particle is then moved to layer 5 and built again, which shows that the
// layer is looked at on each build and that the stored colour was not changed by the first one.
TEST_P(PremultipliedLayerTest, ColoursAreScaledByAlpha) {
  CountedBillboard particle(Desc({0.0f, 0.0f, 0.0f}, GetParam().color), 6, 1.0);
  ParticleVertex vertices[4];
  ASSERT_EQ(particle.BuildVertices(vertices), 4);
  for (const ParticleVertex& vertex : vertices) EXPECT_EQ(vertex.diffuse, GetParam().drawn);
  // Other layers draw the colour as it is.
  particle.layer = 5;
  particle.BuildVertices(vertices);
  EXPECT_EQ(vertices[0].diffuse, GetParam().color);
}

INSTANTIATE_TEST_SUITE_P(Colours, PremultipliedLayerTest,
                         ::testing::Values(PremultipliedCase{"HalfRed", 0x80FF0000u, 0x80800000u},
                                           PremultipliedCase{"QuarterWhite", 0x40FFFFFFu, 0x40404040u}),
                         [](const auto& info) { return std::string(info.param.name); });

// The vertices run top left, top right, bottom left, bottom right, so 0 and 3 are opposite corners
// and their mean is the centre.
TEST_F(BillboardTest, QuadIsCentredOnTheProjectedPointWithTheTextureCorners) {
  CountedBillboard particle(Desc(), 5, 1.0);
  ParticleVertex v[4];
  ASSERT_EQ(particle.BuildVertices(v), 4);
  // The origin lies at the centre of the 64 x 32 viewport.
  EXPECT_FLOAT_EQ((v[0].x + v[3].x) / 2.0f, 32.0f);
  EXPECT_FLOAT_EQ((v[0].y + v[3].y) / 2.0f, 16.0f);
  EXPECT_LT(v[0].x, v[1].x);
  EXPECT_LT(v[0].y, v[2].y);
  EXPECT_EQ(v[0].u, 0.0f);
  EXPECT_EQ(v[1].u, 1.0f);
  EXPECT_EQ(v[2].v, 1.0f);
  EXPECT_EQ(v[3].specular, 0u);
}

TEST_F(BillboardTest, FogGivesTheSpecularAlphaOfTheFogFactor) {
  device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device_->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
  // Render states are DWORDs, so the fog distances are passed as the bits of a float, not as
  // converted integers.
  device_->SetRenderState(D3DRS_FOGSTART, std::bit_cast<DWORD>(5.0f));
  device_->SetRenderState(D3DRS_FOGEND, std::bit_cast<DWORD>(15.0f));
  // The fog states are set before the view is updated, and the vertices are built only after that.
  tovrane::EffectView::Update();
  CountedBillboard particle(Desc({0.0f, 0.0f, 2.0f}), 5, 1.0);
  ParticleVertex vertices[4];
  ASSERT_EQ(particle.BuildVertices(vertices), 4);
  // The point lies 12 units in front of the eye: (15 - 12) / 10 of the way.
  EXPECT_EQ(vertices[0].specular, tovrane::EffectView::FogFactor(12.0f, 0));
  // 0.3 * 255 is 76.5, which is cut to 76 and stored in the top byte.
  EXPECT_EQ(vertices[0].specular >> 24, 76u);
}

// With the eye at z = -10, a point at z = -20 lies behind it. The vertices are zeroed beforehand,
// so an rhw of 0 shows that nothing was written, and Draw reports false for the same particle.
TEST_F(BillboardTest, BehindTheCameraWritesNothing) {
  CountedBillboard particle(Desc({0.0f, 0.0f, -20.0f}), 5, 1.0);
  ParticleVertex vertices[4] = {};
  EXPECT_EQ(particle.BuildVertices(vertices), 0);
  EXPECT_EQ(vertices[0].rhw, 0.0f);
  EXPECT_FALSE(particle.Draw());
}

// A half size of 1 x 2 around the origin gives these edges directly. The y axis points up here, so
// top is greater than bottom.
TEST_F(BillboardTest, ScreenRectOfTheUnprojectedValues) {
  CountedBillboard particle(Desc({0.0f, 0.0f, 0.0f}, 0xFFFFFFFFu, {1.0f, 2.0f}), 5, 1.0);
  tovrane::D3DFloatRect rect{};
  particle.GetScreenRect(&rect);
  EXPECT_EQ(rect.left, -1.0f);
  EXPECT_EQ(rect.top, 2.0f);
  EXPECT_EQ(rect.right, 1.0f);
  EXPECT_EQ(rect.bottom, -2.0f);
}

TEST_F(BillboardTest, TextureRectangleIsScaledOntoTheUsedPartOfTheTexture) {
  tovrane::D3DTexture* texture = MakeTexture();
  texture->used_width = 6;  // a picture of 6 x 4 pixels in an 8 x 8 texture
  texture->used_height = 4;
  CountedBillboard particle(Desc(), 5, 1.0);
  Use(&particle, texture);
  ParticleVertex v[4];
  ASSERT_EQ(particle.BuildVertices(v), 4);
  // 6 / 8 across and 4 / 8 down: the far corners stop at the edge of the picture instead of at 1.
  EXPECT_EQ(v[1].u, 0.75f);
  EXPECT_EQ(v[2].v, 0.5f);
  texture->Release();
}

TEST_F(BillboardTest, ParticleDrawnByItsOwnerIsOneStrip) {
  CountedBillboard particle(Desc(), 5, 1.0);
  platform::test::RecordDraws(true);
  // The draw has to fall inside a scene, since the device refuses it outside one and nothing would
  // be recorded.
  device_->BeginScene();
  EXPECT_TRUE(particle.Draw());
  device_->EndScene();
  const auto draws = platform::test::RecordedDraws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_STREQ(draws[0].call, "DrawPrimitiveUP");
  EXPECT_EQ(draws[0].type, D3DPT_TRIANGLESTRIP);
  // Four vertices in a strip make two triangles.
  EXPECT_EQ(draws[0].primitive_count, 2u);
  EXPECT_EQ(draws[0].fvf, 0x1C4u);
}

// An update by 0 seconds evaluates the channels at the clock set by hand. The colour channel alone
// would leave the alpha at 0xFF, so the 0x7F in the top byte comes from the alpha channel. Once
// the clock reaches the life of 1, Update returns false.
TEST_F(BillboardTest, ColourAndAlphaChannelsWriteTheColourWord) {
  CountedBillboard particle(Desc({0.0f, 0.0f, 0.0f}, 0xFF000000u), 5, 1.0);
  particle.color_channel.function = tovrane::efEffect::ChannelLerp4;
  const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  std::copy(white, white + 4, particle.color_channel.x1);
  particle.alpha_channel.function = tovrane::efEffect::ChannelLerp1;
  particle.alpha_channel.x1[0] = 0.0f;
  particle.clock = 0.5;
  EXPECT_TRUE(particle.Update(0.0));
  // Half way to white (127 after truncation), and half way to transparent.
  EXPECT_EQ(particle.current.color, 0x7F7F7F7Fu);
  particle.clock = 1.0;
  EXPECT_FALSE(particle.Update(0.0));
}
}  // namespace
